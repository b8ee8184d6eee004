// The window system and the windowed controls on real windows under a private Xvfb:
// coordinate packing, message routing into an overridden WndProc, mouse capture,
// double clicks, alignment, and the paint protocol.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "NativeWindow.h"
#include "Screen.h"
#include "TPanel.h"
#include "TestApplication.h"
#include "Windows.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

using Vcl::TPanel;

// Spins the event loop for at least ms of wall time, even when nothing is queued; the 10 caps a
// single processEvents call, so a busy queue can't overrun by much. It serves the checks that
// something does not happen, where there is no condition to wait for.
void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A panel that logs every message its WndProc sees before the inherited handling,
// and every event the inherited handling raises.
class LoggingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  // Messages and raised events share this one list, so their relative order can be compared. Mouse
  // messages appear by decimal number: 513 is WM_LBUTTONDOWN, 514 is WM_LBUTTONUP.
  std::vector<std::string> log;
  // Whole mouse messages, kept for checks on position and button state.
  std::vector<TMessage> mouse;

  void WndProc(TMessage& m) override {
    // The range runs from 0x200 to 0x209: moves, and the down, up and double-click messages of the
    // left, right and middle buttons. The wheel message, 0x20A, falls outside it.
    if (m.Msg >= WM_MOUSEMOVE && m.Msg <= WM_MBUTTONDBLCLK) {
      mouse.push_back(m);
      log.push_back("msg " + std::to_string(m.Msg));
    } else if (m.Msg == WM_PAINT) {
      log.push_back("paint");
    } else if (m.Msg == WM_ERASEBKGND) {
      log.push_back("erase");
    }
    // The inherited handling comes last, because it raises the OnMouse events; calling it earlier
    // would put their entries ahead of the message's own.
    TPanel::WndProc(m);
  }

  // Looks only at the mouse messages, so WM_PAINT and WM_ERASEBKGND count as 0 here; look for
  // those in log.
  int Count(UINT msg) const {
    int n = 0;
    for (const TMessage& m : mouse) n += m.Msg == msg;
    return n;
  }
};

// Puts a 200x100 logging child at (100,100) in a 400x300 top panel. Pointer positions are given in
// root coordinates, so root (150,130) is (50,30) in the child, the position the tests expect in
// its log.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureXvfb();
    Native::EnsureApplication();
  }

  void SetUp() override {
    top_ = new TPanel(nullptr);
    top_->SetBounds(0, 0, 400, 300);
    // Has a parent but no owner, so TearDown deletes it explicitly, ahead of top_.
    child_ = new LoggingPanel(nullptr);
    child_->SetParent(top_);
    child_->SetBounds(100, 100, 200, 100);
    // The handlers write to the same log as WndProc. A left press at (50,30) gives "down 0 50,30",
    // and as a double click "down 0 double 50,30".
    child_->OnMouseDown = [this](Vcl::TObject*, Vcl::TMouseButton b, Vcl::TShiftState s, int x, int y) {
      child_->log.push_back("down " + std::to_string(b) + (s.Contains(Vcl::ssDouble) ? " double" : "") + " " +
                            std::to_string(x) + "," + std::to_string(y));
    };
    child_->OnMouseUp = [this](Vcl::TObject*, Vcl::TMouseButton b, Vcl::TShiftState, int x, int y) {
      child_->log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    child_->OnMouseMove = [this](Vcl::TObject*, Vcl::TShiftState, int, int) { child_->log.push_back("move event"); };
    top_->HandleNeeded();
    Native::SetVisible(top_->Handle(), true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Native::WidgetOf(child_->Handle())->isVisible(); }));
    Pump(100);
    input_.MoveTo(390, 290);  // park the pointer over the top panel
    Pump(50);
    // Cleared only after the pumping above, so that messages from showing the windows and parking
    // the pointer don't enter a test's counts.
    child_->log.clear();
    child_->mouse.clear();
  }

  void TearDown() override {
    // The log lives in the child, so it has to be printed before the child is deleted.
    if (HasFailure()) {
      for (const auto& line : child_->log) std::fprintf(stderr, "  log: %s\n", line.c_str());
      for (const auto& m : child_->mouse)
        std::fprintf(stderr, "  msg %x %d,%d\n", m.Msg, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    }
    delete child_;
    delete top_;
    Pump(20);
  }

  // Moves/presses at a root position and waits for `msg` to reach the child (or a pause).
  void At(int x, int y) {
    // The pause is a fixed 60 ms and doesn't check that a message came; a test that depends on one
    // waits for it with ProcessEventsUntil.
    input_.MoveTo(x, y);
    Pump(60);
  }

  TPanel* top_ = nullptr;
  LoggingPanel* child_ = nullptr;
  XInput input_;
};

TEST(CoordinatePacking, LowAndHighWordsAreTruncatedAndSignExtended) {
  struct Case {
    int x, y;
    LPARAM packed;
    int backX, backY;
  };
  // y goes in the high word and x in the low one: 130 is 0x82 and 90 is 0x5A, giving 0x005A0082.
  // Unpacking sign-extends each word, so -5 travels as 0xFFFB and comes back as -5, while 32768
  // (0x8000) comes back as -32768.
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
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  input_.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));

  const auto& log = child_->log;
  // Gives the index of the first matching entry, or log.size() when there is none, which is
  // greater than any real index.
  const auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  ASSERT_LT(pos("msg 513"), static_cast<long>(log.size()));
  EXPECT_LT(pos("msg 513"), pos("down 0 50,30")) << "WM_LBUTTONDOWN reaches WndProc, then OnMouseDown";
  EXPECT_LT(pos("down 0 50,30"), pos("msg 514"));
  EXPECT_LT(pos("msg 514"), pos("up 0 50,30"));
}

TEST_F(WindowTest, MovesRaiseOnMouseMoveAfterTheMessage) {
  At(150, 130);
  At(160, 135);
  // Waits for the last position rather than a number of moves, since several moves may arrive as
  // one. Root (160,135) less the child's origin (100,100) is (60,35).
  ASSERT_TRUE(ProcessEventsUntil([&] {
    return !child_->mouse.empty() && child_->mouse.back().LParam == MAKELPARAM(60, 35);
  }));
  EXPECT_EQ(child_->mouse.back().Msg, WM_MOUSEMOVE);
  EXPECT_EQ(child_->log.back(), "move event");
}

TEST_F(WindowTest, LeftButtonCapturesMovesAndReleaseOutside) {
  At(150, 130);
  input_.Press(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONDOWN) == 1; }));
  // Root (95,80) is (-5,-20) in the child, so this move can reach it only through the capture
  // taken by the press.
  At(95, 80);  // left of and above the child
  ASSERT_TRUE(ProcessEventsUntil([&] { return !child_->mouse.empty() && child_->mouse.back().Msg == WM_MOUSEMOVE &&
                                     GET_X_LPARAM(child_->mouse.back().LParam) == -5; }));
  EXPECT_EQ(GET_Y_LPARAM(child_->mouse.back().LParam), -20);
  // LOWORD gives the raw unsigned word, 65531 for -5; only GET_X_LPARAM restores the sign.
  EXPECT_EQ(LOWORD(child_->mouse.back().LParam), 0xFFFB);
  input_.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, RightButtonDoesNotCapture) {
  At(150, 130);
  input_.Press(3);
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_RBUTTONDOWN) == 1; }));
  // The baseline for both checks below: the count must stay here while the pointer is outside, and
  // grow once it is back over the panel.
  const int movesBefore = child_->Count(WM_MOUSEMOVE);
  At(50, 50);
  At(40, 45);
  EXPECT_EQ(child_->Count(WM_MOUSEMOVE), movesBefore) << "no moves outside without capture";
  input_.Release(3);
  Pump(100);
  EXPECT_EQ(child_->Count(WM_RBUTTONUP), 0) << "the release outside does not reach the panel";
  At(160, 140);
  EXPECT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_MOUSEMOVE) > movesBefore; }))
      << "moves over the panel arrive again";
}

TEST_F(WindowTest, SecondQuickPressIsADoubleClick) {
  At(150, 130);
  for (int i = 0; i < 2; ++i) {
    input_.Press(1);
    input_.Release(1);
  }
  // The second release is the last input sent, so both presses have been handled once it arrives.
  // The second press comes as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, hence one of
  // each but two releases.
  ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONUP) == 2; }));
  EXPECT_EQ(child_->Count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(child_->Count(WM_LBUTTONDBLCLK), 1);
  const auto& log = child_->log;
  EXPECT_NE(std::find(log.begin(), log.end(), "down 0 double 50,30"), log.end())
      << "the double click raises OnMouseDown with ssDouble";
}

TEST_F(WindowTest, BeginPaintValidatesAndErasesFirst) {
  const HWND h = child_->Handle();
  // No events are processed between this and BeginPaint, so a queued WM_PAINT can't validate the
  // window first. BeginPaint is called directly, which is why the log holds "erase" without
  // "paint".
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
  // Nothing pumps events between this call and the check, so both entries must have been logged
  // inside Repaint. The erase comes second because it happens while WM_PAINT is being handled.
  child_->Repaint();
  EXPECT_EQ(child_->log, (std::vector<std::string>{"paint", "erase"}));
}

TEST_F(WindowTest, RepaintOfAGpuSurfacePaintsOnceAndAtOnce) {
  Native::GpuSurfaceOf(child_->Handle());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Native::GpuSurfaceOf(child_->Handle())->isExposed(); }));
  Pump(100);
  child_->log.clear();
  child_->Repaint();
  EXPECT_EQ(child_->log, (std::vector<std::string>{"paint", "erase"})) << "painted before Repaint returned";
  // Leaves time for a second, queued paint to show up in the log.
  Pump(200);
  EXPECT_EQ(child_->log.size(), 2u) << "and not once more later";
}

// Moves that queue up faster than they are handled reach the window as one, from the
// latest position, as the window system makes a move message when its queue is read;
// a button message keeps its place after the moves before it. For windows the stand-in
// paints and for GPU surfaces.
TEST_F(WindowTest, QueuedMovesArriveAsOneFromTheLatestPosition) {
  for (const bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GPU surface" : "plain window");
    QObject* target = Native::WidgetOf(child_->Handle());
    if (gpu) {
      QWindow* surface = Native::GpuSurfaceOf(child_->Handle());
      ASSERT_TRUE(ProcessEventsUntil([&] { return surface->isExposed(); }));
      target = surface;
    }
    Pump(50);
    child_->mouse.clear();
    // The second round presses elsewhere, so that its press is no double click.
    const int b = gpu ? 30 : 0;
    // Posted straight to the target instead of sent through the X server, so the whole burst is
    // queued before any of it is handled. The global position is the local one plus the child's
    // origin, (100,100).
    const auto post = [&](QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(b + x, y), QPointF(100 + b + x, 100 + y),
                                                         button, buttons, Qt::NoModifier));
    };
    // The last of these has i = 49: x is 10 + 49 = 59 and y is 20 + 49 % 7 = 20, the position
    // expected of the merged move before the press.
    for (int i = 0; i < 50; ++i) post(QEvent::MouseMove, 10 + i, 20 + i % 7, Qt::NoButton, Qt::NoButton);
    post(QEvent::MouseButtonPress, 60, 21, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < 50; ++i) post(QEvent::MouseMove, 60 + i, 21 + i % 9, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseMove, 150, 70, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_MOUSEMOVE) >= 2; }));
    // Two moves are expected, and the extra pause lets any surplus ones arrive before the exact
    // count is checked.
    Pump(50);
    ASSERT_EQ(child_->mouse.size(), 3u);
    EXPECT_EQ(child_->mouse[0].Msg, WM_MOUSEMOVE);
    EXPECT_EQ(child_->mouse[0].LParam, MAKELPARAM(b + 59, 20)) << "the last move before the press";
    EXPECT_EQ(child_->mouse[1].Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(child_->mouse[2].Msg, WM_MOUSEMOVE);
    EXPECT_EQ(child_->mouse[2].LParam, MAKELPARAM(b + 150, 70)) << "the latest position";
    EXPECT_EQ(child_->mouse[2].WParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    // Ends the press, so the next round doesn't start with the left button held.
    post(QEvent::MouseButtonRelease, 150, 70, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return child_->Count(WM_LBUTTONUP) == 1; }));
  }
}

struct AlignCase {
  Vcl::TAlign align;
  int left, top, width, height;          // before layout
  int eLeft, eTop, eWidth, eHeight;      // after
};

// Checks that top and bottom are placed first, then left and right between them, and the client
// child last, whatever order the children were added in.
TEST(Alignment, EdgesInOrderThenClient) {
  EnsureXvfb();
  Native::EnsureApplication();
  TPanel parent(nullptr);
  parent.SetBounds(0, 0, 912, 571);
  // In the 912x571 parent, top takes 20 rows and bottom 19, leaving 571 - 20 - 19 = 532 for the
  // sides. Left takes 30 columns and right 245, leaving the client 912 - 30 - 245 = 637, although
  // it was added first. The alNone child keeps its bounds and takes no space.
  const std::vector<AlignCase> cases = {
      {Vcl::alClient, 0, 0, 667, 552, 30, 20, 637, 532},
      {Vcl::alBottom, 0, 552, 912, 19, 0, 552, 912, 19},
      {Vcl::alRight, 667, 0, 245, 552, 667, 20, 245, 532},
      {Vcl::alTop, 0, 0, 10, 20, 0, 0, 912, 20},
      {Vcl::alLeft, 0, 0, 30, 5, 0, 20, 30, 532},
      {Vcl::alNone, 5, 6, 7, 8, 5, 6, 7, 8},
  };
  std::vector<TPanel*> children;
  for (const AlignCase& c : cases) {
    // Owned by parent, so the children are not deleted here.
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
  // Both grow by the 100 added: 637 becomes 737, and the right child's left edge moves from 667 to
  // 767 while its width stays 245.
  EXPECT_EQ(children[0]->Width(), 737);
  EXPECT_EQ(children[2]->Left(), 767);
  // Real windows follow the layout once they exist.
  parent.HandleNeeded();
  int w = 0, h = 0;
  Native::GetClientSize(children[0]->Handle(), &w, &h);
  EXPECT_EQ(w, 737);
  EXPECT_EQ(h, 532);
}

}  // namespace
