// The paint protocol of a window whose client area is an OpenGL surface, on the
// test's own Xvfb: Repaint paints at once, and only once.
#include <gtest/gtest.h>

#include <QWindow>
#include <string>
#include <vector>

#include "QtWindows.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "Windows.h"

namespace {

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
  PumpFor(200);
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
  PumpFor(200);
  EXPECT_EQ(panel->paints, 3) << "no paint is asked for after the last";
}

}  // namespace
