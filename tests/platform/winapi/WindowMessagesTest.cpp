// The window system and the windowed controls on real windows, with real pointer
// input: coordinate packing, message routing into an overridden WndProc, mouse
// capture, double clicks, alignment, and the paint protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "Windows.h"

namespace {

using Vcl::TPanel;

void Pump(int ms) { PumpFor(ms); }

// A panel that logs every message its WndProc sees before the inherited handling,
// and every event the inherited handling raises.
class LoggingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  std::vector<std::string> log;
  std::vector<TMessage> mouse;

  void WndProc(TMessage& m) override {
    if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK) {
      mouse.push_back(m);
      log.push_back("msg " + std::to_string(m.Msg));
    } else if (m.Msg == WM_PAINT) {
      log.push_back("paint");
    } else if (m.Msg == WM_ERASEBKGND) {
      log.push_back("erase");
    }
    TPanel::WndProc(m);
  }

  int Count(UINT msg) const {
    int n = 0;
    for (const TMessage& m : mouse) n += m.Msg == msg;
    return n;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureTestDesktop(); }

  void SetUp() override {
    top_ = new TPanel(nullptr);
    top_->SetBounds(0, 0, 400, 300);
    child_ = new LoggingPanel(nullptr);
    child_->SetParent(top_);
    child_->SetBounds(100, 100, 200, 100);
    child_->OnMouseDown = [this](Vcl::TObject*, Vcl::TMouseButton b, Vcl::TShiftState s, int x, int y) {
      child_->log.push_back("down " + std::to_string(b) + (s.Contains(Vcl::ssDouble) ? " double" : "") + " " +
                            std::to_string(x) + "," + std::to_string(y));
    };
    child_->OnMouseUp = [this](Vcl::TObject*, Vcl::TMouseButton b, Vcl::TShiftState, int x, int y) {
      child_->log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    child_->OnMouseMove = [this](Vcl::TObject*, Vcl::TShiftState, int, int) { child_->log.push_back("move event"); };
    top_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(top_->Handle()));
    ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(child_->Handle()); }));
    Pump(100);
    input_.MoveTo(top_->Handle(), 390, 290);  // park the pointer over the top panel
    Pump(50);
    child_->log.clear();
    child_->mouse.clear();
  }

  void TearDown() override {
    if (HasFailure()) {
      for (const auto& line : child_->log) std::fprintf(stderr, "  log: %s\n", line.c_str());
      for (const auto& m : child_->mouse)
        std::fprintf(stderr, "  msg %x %d,%d\n", m.Msg, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    }
    delete child_;
    delete top_;
    Pump(20);
  }

  // Moves the pointer to a position in the top panel and lets the messages arrive.
  void At(int x, int y) {
    input_.MoveTo(top_->Handle(), x, y);
    Pump(60);
  }

  // Moves the pointer to (x, y) in the top panel, over the child, and handles messages
  // until the child's move to its own (childX, childY) has arrived.
  bool WaitForMoveTo(int x, int y, int childX, int childY) {
    input_.MoveTo(top_->Handle(), x, y);
    return PumpUntil([&] {
      return std::any_of(child_->mouse.begin(), child_->mouse.end(), [&](const TMessage& m) {
        return m.Msg == WM_MOUSEMOVE && m.LParam == MAKELPARAM(childX, childY);
      });
    });
  }

  // How many of the child's mouse messages from the `first` on are moves outside its
  // 200 x 100 client area.
  int MovesOutsideSince(std::size_t first) const {
    int n = 0;
    for (std::size_t i = first; i < child_->mouse.size(); ++i) {
      const TMessage& m = child_->mouse[i];
      const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
      n += m.Msg == WM_MOUSEMOVE && (x < 0 || y < 0 || x >= 200 || y >= 100);
    }
    return n;
  }

  TPanel* top_ = nullptr;
  LoggingPanel* child_ = nullptr;
  TestPointer input_;
};

TEST(CoordinatePacking, LowAndHighWordsAreTruncatedAndSignExtended) {
  struct Case {
    int x, y;
    LPARAM packed;
    int backX, backY;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {130, 90, 0x005A0082, 130, 90},
      {-5, 20, 0x0014FFFB, -5, 20},
      {7, -1, static_cast<LPARAM>(0xFFFF0007u), 7, -1},
      {65536 + 3, 4, 0x00040003, 3, 4},  // only 16 bits travel
      {32768, 0, 0x00008000, -32768, 0},
  };
  for (const Case& c : cases) {
    const LPARAM p = MAKELPARAM(c.x, c.y);
    EXPECT_EQ(p, c.packed) << c.x << "," << c.y;
    EXPECT_EQ(GET_X_LPARAM(p), c.backX);
    EXPECT_EQ(GET_Y_LPARAM(p), c.backY);
  }
}

TEST_F(WindowTest, OverriddenWndProcSeesButtonsBeforeTheEventsAreRaised) {
  At(150, 130);
  input_.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  input_.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));

  const auto& log = child_->log;
  const auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  ASSERT_LT(pos("msg 513"), static_cast<long>(log.size()));
  EXPECT_LT(pos("msg 513"), pos("down 0 50,30")) << "WM_LBUTTONDOWN reaches WndProc, then OnMouseDown";
  EXPECT_LT(pos("down 0 50,30"), pos("msg 514"));
  EXPECT_LT(pos("msg 514"), pos("up 0 50,30"));
}

TEST_F(WindowTest, MovesRaiseOnMouseMoveAfterTheMessage) {
  At(150, 130);
  At(160, 135);
  ASSERT_TRUE(PumpUntil([&] { return !child_->mouse.empty() && child_->mouse.back().LParam == MAKELPARAM(60, 35); }));
  EXPECT_EQ(child_->mouse.back().Msg, WM_MOUSEMOVE);
  EXPECT_EQ(child_->log.back(), "move event");
}

TEST_F(WindowTest, LeftButtonCapturesMovesAndReleaseOutside) {
  At(150, 130);
  input_.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  At(95, 80);  // left of and above the child
  ASSERT_TRUE(PumpUntil([&] {
    return !child_->mouse.empty() && child_->mouse.back().Msg == WM_MOUSEMOVE &&
           GET_X_LPARAM(child_->mouse.back().LParam) == -5;
  }));
  EXPECT_EQ(GET_Y_LPARAM(child_->mouse.back().LParam), -20);
  EXPECT_EQ(LOWORD(child_->mouse.back().LParam), 0xFFFB);
  input_.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, EveryButtonCapturesMovesAndReleaseOutside) {
  struct Case {
    unsigned button;
    UINT down, up;
  };
  const Case cases[] = {{3, WM_RBUTTONDOWN, WM_RBUTTONUP}, {2, WM_MBUTTONDOWN, WM_MBUTTONUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    child_->mouse.clear();
    At(150, 130);
    input_.Press(c.button);
    ASSERT_TRUE(PumpUntil([&] { return child_->Count(c.down) == 1; }));
    EXPECT_EQ(GetCapture(), child_->Handle());
    At(40, 45);  // outside the child
    ASSERT_TRUE(PumpUntil([&] {
      return !child_->mouse.empty() && child_->mouse.back().Msg == WM_MOUSEMOVE &&
             GET_X_LPARAM(child_->mouse.back().LParam) == -60 && GET_Y_LPARAM(child_->mouse.back().LParam) == -55;
    }));
    input_.Release(c.button);
    ASSERT_TRUE(PumpUntil([&] { return child_->Count(c.up) == 1; })) << "the release outside reaches the panel";
    EXPECT_EQ(GET_X_LPARAM(child_->mouse.back().LParam), -60);
    EXPECT_EQ(GetCapture(), nullptr);
    const std::size_t before = child_->mouse.size();
    At(30, 40);
    At(20, 30);
    // A move back over the child comes after those outside, so once it is here any
    // move outside that was going to reach the child has reached it.
    ASSERT_TRUE(WaitForMoveTo(170, 140, 70, 40));
    EXPECT_EQ(MovesOutsideSince(before), 0) << "no moves outside once the capture is gone";
  }
}

TEST_F(WindowTest, CaptureLastsUntilTheLastHeldButtonGoesUp) {
  At(150, 130);
  input_.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  input_.Press(3);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_RBUTTONDOWN) == 1; }));
  input_.Release(3);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_RBUTTONUP) == 1; }));
  EXPECT_EQ(GetCapture(), child_->Handle()) << "the left button is still held";
  At(40, 45);
  input_.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The window holding the capture hears the mouse over the other windows, moves and
// buttons, at positions in its own client area: the window system's rule, whichever
// window the pointer's input reached first.
TEST_F(WindowTest, TheCaptureHolderHearsTheMouseOverOtherWindows) {
  At(150, 130);
  SetCapture(child_->Handle());
  At(40, 45);  // over the top panel only
  ASSERT_TRUE(PumpUntil([&] {
    return !child_->mouse.empty() && child_->mouse.back().Msg == WM_MOUSEMOVE &&
           GET_X_LPARAM(child_->mouse.back().LParam) == -60 && GET_Y_LPARAM(child_->mouse.back().LParam) == -55;
  }));
  input_.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  EXPECT_EQ(child_->log.back(), "down 0 -60,-55");
  input_.Release(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(child_->log.back(), "up 0 -60,-55");
  EXPECT_EQ(GetCapture(), nullptr) << "the button's release ends the capture it found";
}

TEST_F(WindowTest, ALostCaptureCountsAsTheButtonsRelease) {
  At(150, 130);
  input_.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  At(160, 135);
  ASSERT_TRUE(PumpUntil([&] { return child_->mouse.back().LParam == MAKELPARAM(60, 35); }));
  child_->log.clear();
  // Another window takes the mouse while the button is still held.
  SetCapture(top_->Handle());
  ASSERT_EQ(child_->log.size(), 1u);
  EXPECT_EQ(child_->log[0], "up 0 60,35");
  SetCapture(child_->Handle());
  SetCapture(top_->Handle());
  EXPECT_EQ(child_->log.size(), 1u) << "a capture the panel did not take for a button ends nothing";
  ReleaseCapture();
  // The button held when the capture went is let go outside: without a capture that
  // release belongs to the window under the pointer, not to the panel, which has
  // already counted the button as released.
  const std::size_t before = child_->mouse.size();
  At(40, 45);
  input_.Release(1);
  // A move back over the child comes after the release, so once it is here a release
  // that was going to reach the child has reached it.
  ASSERT_TRUE(WaitForMoveTo(170, 140, 70, 40));
  EXPECT_EQ(child_->Count(WM_LBUTTONUP), 0) << "the release outside does not reach the panel";
  EXPECT_EQ(std::count(child_->log.begin(), child_->log.end(), "up 0 60,35"), 1) << "one release only";
  EXPECT_EQ(MovesOutsideSince(before), 0) << "no moves outside once the capture is gone";
}

TEST_F(WindowTest, SecondQuickPressIsADoubleClick) {
  At(150, 130);
  for (int i = 0; i < 2; ++i) {
    input_.Press(1);
    input_.Release(1);
  }
  ASSERT_TRUE(PumpUntil([&] { return child_->Count(WM_LBUTTONUP) == 2; }));
  EXPECT_EQ(child_->Count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(child_->Count(WM_LBUTTONDBLCLK), 1);
  const auto& log = child_->log;
  EXPECT_NE(std::find(log.begin(), log.end(), "down 0 double 50,30"), log.end())
      << "the double click raises OnMouseDown with ssDouble";
}

TEST_F(WindowTest, BeginPaintValidatesAndErasesFirst) {
  const HWND h = child_->Handle();
  InvalidateRect(h, nullptr, TRUE);
  child_->log.clear();
  PAINTSTRUCT first;
  BeginPaint(h, &first);
  EndPaint(h, &first);
  EXPECT_EQ(first.rcPaint.right - first.rcPaint.left, 200);
  EXPECT_EQ(first.rcPaint.bottom - first.rcPaint.top, 100);
  EXPECT_EQ(child_->log, std::vector<std::string>{"erase"});
  EXPECT_FALSE(first.fErase) << "the panel's class erased its background";

  PAINTSTRUCT second;
  BeginPaint(h, &second);
  EndPaint(h, &second);
  EXPECT_EQ(second.rcPaint.right - second.rcPaint.left, 0) << "the first BeginPaint validated everything";
}

TEST_F(WindowTest, RepaintPaintsBeforeReturning) {
  Pump(50);
  child_->log.clear();
  child_->Repaint();
  EXPECT_EQ(child_->log, (std::vector<std::string>{"paint", "erase"}));
}

struct AlignCase {
  Vcl::TAlign align;
  int left, top, width, height;      // before layout
  int eLeft, eTop, eWidth, eHeight;  // after
};

TEST(Alignment, EdgesInOrderThenClient) {
  EnsureTestDesktop();
  TPanel parent(nullptr);
  parent.SetBounds(0, 0, 912, 571);
  const std::vector<AlignCase> cases = {
      {Vcl::alClient, 0, 0, 667, 552, 30, 20, 637, 532},   {Vcl::alBottom, 0, 552, 912, 19, 0, 552, 912, 19},
      {Vcl::alRight, 667, 0, 245, 552, 667, 20, 245, 532}, {Vcl::alTop, 0, 0, 10, 20, 0, 0, 912, 20},
      {Vcl::alLeft, 0, 0, 30, 5, 0, 20, 30, 532},          {Vcl::alNone, 5, 6, 7, 8, 5, 6, 7, 8},
  };
  std::vector<TPanel*> children;
  for (const AlignCase& c : cases) {
    auto* child = new TPanel(&parent);
    child->SetBounds(c.left, c.top, c.width, c.height);
    child->SetAlign(c.align);
    child->SetParent(&parent);
    children.push_back(child);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const AlignCase& c = cases[i];
    EXPECT_EQ(children[i]->Left(), c.eLeft) << i;
    EXPECT_EQ(children[i]->Top(), c.eTop) << i;
    EXPECT_EQ(children[i]->Width(), c.eWidth) << i;
    EXPECT_EQ(children[i]->Height(), c.eHeight) << i;
  }
  // Widening the parent by 100 widens the client child and moves the right one.
  parent.SetBounds(0, 0, 1012, 571);
  EXPECT_EQ(children[0]->Width(), 737);
  EXPECT_EQ(children[2]->Left(), 767);
  // Real windows follow the layout once they exist.
  parent.HandleNeeded();
  int w = 0, h = 0;
  Native::GetClientSize(children[0]->Handle(), &w, &h);
  EXPECT_EQ(w, 737);
  EXPECT_EQ(h, 532);
}

// The window seam's contracts, kept alike by both systems.

// A plain window whose procedure passes every message on, naming no window: the
// default processing takes the window whose message is in dispatch, as it must for
// the messages of a window still being made.
HWND PassingWindow(HWND parent) {
  return Native::CreatePlainWindow(parent, [](TMessage& m) { Native::DefaultProcessing(nullptr, m); });
}

TEST(WindowSeam, DefaultProcessingOfNoWindowIsTheWindowInDispatch) {
  EnsureTestDesktop();
  struct Case {
    const char* what;
    bool nested;       // the outer window's procedure sends the inner window a message first
    bool outerPasses;  // the outer window's procedure then passes its own message on
  };
  const Case cases[] = {
      {"alone, passed on", false, true},
      {"alone, kept", false, false},
      {"after a nested message, passed on", true, true},
      {"after a nested message, kept", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND inner = PassingWindow(nullptr);
    bool innerReached = false;
    const HWND outer = Native::CreatePlainWindow(nullptr, [&](TMessage& m) {
      if (m.Msg != WM_SIZE) {
        Native::DefaultProcessing(nullptr, m);
        return;
      }
      if (c.nested) {
        TMessage nested{WM_SIZE, SIZE_RESTORED, 0, 0};
        innerReached = Native::SendMessageReachesDefault(inner, nested);
      }
      if (c.outerPasses) Native::DefaultProcessing(nullptr, m);
    });
    ASSERT_NE(outer, nullptr);
    TMessage size{WM_SIZE, SIZE_RESTORED, 0, 0};
    EXPECT_EQ(Native::SendMessageReachesDefault(outer, size), c.outerPasses);
    EXPECT_EQ(innerReached, c.nested) << "the inner window's message did not reach its own default processing";
    Native::DestroyWindow(outer);
    Native::DestroyWindow(inner);
  }
}

TEST(WindowSeam, DestroyingAWindowDestroysItsChildWindows) {
  EnsureTestDesktop();
  const HWND top = PassingWindow(nullptr);
  ASSERT_NE(top, nullptr);
  const HWND child = PassingWindow(top);
  const HWND grandchild = PassingWindow(child);
  const HWND sibling = PassingWindow(top);
  const auto reaches = [](HWND window) {
    TMessage size{WM_SIZE, SIZE_RESTORED, 0, 0};
    return Native::SendMessageReachesDefault(window, size);
  };
  for (HWND window : {top, child, grandchild, sibling}) ASSERT_TRUE(reaches(window));

  Native::DestroyWindow(child);
  EXPECT_FALSE(reaches(child));
  EXPECT_FALSE(reaches(grandchild)) << "the child's own child outlived it";
  EXPECT_TRUE(reaches(top));
  EXPECT_TRUE(reaches(sibling)) << "destroying one child took its sibling";

  Native::DestroyWindow(top);
  EXPECT_FALSE(reaches(top));
  EXPECT_FALSE(reaches(sibling)) << "a child window outlived its top-level window";
  // Destroyed windows and no window at all are left alone.
  Native::DestroyWindow(child);
  Native::DestroyWindow(nullptr);
}

}  // namespace
