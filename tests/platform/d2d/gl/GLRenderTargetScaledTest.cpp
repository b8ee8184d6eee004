// At a screen scale factor of 2 the render target still works in device pixels: one
// picture pixel is drawn as one device pixel, not as a 2 x 2 block. A process of its
// own, since Qt reads the scale factor once, when the application starts.
#include <gtest/gtest.h>

#include <QWindow>

#include <cstdlib>
#include <string>

#include "D2D1.h"
#include "GLRenderTarget.h"
#include "GLTestWindow.h"
#include "TestPattern.h"

namespace {

constexpr D2D1_COLOR_F kClearWhite{1, 1, 1, 1};

class GLRenderTargetScaled : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_SCALE_FACTOR", "2", 1);
    window_ = new GLTestWindow(10, 10, 320, 240);  // Qt units: 640 x 480 device pixels
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  static GLTestWindow* window_;
};

GLTestWindow* GLRenderTargetScaled::window_ = nullptr;

TEST_F(GLRenderTargetScaled, OnePicturePixelPerDevicePixelAtAnyWholeOffset) {
  ASSERT_TRUE(window_->Exposed());
  ASSERT_EQ(window_->Window()->devicePixelRatio(), 2.0);
  const D2D1_SIZE_U size = window_->PixelSize();
  ASSERT_EQ(size.width, 640u);
  ASSERT_EQ(size.height, 480u);

  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  ASSERT_EQ(CreateGLHwndRenderTarget(window_->Window(), size, &target, &cause), S_OK) << cause;
  EXPECT_EQ(target->GetPixelSize().width, 640u);
  _di_IGLHwndRenderTarget own;
  ASSERT_EQ(target->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own)), S_OK);
  const TestPattern pattern(601, 401, 3, true);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(own->CreateBitmapFromRows(pattern.Rows(), &bitmap), S_OK);

  for (const D2D1_POINT_2F offset : {D2D1_POINT_2F{0, 0}, D2D1_POINT_2F{31, -11}}) {
    target->BeginDraw();
    target->Clear(&kClearWhite);
    target->SetTransform(D2D1_MATRIX_3X2_F{1, 0, 0, 1, offset.x, offset.y});
    target->DrawBitmap(bitmap);
    ASSERT_EQ(target->EndDraw(), S_OK);
    const int dx = static_cast<int>(offset.x);
    const int dy = static_cast<int>(offset.y);
    EXPECT_EQ(ComparePixels(window_->Grab(640, 480), 640, 480,
                            [&](int x, int y) {
                              const int px = x - dx;
                              const int py = y - dy;
                              const bool inside = px >= 0 && py >= 0 && px < 601 && py < 401;
                              return inside ? PatternColor(px, py) : 0xFFFFFFu;
                            }),
              "")
        << "offset " << dx << ", " << dy;
  }
}

}  // namespace
