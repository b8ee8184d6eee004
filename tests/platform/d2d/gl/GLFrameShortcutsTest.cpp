// The device's frame shortcuts change no pixel, at a screen scale factor of 1.
#include "FrameShortcuts.h"

namespace {

class GLFrameShortcuts : public ::testing::TestWithParam<frame_shortcuts::Case> {
 protected:
  // One window serves the whole suite, while Check makes a new render target on it for each case.
  // The table's covers values hold only for a 640 x 480 target.
  static void SetUpTestSuite() { window_ = new GLTestWindow(0, 0, 640, 480); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  static GLTestWindow* window_;
};

GLTestWindow* GLFrameShortcuts::window_ = nullptr;

TEST_P(GLFrameShortcuts, ChangeNoPixel) {
  // Check reads pixels back from the window, so it must be exposed first.
  ASSERT_TRUE(window_->Exposed());
  frame_shortcuts::Check(*window_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Transforms, GLFrameShortcuts, ::testing::ValuesIn(frame_shortcuts::kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
