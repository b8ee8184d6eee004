// The paint protocol of a window whose client area is an OpenGL surface, on the
// test's own Xvfb: Repaint paints at once, and only once.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "QtWindows.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "Windows.h"

namespace {

// Sees a window's update requests, which carry its paints on the window system.
class UpdateRequestSeen : public QObject {
 public:
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) seen = true;
    return false;
  }
};

// Returns once everything `window` and the event loop had been asked to do before
// has been done: a paint asked for comes with the window's next update request, and
// Qt makes one request of all asked for until it is delivered; what was queued or
// timed at once comes before a zero timer started after it. False if that does not
// happen.
bool PassEverythingAskedFor(QWindow* window) {
  UpdateRequestSeen filter;
  window->installEventFilter(&filter);
  window->requestUpdate();
  bool timed = false;
  QTimer::singleShot(0, [&timed] { timed = true; });
  const bool passed = PumpUntil([&] { return filter.seen && timed; });
  window->removeEventFilter(&filter);
  return passed;
}

// A panel that logs the paint and erase messages its WndProc sees.
class LoggingPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  std::vector<std::string> log;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_PAINT) log.push_back("paint");
    if (m.Msg == WM_ERASEBKGND) log.push_back("erase");
    Vcl::TPanel::WndProc(m);
  }
};

TEST(GpuSurfaceWindow, RepaintOfAGpuSurfacePaintsOnceAndAtOnce) {
  EnsureTestDesktop();
  Vcl::TPanel top(nullptr);
  top.SetBounds(0, 0, 400, 300);
  auto* child = new LoggingPanel(&top);
  child->SetParent(&top);
  child->SetBounds(100, 100, 200, 100);
  top.HandleNeeded();
  ASSERT_TRUE(ShowAndWaitOnScreen(top.Handle()));

  Native::GpuSurfaceOf(child->Handle());
  ASSERT_TRUE(PumpUntil([&] { return Native::GpuSurfaceOf(child->Handle())->isExposed(); }));
  PumpFor(100);
  child->log.clear();
  child->Repaint();
  EXPECT_EQ(child->log, (std::vector<std::string>{"paint", "erase"})) << "painted before Repaint returned";
  ASSERT_TRUE(PassEverythingAskedFor(Native::GpuSurfaceOf(child->Handle())));
  EXPECT_EQ(child->log.size(), 2u) << "and not once more later";
}

}  // namespace

namespace {

// A panel on a GPU surface whose paint asks, once painted, for `again` more paints.
class RepaintingPanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  int paints = 0;
  int again = 0;

  void WndProc(TMessage& m) override {
    Vcl::TPanel::WndProc(m);
    if (m.Msg != WM_PAINT) return;
    ++paints;
    if (again > 0) {
      --again;
      Invalidate();
    }
  }
};

TEST(GpuSurfaceWindow, AWindowInvalidatedAfterItPaintedIsPaintedAgainAndThenRests) {
  EnsureTestDesktop();
  Vcl::TPanel top(nullptr);
  top.SetBounds(0, 0, 400, 300);
  auto* panel = new RepaintingPanel(&top);
  panel->SetParent(&top);
  panel->SetBounds(0, 0, 50, 50);
  top.HandleNeeded();
  ASSERT_TRUE(ShowAndWaitOnScreen(top.Handle()));
  Native::GpuSurfaceOf(panel->Handle());
  ASSERT_TRUE(PumpUntil([&] { return Native::GpuSurfaceOf(panel->Handle())->isExposed(); }));
  PumpFor(100);
  panel->paints = 0;
  panel->again = 2;
  panel->Repaint();
  EXPECT_TRUE(PumpUntil([&] { return panel->paints == 3; })) << panel->paints;
  ASSERT_TRUE(PassEverythingAskedFor(Native::GpuSurfaceOf(panel->Handle())));
  EXPECT_EQ(panel->paints, 3) << "no paint is asked for after the last";
}

}  // namespace
