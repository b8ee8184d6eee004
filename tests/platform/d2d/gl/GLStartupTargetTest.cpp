// The first render target of a process whose GL context is still being made on the
// start-up thread, on the test's own Xvfb: its frames are drawn on the processor in
// the window's paint sessions until the device has the bitmap up, then by the device
// in its own surface; a frame the processor cannot draw exactly goes to the device at
// once. Every check reads the window's pixels back from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLContextLoader.h"
#include "GLRenderTarget.h"
#include "QtWindows.h"
#include "TPanel.h"
#include "TestDesktop.h"
#include "TestPattern.h"
#include "Windows.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr D2D1_COLOR_F kWhite{1, 1, 1, 1};

// A panel that draws one bitmap under `transform` in every paint, as the program does.
class PicturePanel : public Vcl::TPanel {
 public:
  using Vcl::TPanel::TPanel;
  _di_ID2D1HwndRenderTarget target;
  _di_ID2D1Bitmap bitmap;
  D2D1_MATRIX_3X2_F transform{1, 0, 0, 1, 0, 0};
  D2D1_BITMAP_INTERPOLATION_MODE mode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR;
  int paints = 0;

  void WndProc(TMessage& m) override {
    if (m.Msg == WM_PAINT && target) {
      PAINTSTRUCT paint;
      BeginPaint(Handle(), &paint);
      target->BeginDraw();
      target->Clear(&kWhite);
      target->SetTransform(transform);
      target->DrawBitmap(bitmap, nullptr, 1.0f, mode, nullptr);
      EXPECT_EQ(target->EndDraw(), S_OK);
      EndPaint(Handle(), &paint);
      ++paints;
      return;
    }
    if (m.Msg == WM_ERASEBKGND) {
      m.Result = 1;
      return;
    }
    Vcl::TPanel::WndProc(m);
  }
};

// Whether the window's GPU surface has been made (the device draws the frames).
bool DeviceDraws(HWND window) {
  int width = 0, height = 0;
  return Native::GetSurfaceClientSize(window, &width, &height);
}

class GLStartupTarget : public ::testing::Test {
 protected:
  // One start per test: the start-up thread makes one context, for the first target.
  void Start(const D2D1_MATRIX_3X2_F& transform, D2D1_BITMAP_INTERPOLATION_MODE mode) {
    EnsureTestDesktop();
    GLContextLoader::Enable();
    GLContextLoader::Start();
    ASSERT_TRUE(GLContextLoader::Waiting());
    top_.SetBounds(0, 0, kWidth + 40, kHeight + 40);
    panel_ = new PicturePanel(&top_);
    panel_->SetParent(&top_);
    panel_->SetBounds(10, 10, kWidth, kHeight);
    top_.HandleNeeded();
    std::string cause;
    ASSERT_EQ(CreateGLWindowRenderTarget(panel_->Handle(), {kWidth, kHeight}, &panel_->target, &cause), S_OK) << cause;
    _di_IGLHwndRenderTarget own;
    ASSERT_EQ(panel_->target->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own)), S_OK);
    ASSERT_EQ(own->CreateBitmapFromRows(pattern_.SharedRows(), &panel_->bitmap), S_OK);
    panel_->transform = transform;
    panel_->mode = mode;
    ASSERT_TRUE(ShowAndWaitOnScreen(top_.Handle()));
  }

  void TearDown() override { GLContextLoader::Finish(); }

  std::string CompareWithPattern() const {
    const D2D1_MATRIX_3X2_F m = panel_->transform;
    return ComparePixels(GrabClientArea(panel_->Handle(), kWidth, kHeight), kWidth, kHeight,
                         [&m](int x, int y) { return PatternAtPixelCentre(m, 1500, 1100, x, y); });
  }

  UINT32 PendingTiles() const {
    _di_IGLBitmap tiles;
    panel_->bitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&tiles));
    return tiles ? tiles->GetPendingTileCount() : ~0u;
  }

  TestPattern pattern_{1500, 1100, 3, true};  // two by two tiles
  Vcl::TPanel top_{nullptr};
  PicturePanel* panel_ = nullptr;
};

TEST_F(GLStartupTarget, DrawsOnTheProcessorUntilTheBitmapIsUpThenOnTheDevice) {
  ASSERT_NO_FATAL_FAILURE(Start({1, 0, 0, 1, -40, -25}, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR));
  ASSERT_TRUE(PumpUntil([&] { return panel_->paints > 0; }));
  // The first frame, before any tile is up and before the device has a surface.
  EXPECT_FALSE(DeviceDraws(panel_->Handle()));
  EXPECT_GT(PendingTiles(), 0u);
  EXPECT_TRUE(PumpUntil([&] { return CompareWithPattern().empty(); })) << CompareWithPattern();
  // The tiles go up between events; with the last one the device takes over, and the
  // bitmap lets go of the rows once the device has drawn a frame.
  ASSERT_TRUE(PumpUntil([&] { return DeviceDraws(panel_->Handle()); }));
  EXPECT_EQ(PendingTiles(), 0u);
  EXPECT_TRUE(PumpUntil([&] { return pattern_.StorageHolders() == 1; })) << "the rows were kept";
  EXPECT_TRUE(PumpUntil([&] { return CompareWithPattern().empty(); })) << CompareWithPattern();
  // A frame after the take-over, at another offset, from the device.
  panel_->transform = {1, 0, 0, 1, 33, 12};
  panel_->Repaint();
  EXPECT_TRUE(PumpUntil([&] { return CompareWithPattern().empty(); })) << CompareWithPattern();
}

TEST_F(GLStartupTarget, AFrameTheProcessorCannotDrawExactlyGoesToTheDeviceAtOnce) {
  // Twice the size, each picture pixel on two by two device pixels, sampled nearest.
  ASSERT_NO_FATAL_FAILURE(Start({2, 0, 0, 2, -30, -20}, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR));
  ASSERT_TRUE(PumpUntil([&] { return DeviceDraws(panel_->Handle()); }));
  EXPECT_GT(PendingTiles(), 0u) << "the device took over only once the bitmap was up";
  EXPECT_TRUE(PumpUntil([&] { return CompareWithPattern().empty(); })) << CompareWithPattern();
}

}  // namespace
