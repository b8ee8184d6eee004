// The built program on KWin, end to end: a private kwin_wayland on its virtual back
// end, KWin's fake input device for real pointer input, KWin's own screenshots of its
// output in device pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KWin.h"
#include "OutputPicture.h"
#include "ProgramHarness.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kFrameTimeoutMs = 5000;

// The image panel at scale 1, logical pixels.
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

// One program on a private KWin whose output has the given scale.
class KWinProgram {
 public:
  explicit KWinProgram(double scale)
      : scale_(scale),
        kwin_(KWinServer::Options{2400, 1600, scale}),
        program_(PRYN_EXE, "", kwin_.ClientEnvironment()) {}

  // Waits until the picture's top-left shows with the whole panel pixel-exact, one
  // picture pixel per device pixel, at the panel's device size at this scale.
  ::testing::AssertionResult WaitForPanel(int timeoutMs) {
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          last_ = kwin_.Screenshot();
          panel_ = FindPictureCorner(last_, Picture());
          first.clear();
          return panel_.x < 0 ? -1 : Differences(0, 0, &first);
        },
        timeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    return PanelNotShown(last_, panel_, scale_, first, program_, "pryn-kwin-scale" + std::to_string(scale_) + ".png");
  }

  // Drags with `button` (1 left, 3 right) from panel position (x, y) by (dx, dy),
  // logical pixels, with KWin's pointer; returns the pixels that then differ from the
  // picture at the offset the drag gives, (dx, dy) times the scale in device pixels
  // added to `offset` (0 = exact).
  int Drag(int button, int x, int y, int dx, int dy, Spot* offset) {
    const double startX = panel_.x / scale_ + x, startY = panel_.y / scale_ + y;
    kwin_.PointerMoveTo(startX, startY);
    kwin_.PointerButton(button, true);
    kwin_.PointerMoveTo(startX + dx / 2.0, startY + dy / 2.0);
    kwin_.PointerMoveTo(startX + dx, startY + dy);
    kwin_.PointerButton(button, false);
    kwin_.PointerMoveTo(0, 0);  // clear of the window
    offset->x += static_cast<int>(std::lround(dx * scale_));
    offset->y += static_cast<int>(std::lround(dy * scale_));
    return WaitUntilExact(
        [&] {
          last_ = kwin_.Screenshot();
          return Differences(offset->x, offset->y, nullptr);
        },
        kFrameTimeoutMs);
  }

  // Sets the output's scale while the program runs.
  void SetScale(double scale) {
    kwin_.SetScale(scale);
    scale_ = scale;
  }

  RunningProgram& Program() { return program_; }

 private:
  int Differences(int offsetX, int offsetY, std::string* first) const {
    const int w = static_cast<int>(std::lround(kPanelWidth * scale_));
    const int h = static_cast<int>(std::lround(kPanelHeight * scale_));
    return CountDifferences(last_.Crop(panel_.x, panel_.y, w, h), w, h, Picture(), offsetX, offsetY, first);
  }

  double scale_;
  KWinServer kwin_;
  RunningProgram program_;
  OutputShot last_;
  Spot panel_;
};

// The output's scales, the first when the program starts and each next one set while
// it runs.
struct KWinScales {
  const char* name;
  std::vector<double> scales;
};

void PrintTo(const KWinScales& scales, std::ostream* out) { *out << scales.name; }

class KWinScale : public ::testing::TestWithParam<KWinScales> {};

// At each whole output scale, from the start and after each change while the program
// runs, the panel shows the picture exactly over every one of its pixels, and a drag
// with either button moves it exactly with the pointer; each drag pair comes back to
// the picture's top-left, which the next change starts from.
TEST_P(KWinScale, ThePictureIsExactAndFollowsTheDrag) {
  const std::vector<double>& scales = GetParam().scales;
  KWinProgram pryn(scales.front());
  for (std::size_t i = 0; i < scales.size(); ++i) {
    if (i > 0) pryn.SetScale(scales[i]);
    SCOPED_TRACE("scale " + std::to_string(scales[i]));
    ASSERT_TRUE(pryn.WaitForPanel(i == 0 ? kStartTimeoutMs : 10000));
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back";
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinScale,
                         ::testing::Values(KWinScales{"One", {1}}, KWinScales{"Two", {2}},
                                           KWinScales{"OneTwoOne", {1, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
