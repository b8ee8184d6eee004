// The main form on Windows moved to monitors of other densities: the system sends it
// WM_DPICHANGED with the new density and the window rectangle it suggests, and the
// form takes the rectangle, rescales its controls and fonts from the old density to
// the new one without drift, and lays them out again. The picture stays one picture
// pixel per device pixel, at the same offset, and a drag goes on exactly.
//
// The messages are the ones Windows sends a per-monitor aware program: the density in
// both words of WParam, and the window rectangle whose client area is the 96-DPI
// client area at the new density, with the frame the system draws around it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "MainFormShown.h"
#include "PictureOnScreen.h"
#include "TApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"

namespace {

void MouseTo(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  SetCursorPos(at.x, at.y);
}

void Button(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

// The character height of the font a window draws its text with (negative: pixels).
int FontHeightOf(HWND window) {
  auto* font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  if (!font || GetObjectW(font, sizeof logical, &logical) == 0) return 0;
  return logical.lfHeight;
}

// A window's place in the form's client area, from the real window.
RECT PlaceOf(HWND window, HWND form) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// What a user sees of the form's layout: the client area, where each control's window
// is, and the fonts the common controls draw with.
struct Layout {
  int clientWidth = 0, clientHeight = 0;
  RECT panel{}, statusBar{}, notebook{}, memo{};
  int statusFont = 0, tabFont = 0, memoFont = 0;

  bool operator==(const Layout& o) const {
    return clientWidth == o.clientWidth && clientHeight == o.clientHeight && EqualRect(&panel, &o.panel) &&
           EqualRect(&statusBar, &o.statusBar) && EqualRect(&notebook, &o.notebook) && EqualRect(&memo, &o.memo) &&
           statusFont == o.statusFont && tabFont == o.tabFont && memoFont == o.memoFont;
  }
};

void PrintRect(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

void PrintTo(const Layout& l, std::ostream* os) {
  *os << "client " << l.clientWidth << " x " << l.clientHeight << ", panel ";
  PrintRect(l.panel, os);
  *os << ", status bar ";
  PrintRect(l.statusBar, os);
  *os << ", notebook ";
  PrintRect(l.notebook, os);
  *os << ", memo ";
  PrintRect(l.memo, os);
  *os << ", fonts " << l.statusFont << " / " << l.tabFont << " / " << l.memoFont;
}

Layout LayoutOf(TForm3& form) {
  const HWND window = form.Handle();
  Layout l;
  RECT client{};
  GetClientRect(window, &client);
  l.clientWidth = client.right;
  l.clientHeight = client.bottom;
  l.panel = PlaceOf(form.Panel1->Handle(), window);
  l.statusBar = PlaceOf(form.StatusBar1->Handle(), window);
  l.notebook = PlaceOf(form.TabbedNotebook1->Handle(), window);
  l.memo = PlaceOf(form.Memo1->Handle(), window);
  l.statusFont = FontHeightOf(form.StatusBar1->Handle());
  l.tabFont = FontHeightOf(form.TabbedNotebook1->Handle());
  l.memoFont = FontHeightOf(form.Memo1->Handle());
  return l;
}

// The layout the form resource gives at a density: the client area scaled from 912 x
// 571, the status bar's 19 and the notebook's 245 scaled, the panel the rest, fonts of
// 11 pixels scaled (the rule truncates: 28.5 is 28).
struct Expected {
  int ppi;
  int clientWidth, clientHeight, statusHeight, notebookWidth, fontHeight;
};

const Expected kAt96{96, 912, 571, 19, 245, -11};
const Expected kAt144{144, 1368, 856, 28, 367, -16};
const Expected kAt192{192, 1824, 1142, 38, 490, -22};

bool Is(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

void ExpectLayout(const Layout& l, const Expected& e) {
  SCOPED_TRACE(e.ppi);
  EXPECT_EQ(l.clientWidth, e.clientWidth);
  EXPECT_EQ(l.clientHeight, e.clientHeight);
  const int panelWidth = e.clientWidth - e.notebookWidth, panelHeight = e.clientHeight - e.statusHeight;
  EXPECT_TRUE(Is(l.panel, 0, 0, panelWidth, panelHeight)) << ::testing::PrintToString(l);
  EXPECT_TRUE(Is(l.statusBar, 0, panelHeight, e.clientWidth, e.clientHeight)) << ::testing::PrintToString(l);
  EXPECT_TRUE(Is(l.notebook, panelWidth, 0, e.clientWidth, panelHeight)) << ::testing::PrintToString(l);
  EXPECT_GT(l.memo.right - l.memo.left, e.notebookWidth * 8 / 10) << "the memo fills the notebook's page";
  EXPECT_EQ(l.statusFont, e.fontHeight);
  EXPECT_EQ(l.tabFont, e.fontHeight);
  EXPECT_EQ(l.memoFont, e.fontHeight);
}

// The rectangle Windows suggests for a density: the window keeps its top-left corner,
// its client area is the 96-DPI one at that density, and the frame is the system's.
RECT SuggestedRect(HWND window, const Expected& e) {
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT rect{0, 0, e.clientWidth, e.clientHeight};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  OffsetRect(&rect, outer.left - rect.left, outer.top - rect.top);
  return rect;
}

void SendDpiChanged(HWND window, int ppi, const RECT& suggested) {
  RECT rect = suggested;
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(ppi, ppi), reinterpret_cast<LPARAM>(&rect));
}

// The size and place each top-level window of the library's class was made with.
std::vector<RECT> gMadeAt;

LRESULT CALLBACK NoteCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
    wchar_t className[32] = {};
    GetClassNameW(reinterpret_cast<HWND>(wParam), className, 32);
    if (!(create->style & WS_CHILD) && lstrcmpW(className, L"PrynWindow") == 0) {
      gMadeAt.push_back(RECT{create->x, create->y, create->x + create->cx, create->y + create->cy});
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The main window is made where it shows, at its final size: it is not made on the
// monitor the program was started from and then moved (which, between monitors of
// different densities, would scale the form a second time).
TEST(MainWindow, IsMadeAtItsFinalPlaceAndSize) {
  Vcl::Application->Initialize();
  gMadeAt.clear();
  HHOOK hook = SetWindowsHookExW(WH_CBT, NoteCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->HandleNeeded();
  UnhookWindowsHookEx(hook);
  ASSERT_EQ(gMadeAt.size(), 1u);
  RECT now{};
  GetWindowRect(form->Handle(), &now);
  EXPECT_TRUE(EqualRect(&gMadeAt[0], &now)) << "made at (" << gMadeAt[0].left << "," << gMadeAt[0].top << ")-("
                                            << gMadeAt[0].right << "," << gMadeAt[0].bottom << "), now at (" << now.left
                                            << "," << now.top << ")-(" << now.right << "," << now.bottom << ")";
  RECT client{};
  GetClientRect(form->Handle(), &client);
  EXPECT_EQ(client.right, kAt96.clientWidth);
  EXPECT_EQ(client.bottom, kAt96.clientHeight);
  delete form;
}

class DpiChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 192-DPI window is larger than a small screen, whose size the system would
    // hold it to: these tests need room for it.
    ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1900) << "run on a screen of at least 1900 x 1250";
    ASSERT_GE(GetSystemMetrics(SM_CYSCREEN), 1250) << "run on a screen of at least 1900 x 1250";
    form_ = ShowMainForm();
    ASSERT_EQ(form_->CurrentPPI(), 96) << "these tests start at 96 DPI";
    ASSERT_EQ(ShownAt(0, 0), 0) << first_;
  }

  void TearDown() override { delete form_; }

  // Waits for the panel to show the picture at (ox, oy); the differences last seen.
  int ShownAt(int ox, int oy) {
    int differences = -1;
    PumpUntil([&] {
      differences = PictureDifferences(form_->Panel1->Handle(), picture_, ox, oy, &first_);
      return differences == 0;
    });
    return differences;
  }

  void ChangeTo(const Expected& e) {
    SendDpiChanged(form_->Handle(), e.ppi, SuggestedRect(form_->Handle(), e));
    PumpFor(0);  // the messages waiting now
  }

  TForm3* form_ = nullptr;
  EmbeddedPicture picture_;
  std::string first_;
};

TEST_F(DpiChange, EachDensityGivesItsLayoutAndBackAt96TheFirstOneExactly) {
  const Layout at96 = LayoutOf(*form_);
  ExpectLayout(at96, kAt96);
  for (const Expected* e : {&kAt192, &kAt96, &kAt144, &kAt96, &kAt144, &kAt192, &kAt144, &kAt96}) {
    SCOPED_TRACE(e->ppi);
    ChangeTo(*e);
    EXPECT_EQ(form_->CurrentPPI(), e->ppi);
    ExpectLayout(LayoutOf(*form_), *e);
    if (e->ppi == 96) {
      EXPECT_EQ(LayoutOf(*form_), at96);
    }
    EXPECT_EQ(ShownAt(0, 0), 0) << first_;
  }
}

// How often each window's place or size changed, counted by a hook on the thread.
std::map<HWND, int> gMoves;

LRESULT CALLBACK NoteMoves(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message->lParam);
      if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) ++gMoves[message->hwnd];
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A change is laid out once, in the new client area: each control's window takes its
// new place and size in one move, never first a place in the old client area.
TEST_F(DpiChange, EachChangeMovesEachControlOnce) {
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, NoteMoves, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  for (const Expected* e : {&kAt192, &kAt96, &kAt144, &kAt96}) {
    SCOPED_TRACE(e->ppi);
    gMoves.clear();
    ChangeTo(*e);
    ExpectLayout(LayoutOf(*form_), *e);
    EXPECT_EQ(gMoves[form_->Panel1->Handle()], 1);
    EXPECT_EQ(gMoves[form_->TabbedNotebook1->Handle()], 1);
    EXPECT_EQ(gMoves[form_->Memo1->Handle()], 1);
  }
  UnhookWindowsHookEx(hook);
}

// Asked the window size it wants at another density (WM_GETDPISCALEDSIZE, which
// Windows 10 sends before the move), the form answers with its own client area at that
// density by its rule, without drift (571 rows at 96 DPI are 856 at 144 and 571 again
// back at 96), and the frame the system draws at that density. (Wine draws every frame
// at the system's density, so the test moves the window with that frame, as before.)
TEST_F(DpiChange, TheSizeItAsksForAtADensityIsItsOwnLayoutThere) {
  constexpr UINT kGetDpiScaledSize = 0x02E4;
  using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  const auto adjustForDpi = reinterpret_cast<TAdjustForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  ASSERT_NE(adjustForDpi, nullptr);
  const HWND window = form_->Handle();
  for (const Expected* e : {&kAt192, &kAt96, &kAt144, &kAt96, &kAt144, &kAt192, &kAt96}) {
    SCOPED_TRACE(e->ppi);
    SIZE size{1, 1};
    ASSERT_TRUE(SendMessageW(window, kGetDpiScaledSize, MAKEWPARAM(e->ppi, e->ppi), reinterpret_cast<LPARAM>(&size)));
    RECT frame{0, 0, 0, 0};
    ASSERT_TRUE(adjustForDpi(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), static_cast<UINT>(e->ppi)));
    EXPECT_EQ(size.cx - (frame.right - frame.left), e->clientWidth);
    EXPECT_EQ(size.cy - (frame.bottom - frame.top), e->clientHeight);
    ChangeTo(*e);
    ExpectLayout(LayoutOf(*form_), *e);
  }
}

TEST_F(DpiChange, AfterEachChangeADragFollowsTheCursorExactly) {
  const HWND panel = form_->Panel1->Handle();
  int ox = 0, oy = 0;
  for (const Expected* e : {&kAt192, &kAt144, &kAt96}) {
    SCOPED_TRACE(e->ppi);
    ChangeTo(*e);
    MouseTo(panel, 100, 100);
    Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return form_->Panel1->FDragging; }));
    MouseTo(panel, 130, 90);
    ox += 30;
    oy -= 10;
    EXPECT_EQ(ShownAt(ox, oy), 0) << first_;
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return !form_->Panel1->FDragging; }));
  }
}

// The window moves to another monitor while the left button drags the picture: the
// drag goes on through the change, and the picture follows the cursor exactly.
TEST_F(DpiChange, ADragGoesOnThroughAChange) {
  TPanel* panel = form_->Panel1;
  const HWND window = panel->Handle();
  MouseTo(window, 400, 300);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return panel->FDragging; }));
  MouseTo(window, 350, 260);
  ASSERT_EQ(ShownAt(-50, -40), 0) << first_;

  ChangeTo(kAt192);
  EXPECT_TRUE(panel->FDragging);
  EXPECT_EQ(ShownAt(-50, -40), 0) << first_;
  MouseTo(window, 300, 200);
  EXPECT_EQ(ShownAt(-100, -100), 0) << first_;

  ChangeTo(kAt144);
  MouseTo(window, 320, 230);
  EXPECT_EQ(ShownAt(-80, -70), 0) << first_;

  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !panel->FDragging; }));
  EXPECT_EQ(panel->FOffset.x, -80.0f);
  EXPECT_EQ(panel->FOffset.y, -70.0f);
  MouseTo(window, 100, 100);  // no button: nothing moves
  PumpFor(0);
  EXPECT_EQ(ShownAt(-80, -70), 0) << first_;
  ExpectLayout(LayoutOf(*form_), kAt144);
}

// A suggested rectangle larger than the screen, reaching above and left of it: the
// controls and fonts take the new density, and the window's top-left corner, with its
// caption, stays on the screen, so that the window can still be moved and closed.
TEST_F(DpiChange, ASuggestedRectangleLargerThanTheScreenKeepsTheCaptionOnIt) {
  const HWND window = form_->Handle();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT huge{-300, -200, screenWidth + 500, screenHeight + 400};
  SendDpiChanged(window, 192, huge);
  PumpFor(0);

  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_GE(outer.left, 0);
  EXPECT_GE(outer.top, 0);
  EXPECT_LT(outer.left, screenWidth / 2);
  EXPECT_LT(outer.top, screenHeight / 2);
  const Layout l = LayoutOf(*form_);
  EXPECT_EQ(l.statusBar.bottom - l.statusBar.top, kAt192.statusHeight);
  EXPECT_EQ(l.notebook.right - l.notebook.left, kAt192.notebookWidth);
  EXPECT_EQ(l.statusBar.bottom, l.clientHeight);
  EXPECT_EQ(l.notebook.right, l.clientWidth);
  EXPECT_EQ(l.memoFont, kAt192.fontHeight);
  EXPECT_EQ(ShownAt(0, 0), 0) << first_;

  const HWND panel = form_->Panel1->Handle();
  MouseTo(panel, 200, 200);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return form_->Panel1->FDragging; }));
  MouseTo(panel, 150, 230);
  EXPECT_EQ(ShownAt(-50, 30), 0) << first_;
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !form_->Panel1->FDragging; }));

  ChangeTo(kAt96);
  ExpectLayout(LayoutOf(*form_), kAt96);
}

// A window dragged across a monitor's edge is given the rectangle of the density of
// the monitor it enters, straddling both: it takes it exactly, so that it stays under
// the cursor and is not moved back onto the first monitor (where it would change
// density again).
TEST_F(DpiChange, ASuggestedRectangleAcrossTheScreensEdgeIsTakenExactly) {
  const HWND window = form_->Handle();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* edge;
    const Expected* density;
    int left, top;  // of the suggested rectangle, screen pixels
  };
  const Case cases[] = {
      {"left", &kAt144, -300, 120},
      {"right", &kAt192, screenWidth - 700, 40},
      {"bottom", &kAt144, 200, screenHeight - 400},
      {"left, at 96 DPI", &kAt96, -250, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    RECT suggested = SuggestedRect(window, *c.density);
    OffsetRect(&suggested, c.left - suggested.left, c.top - suggested.top);
    SendDpiChanged(window, c.density->ppi, suggested);
    PumpFor(0);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested))
        << "placed at (" << outer.left << "," << outer.top << ")-(" << outer.right << "," << outer.bottom << ")";
    ExpectLayout(LayoutOf(*form_), *c.density);
  }
  // Back on the screen whole, the picture shows as before.
  RECT back = SuggestedRect(window, kAt96);
  OffsetRect(&back, 100 - back.left, 100 - back.top);
  SendDpiChanged(window, 96, back);
  EXPECT_EQ(ShownAt(0, 0), 0) << first_;
}

// During the user's move a rectangle larger than the screen is taken as it is too; the
// caption comes back onto the screen when the move ends.
TEST_F(DpiChange, ARectangleLargerThanTheScreenDuringAMoveIsKeptReachableWhenTheMoveEnds) {
  const HWND window = form_->Handle();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  RECT huge{-300, -200, screenWidth + 500, screenHeight + 400};
  SendDpiChanged(window, 192, huge);
  PumpFor(0);
  // The system holds a window's size to its largest (about the screen's); the place
  // is the suggested one.
  RECT during{};
  GetWindowRect(window, &during);
  EXPECT_EQ(during.left, huge.left) << "moved during the move";
  EXPECT_EQ(during.top, huge.top) << "moved during the move";

  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  PumpFor(0);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_GE(outer.left, 0);
  EXPECT_GE(outer.top, 0);
  EXPECT_LT(outer.left, screenWidth / 2);
  EXPECT_LT(outer.top, screenHeight / 2);
  EXPECT_EQ(outer.right - outer.left, during.right - during.left) << "the size stays";
  EXPECT_EQ(outer.bottom - outer.top, during.bottom - during.top) << "the size stays";
  ChangeTo(kAt96);
  ExpectLayout(LayoutOf(*form_), kAt96);
}

// Changes back and forth, many times: each change gives the controls new fonts and
// frees the ones they had, so the process's GDI objects do not grow.
TEST_F(DpiChange, RapidChangesFreeTheOldFonts) {
  const std::vector<HWND> controls{form_->StatusBar1->Handle(), form_->TabbedNotebook1->Handle(),
                                   form_->Memo1->Handle()};
  const auto fontsNow = [&] {
    std::vector<HGDIOBJ> fonts;
    for (HWND control : controls) fonts.push_back(reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    return fonts;
  };
  // Warm up: the first change may make objects the process keeps for good.
  ChangeTo(kAt192);
  ChangeTo(kAt96);
  const DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int round = 0; round < 40; ++round) {
    const std::vector<HGDIOBJ> old = fontsNow();
    ChangeTo(round % 2 ? kAt144 : kAt192);
    const std::vector<HGDIOBJ> now = fontsNow();
    for (std::size_t i = 0; i < controls.size(); ++i) {
      ASSERT_NE(now[i], nullptr);
      ASSERT_NE(now[i], old[i]) << "control " << i << " kept its font, round " << round;
      ASSERT_EQ(GetObjectType(now[i]), static_cast<DWORD>(OBJ_FONT));
      // A freed handle may come back as one of the new fonts; any other must be gone.
      if (std::find(now.begin(), now.end(), old[i]) != now.end()) continue;
      ASSERT_EQ(GetObjectType(old[i]), 0u) << "control " << i << "'s old font still exists, round " << round;
    }
    ChangeTo(kAt96);
  }
  const DWORD objectsAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // Wine does not count GDI objects (it answers 0); Windows does.
  if (objectsBefore > 0) {
    EXPECT_LE(objectsAfter, objectsBefore + 5) << "GDI objects grew over 80 changes";
  }
  ExpectLayout(LayoutOf(*form_), kAt96);
  EXPECT_EQ(ShownAt(0, 0), 0) << first_;
}

}  // namespace
