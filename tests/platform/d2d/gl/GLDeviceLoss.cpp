// The device-loss test's Linux fixture (DeviceLoss.h), on real windows under the
// test's Xvfb with real input: the OpenGL device's seam loses the context as a reset
// would. And a loss only this device has: a new device with too little memory.
#include <gtest/gtest.h>

#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>

#include "DeviceLoss.h"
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

// The GPU surface of the panel's window: its pixels on the X server, and where
// pointer input lands.
QWindow* SurfaceOf(TPanel& panel) { return Native::GpuSurfaceOf(panel.Handle()); }

class GLDeviceLossDesktop final : public DeviceLossDesktop {
 public:
  TForm3* ShowMainForm() override {
    TestApplication();
    TForm3* form = ::ShowMainForm();
    QWindow* surface = SurfaceOf(*form->Panel1);
    if (!surface || !ProcessEventsUntil([&] { return surface->isExposed(); })) {
      ADD_FAILURE() << "the panel's surface is not on screen";
      delete form;
      return nullptr;
    }
    return form;
  }
  int PictureDifferences(TPanel& panel, int offsetX, int offsetY, std::string* first) override {
    const RootPoint origin = screen_.ClientOrigin(SurfaceOf(panel)->winId());
    const int w = panel.ClientWidth();
    const int h = panel.ClientHeight();
    return CountDifferences(screen_.GrabRoot(origin.x, origin.y, w, h), w, h, picture_, offsetX, offsetY, first);
  }
  void MoveTo(TPanel& panel, int x, int y) override {
    const RootPoint origin = screen_.ClientOrigin(SurfaceOf(panel)->winId());
    input_.MoveTo(origin.x + x, origin.y + y);
  }
  void Press() override { input_.Press(1); }
  void Release() override { input_.Release(1); }
  void LoseDevice(TPanel& panel) override { ::LoseDevice(panel); }
  unsigned PendingTiles(const TPanel& panel) override { return ::PendingTiles(panel); }
  // The context is lost at once: every loss made is one the panel's next frame meets,
  // which the set-ups counted.
  void ExpectLossesReported(TPanel&, int) override {}

 private:
  const ReferencePicture picture_{PRYN_PICTURE};
  XScreen screen_;
  XInput input_;
};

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

}  // namespace

std::unique_ptr<DeviceLossDesktop> MakeDeviceLossDesktop() { return std::make_unique<GLDeviceLossDesktop>(); }

// The device puts a picture up in tiles: lost before they are all up, too.
INSTANTIATE_TEST_SUITE_P(Losses, DeviceLossTest,
                         ::testing::Values(DeviceLossCase{"Once", false, 1},
                                           DeviceLossCase{"WhileTilesArePending", true, 1},
                                           DeviceLossCase{"TwiceInARow", false, 2},
                                           DeviceLossCase{"ThriceInARowWhileTilesArePending", true, 3}),
                         DeviceLossCaseName);
