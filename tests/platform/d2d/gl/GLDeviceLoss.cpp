// The main form getting its picture back by itself after the graphics device is lost
// in the middle of a drag, on real windows under the test's Xvfb with real input: the
// OpenGL device's seam loses the context as a reset would.
#include <gtest/gtest.h>

#include <QWindow>
#include <algorithm>
#include <string>

#include "GLRenderTarget.h"
#include "QtWindows.h"
#include "ReferencePicture.h"
#include "Screen.h"
#include "TApplication.h"
#include "TestApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"
#include "XInput.h"

namespace {

// The main form on screen, dragged with real mouse input while its graphics device is
// lost as a reset would lose it: the OpenGL context and every texture go, and the
// frame then drawing ends with D2DERR_RECREATE_TARGET.
struct DeviceLossCase {
  const char* name;
  bool tilesPending;  // lost while tiles of the picture are still going up
  int lossesInRow;    // each new device is lost again before its first frame
};

class DeviceLossTest : public ::testing::TestWithParam<DeviceLossCase> {};

void LoseDevice(TPanel& panel) {
  _di_IGLHwndRenderTarget target;
  ASSERT_EQ(
      panel.FD2DCanvas->RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target)),
      S_OK);
  target->LoseDevice();
}

UINT32 PendingTiles(const TPanel& panel) {
  if (!panel.FBitmap) return 0;
  _di_IGLBitmap bitmap;
  panel.FBitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&bitmap));
  return bitmap ? bitmap->GetPendingTileCount() : 0;
}

// The program's main form, made as the application makes it, and shown.
TForm3* ShowMainForm() {
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->Show();
  return form;
}

TEST_P(DeviceLossTest, ThePictureComesBackAtTheSameOffsetAndTheDragGoesOn) {
  const DeviceLossCase& c = GetParam();
  TestApplication();
  ErrorBoxWatcher boxes;
  TForm3* form = ShowMainForm();
  TPanel* panel = form->Panel1;
  QWindow* surface = Native::GpuSurfaceOf(panel->Handle());
  ASSERT_TRUE(surface);
  ASSERT_TRUE(ProcessEventsUntil([&] { return surface->isExposed(); }));
  const int w = panel->ClientWidth();
  const int h = panel->ClientHeight();
  const ReferencePicture picture(PRYN_PICTURE);
  XScreen screen;
  XInput input;
  std::string first;
  const auto shownAt = [&](int offsetX, int offsetY) {
    int differences = -1;
    ProcessEventsUntil([&] {
      const RootPoint origin = screen.ClientOrigin(surface->winId());
      differences =
          CountDifferences(screen.GrabRoot(origin.x, origin.y, w, h), w, h, picture, offsetX, offsetY, &first);
      return differences == 0;
    });
    return differences;
  };
  ASSERT_EQ(shownAt(0, 0), 0) << first;
  if (!c.tilesPending) {
    // Every tile up: the picture's pages went back to the system and must be read again.
    ASSERT_TRUE(ProcessEventsUntil([&] { return PendingTiles(*panel) == 0; }));
  }

  // Each set-up after a loss is followed by another loss, until the last one.
  int lossesLeft = c.lossesInRow - 1;
  int setUps = 0;
  Vcl::TNotifyEvent remake = panel->OnDeviceLost;
  ASSERT_TRUE(remake) << "the form has the panel make its picture again";
  panel->OnDeviceLost = [&](Vcl::TObject* sender) {
    remake(sender);
    ++setUps;
    if (lossesLeft-- > 0) LoseDevice(*panel);
  };

  const RootPoint origin = screen.ClientOrigin(surface->winId());
  const auto moveTo = [&](int x, int y) { input.MoveTo(origin.x + x, origin.y + y); };
  moveTo(400, 300);
  input.Press(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return panel->FDragging; }));
  moveTo(350, 260);
  ASSERT_EQ(shownAt(-50, -40), 0) << first;

  const _di_ID2D1Bitmap before = panel->FBitmap;
  if (c.tilesPending) {
    ASSERT_GT(PendingTiles(*panel), 0u) << "the picture must still be going up";
  }
  LoseDevice(*panel);
  moveTo(330, 230);  // the next frame finds the device lost
  EXPECT_EQ(shownAt(-70, -70), 0) << first;
  EXPECT_EQ(setUps, c.lossesInRow);
  EXPECT_TRUE(panel->FBitmap);
  EXPECT_NE(static_cast<ID2D1Bitmap*>(panel->FBitmap), static_cast<ID2D1Bitmap*>(before));

  // The drag goes on: the picture still follows the cursor exactly.
  moveTo(420, 330);
  EXPECT_EQ(shownAt(20, 30), 0) << first;
  input.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !panel->FDragging; }));
  EXPECT_EQ(panel->FOffset.x, 20.0f);
  EXPECT_EQ(panel->FOffset.y, 30.0f);
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  delete form;
}

// The device made after the loss has too little memory for the picture: as at start-up
// the panel stays white and the user is told once, however often the device is lost.
TEST(MainFormDeviceLoss, APictureTheNewDeviceRefusesLeavesThePanelWhiteAndTellsTheUserOnce) {
  TestApplication();
  ErrorBoxWatcher boxes;
  TForm3* form = ShowMainForm();
  TPanel* panel = form->Panel1;
  QWindow* surface = Native::GpuSurfaceOf(panel->Handle());
  ASSERT_TRUE(ProcessEventsUntil([&] { return surface->isExposed(); }));
  ASSERT_TRUE(panel->FBitmap);
  const int w = panel->ClientWidth();
  const int h = panel->ClientHeight();
  XScreen screen;
  const auto whitePixels = [&] {
    const RootPoint origin = screen.ClientOrigin(surface->winId());
    const auto grab = screen.GrabRoot(origin.x, origin.y, w, h);
    return static_cast<int>(std::count(grab.begin(), grab.end(), 0xFFFFFFu));
  };

  LimitNewGLDevices(0, UINT64{1024} * 1024);
  for (int loss = 0; loss < 2; ++loss) {
    LoseDevice(*panel);
    panel->Repaint();
    EXPECT_TRUE(ProcessEventsUntil([&] { return whitePixels() == w * h; })) << "loss " << loss;
    EXPECT_FALSE(panel->FBitmap);
    EXPECT_FALSE(panel->FD2DCanvas->RenderTargetLost()) << "the new device itself is not lost";
  }
  LimitNewGLDevices(0, 0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("too little memory"), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[0].find("5435 x 3624 pixels"), std::string::npos) << boxes.texts[0];
  delete form;
}

INSTANTIATE_TEST_SUITE_P(Losses, DeviceLossTest,
                         ::testing::Values(DeviceLossCase{"Once", false, 1},
                                           DeviceLossCase{"WhileTilesArePending", true, 1},
                                           DeviceLossCase{"TwiceInARow", false, 2},
                                           DeviceLossCase{"ThriceInARowWhileTilesArePending", true, 3}),
                         [](const ::testing::TestParamInfo<DeviceLossCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
