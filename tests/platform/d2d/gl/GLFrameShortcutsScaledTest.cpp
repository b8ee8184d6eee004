// The device's frame shortcuts change no pixel, at a screen scale factor of 2, where device pixels are half a Qt unit.
#include <QWindow>

#include <cstdlib>

#include "FrameShortcuts.h"

namespace {

class GLFrameShortcutsScaled : public ::testing::TestWithParam<frame_shortcuts::Case> {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_SCALE_FACTOR", "2", 1);           // read once, when the application starts
    window_ = new GLTestWindow(0, 0, 320, 240);  // 640 x 480 device pixels
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  static GLTestWindow* window_;
};

GLTestWindow* GLFrameShortcutsScaled::window_ = nullptr;

TEST_P(GLFrameShortcutsScaled, ChangeNoPixel) {
  ASSERT_TRUE(window_->Exposed());
  // The scale took effect: each Qt unit is two device pixels, and the target is sized in device pixels.
  ASSERT_EQ(window_->Window()->devicePixelRatio(), 2.0);
  ASSERT_EQ(window_->PixelSize().width, 640u);
  ASSERT_EQ(window_->PixelSize().height, 480u);
  frame_shortcuts::Check(*window_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Transforms, GLFrameShortcutsScaled, ::testing::ValuesIn(frame_shortcuts::kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
