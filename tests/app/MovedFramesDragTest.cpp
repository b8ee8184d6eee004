// The main form dragged with real mouse input in whole-pixel steps, on real windows
// under the test's Xvfb: each step's frame moves what the panel shows and draws only
// what that uncovers, and the whole panel on screen still equals the picture at the
// drag's offset after every step; also while another window covers part of the panel
// and once it is taken away. The render target's counts tell the moved frames from
// the whole ones.
#include <gtest/gtest.h>

#include <QWindow>

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "GLRenderTarget.h"
#include "QtWindows.h"
#include "ReferencePicture.h"
#include "Screen.h"
#include "TApplication.h"
#include "TestApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"
#include "Windows.h"
#include "XInput.h"

namespace {

// The program's main form, made as the application makes it, and shown.
TForm3* ShowMainForm() {
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->Show();
  return form;
}

UINT32 PendingTiles(const TPanel& panel) {
  if (!panel.FBitmap) return 0;
  _di_IGLBitmap bitmap;
  panel.FBitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&bitmap));
  return bitmap ? bitmap->GetPendingTileCount() : 0;
}

// The main form on screen with its picture wholly up, and what a test reads of it.
class MovedFramesDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    screen_ = std::make_unique<XScreen>();
    input_ = std::make_unique<XInput>();
    form_ = ShowMainForm();
    panel_ = form_->Panel1;
    surface_ = Native::GpuSurfaceOf(panel_->Handle());
    ASSERT_TRUE(surface_);
    ASSERT_TRUE(ProcessEventsUntil([&] { return surface_->isExposed(); }));
    w_ = panel_->ClientWidth();
    h_ = panel_->ClientHeight();
    ASSERT_EQ(ShownAt(0, 0), 0) << first_;
    // A frame of a picture still going up is never moved.
    ASSERT_TRUE(ProcessEventsUntil([&] { return PendingTiles(*panel_) == 0; }));
    // The frame on screen then may have been drawn before the last tile went up: one
    // more, of the whole picture, for the first step to move.
    const UINT32 whole = Count(false);
    InvalidateRect(panel_->Handle(), nullptr, FALSE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Count(false) > whole; }));
    origin_ = screen_->ClientOrigin(surface_->winId());
  }
  void TearDown() override { delete form_; }

  // Handles events until the panel's pixels in [left, right) x [top, bottom) show the
  // picture at (offsetX, offsetY); how many differ then.
  int ShownAt(int offsetX, int offsetY, int left = 0, int top = 0, int right = -1, int bottom = -1) {
    if (right < 0) right = w_;
    if (bottom < 0) bottom = h_;
    int differences = -1;
    ProcessEventsUntil([&] {
      const RootPoint origin = screen_->ClientOrigin(surface_->winId());
      differences = CountDifferences(screen_->GrabRoot(origin.x + left, origin.y + top, right - left, bottom - top),
                                     right - left, bottom - top, picture_, offsetX - left, offsetY - top, &first_);
      return differences == 0;
    });
    return differences;
  }

  UINT32 Count(bool moved) const {
    _di_IGLHwndRenderTarget target;
    EXPECT_EQ(
        panel_->FD2DCanvas->RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target)),
        S_OK);
    UINT32 movedFrames = 0, wholeFrames = 0;
    if (target) target->GetPresentationCounts(&movedFrames, &wholeFrames);
    return moved ? movedFrames : wholeFrames;
  }

  void MoveTo(int x, int y) { input_->MoveTo(origin_.x + x, origin_.y + y); }

  TForm3* form_ = nullptr;
  TPanel* panel_ = nullptr;
  QWindow* surface_ = nullptr;
  int w_ = 0, h_ = 0;
  const ReferencePicture picture_{PRYN_PICTURE};
  // Made once the test's X server runs (TestApplication).
  std::unique_ptr<XScreen> screen_;
  std::unique_ptr<XInput> input_;
  RootPoint origin_;
  std::string first_;
};

struct Steps {
  int fromX, fromY;  // where the button goes down, in the panel
  int dx, dy;
  int count;
};

// From the start: past the picture's top-left edge, then back and beyond in steps of
// each kind.
const Steps kDrags[] = {
    {50, 50, 40, 20, 12},    {600, 300, -2, 0, 100}, {600, 400, -3, -1, 100},
    {600, 400, -40, -25, 8}, {400, 100, -1, 1, 150},
};

TEST_F(MovedFramesDrag, EveryStepIsMovedAndTheWholePanelEqualsThePicture) {
  int offsetX = 0, offsetY = 0, steps = 0;
  const UINT32 movedBefore = Count(true);
  for (const Steps& drag : kDrags) {
    int x = drag.fromX, y = drag.fromY;
    MoveTo(x, y);
    input_->Press(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return panel_->FDragging; }));
    for (int i = 0; i < drag.count; ++i) {
      x += drag.dx;
      y += drag.dy;
      offsetX += drag.dx;
      offsetY += drag.dy;
      MoveTo(x, y);
      ASSERT_EQ(ShownAt(offsetX, offsetY), 0)
          << "step " << i << " of (" << drag.dx << ", " << drag.dy << "): " << first_;
      ++steps;
    }
    input_->Release(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !panel_->FDragging; }));
  }
  EXPECT_EQ(Count(true) - movedBefore, static_cast<UINT32>(steps));
}

TEST_F(MovedFramesDrag, AWindowOverThePanelDuringTheDragAndTakenAway) {
  Display* display = screen_->Display();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00FF00;
  const int coverX = 200, coverY = 150, coverW = 180, coverH = 140;  // in the panel
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), origin_.x + coverX, origin_.y + coverY, coverW, coverH, 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  int x = 500, y = 400, offsetX = 0, offsetY = 0;
  MoveTo(x, y);
  input_->Press(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return panel_->FDragging; }));
  XMapRaised(display, cover);
  XSync(display, False);
  const UINT32 movedBefore = Count(true);
  const int steps[][2] = {{-3, -2}, {-3, -2}, {-30, -20}, {25, 0}, {0, 30}, {-60, -45}, {7, 7}};
  for (const auto& s : steps) {
    x += s[0];
    y += s[1];
    offsetX += s[0];
    offsetY += s[1];
    MoveTo(x, y);
    // The panel but the cover: above it, below it, and beside it.
    ASSERT_EQ(ShownAt(offsetX, offsetY, 0, 0, w_, coverY), 0) << first_;
    ASSERT_EQ(ShownAt(offsetX, offsetY, 0, coverY + coverH, w_, h_), 0) << first_;
    ASSERT_EQ(ShownAt(offsetX, offsetY, 0, coverY, coverX, coverY + coverH), 0) << first_;
    ASSERT_EQ(ShownAt(offsetX, offsetY, coverX + coverW, coverY, w_, coverY + coverH), 0) << first_;
  }
  EXPECT_EQ(Count(true) - movedBefore, std::size(steps));

  XUnmapWindow(display, cover);
  XSync(display, False);
  for (int i = 0; i < 20; ++i) {
    x -= 2;
    y -= 1;
    offsetX -= 2;
    offsetY -= 1;
    MoveTo(x, y);
    ASSERT_EQ(ShownAt(offsetX, offsetY), 0) << "step " << i << " after the cover went: " << first_;
  }
  input_->Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !panel_->FDragging; }));
  // Most steps after the cover went are moved again.
  EXPECT_GT(Count(true) - movedBefore, std::size(steps));
  XDestroyWindow(display, cover);
  XSync(display, False);
}

}  // namespace
