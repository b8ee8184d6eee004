// The built program on KWin, end to end: a private kwin_wayland on its virtual back
// end, KWin's fake input device for real pointer input, KWin's own screenshots of its
// output in device pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KWin.h"
#include "ProgramHarness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStartTimeoutMs = 30000;
constexpr int kFrameTimeoutMs = 5000;

// The image panel at scale 1, logical pixels.
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

struct Spot {
  int x = -1;
  int y = -1;
};

// Where picture pixel (0, 0) shows in the shot: the only place its top-left 16 x 16
// pixels appear, as no two parts of the picture look alike. (-1, -1) when nowhere.
Spot FindPictureCorner(const OutputShot& shot) {
  constexpr int kBlock = 16;
  const ReferencePicture& picture = Picture();
  for (int y = 0; y + kBlock <= shot.height; ++y)
    for (int x = 0; x + kBlock <= shot.width; ++x) {
      if (shot.At(x, y) != picture.At(0, 0)) continue;
      bool same = true;
      for (int by = 0; by < kBlock && same; ++by)
        for (int bx = 0; bx < kBlock && same; ++bx) same = shot.At(x + bx, y + by) == picture.At(bx, by);
      if (same) return {x, y};
    }
  return {};
}

// One program on a private KWin whose outputs have the given scale; `prepare`, when
// given, changes KWin's outputs or pointer before the program starts.
class KWinProgram {
 public:
  explicit KWinProgram(double scale, int outputs = 1, const std::function<void(KWinServer&)>& prepare = {})
      : scale_(scale),
        kwin_(KWinServer::Options{2400, 1600, scale, outputs}),
        program_(PRYN_EXE, "", Prepared(kwin_, prepare).ClientEnvironment()) {}

  // Waits until the picture's top-left shows with the whole panel pixel-exact, one
  // picture pixel per device pixel, at the panel's device size at this scale.
  ::testing::AssertionResult WaitForPanel(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string first;
    do {
      if (ShowsPanel(&first)) return ::testing::AssertionSuccess();
      SleepMs(100);
    } while (Clock::now() < deadline);
    SavePng(last_.pixels, last_.width, last_.height, "pryn-kwin-scale" + std::to_string(scale_) + ".png");
    if (panel_.x < 0)
      return ::testing::AssertionFailure() << "the picture's top-left never showed at scale " << scale_
                                           << "; the program said: " << program_.StandardError();
    return ::testing::AssertionFailure() << "at scale " << scale_ << ": " << first;
  }

  // Drags with `button` (1 left, 3 right) from panel position (x, y) by (dx, dy),
  // logical pixels, with KWin's pointer; returns the pixels that then differ from the
  // picture at the offset the drag gives, (dx, dy) times the scale in device pixels
  // added to `offset` (0 = exact).
  int Drag(int button, int x, int y, int dx, int dy, Spot* offset) {
    const double startX = originX_ + panel_.x / scale_ + x, startY = panel_.y / scale_ + y;
    kwin_.PointerMoveTo(startX, startY);
    kwin_.PointerButton(button, true);
    kwin_.PointerMoveTo(startX + dx / 2.0, startY + dy / 2.0);
    kwin_.PointerMoveTo(startX + dx, startY + dy);
    kwin_.PointerButton(button, false);
    kwin_.PointerMoveTo(0, 0);  // clear of the window
    offset->x += static_cast<int>(std::lround(dx * scale_));
    offset->y += static_cast<int>(std::lround(dy * scale_));
    const auto deadline = Clock::now() + std::chrono::milliseconds(kFrameTimeoutMs);
    int differences = 0;
    do {
      last_ = kwin_.Screenshot(output_);
      differences = Differences(offset->x, offset->y, nullptr);
      if (differences == 0) break;
      SleepMs(50);
    } while (Clock::now() < deadline);
    return differences;
  }

  // Sets the output's scale while the program runs.
  void SetScale(double scale) {
    kwin_.SetScale(scale);
    scale_ = scale;
  }

  // An output: its index (-1: the whole workspace), its scale, and its left edge in
  // KWin's logical space.
  struct Output {
    int index;
    double scale;
    double originX;
  };

  // The window is now on `output`: the screenshots are that output's.
  void ShowsOn(const Output& output) {
    output_ = output.index;
    scale_ = output.scale;
    originX_ = output.originX;
  }

  // The same as WaitForPanel, on whichever of `outputs` shows the panel first, which
  // is then taken as the window's.
  ::testing::AssertionResult WaitForPanelOnAnyOf(const std::vector<Output>& outputs, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string first;
    do {
      for (const Output& output : outputs) {
        ShowsOn(output);
        if (ShowsPanel(&first)) return ::testing::AssertionSuccess();
      }
      SleepMs(100);
    } while (Clock::now() < deadline);
    return ::testing::AssertionFailure() << "no output showed the panel exactly; the last one: " << first;
  }

  KWinServer& KWin() { return kwin_; }
  RunningProgram& Program() { return program_; }

 private:
  // Takes a screenshot and finds the panel in it; whether it shows the picture exactly
  // at its top-left, `first` saying why not.
  bool ShowsPanel(std::string* first) {
    last_ = kwin_.Screenshot(output_);
    panel_ = FindPictureCorner(last_);
    first->clear();
    return panel_.x >= 0 && Differences(0, 0, first) == 0;
  }

  static KWinServer& Prepared(KWinServer& kwin, const std::function<void(KWinServer&)>& prepare) {
    if (prepare) prepare(kwin);
    return kwin;
  }

  int Differences(int offsetX, int offsetY, std::string* first) const {
    const int w = static_cast<int>(std::lround(kPanelWidth * scale_));
    const int h = static_cast<int>(std::lround(kPanelHeight * scale_));
    return CountDifferences(last_.Crop(panel_.x, panel_.y, w, h), w, h, Picture(), offsetX, offsetY, first);
  }

  double scale_;
  int output_ = -1;
  double originX_ = 0;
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

// A screen unplugged while the program runs, and plugged in again: two outputs side by
// side, the first at scale 1, the second at scale 2, the program's window on the
// second. Unplugged, KWin moves the window to the first, where it is laid out for scale
// 1 with the picture exact and drags converting at that ratio; plugged in again, the
// second output comes back at scale 2, and the window, wherever KWin puts it (the
// program makes its native window anew when Qt leaves it at a scale its screen does
// not have), is exact at its output's scale.
TEST(KWinOutputUnplugged, TheWindowLandsOnTheRemainingOutputAtItsScaleAndStaysExact) {
  constexpr double kSecondLeft = 2400;  // logical: the first output's width at scale 1
  KWinProgram pryn(1, 2, [&](KWinServer& kwin) {
    kwin.SetScale(2, 1);
    kwin.PointerMoveTo(kSecondLeft + 300, 300);  // KWin opens a window where the pointer is
  });
  pryn.ShowsOn({1, 2, kSecondLeft});
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  const auto dragBothWays = [&pryn] {
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back";
  };
  dragBothWays();

  pryn.KWin().SetEnabled(1, false);
  {
    SCOPED_TRACE("the second output unplugged");
    pryn.ShowsOn({0, 1, 0});
    ASSERT_TRUE(pryn.WaitForPanel(10000));
    dragBothWays();
    if (HasFailure()) return;
  }

  pryn.KWin().SetEnabled(1, true);
  {
    SCOPED_TRACE("the second output plugged in again");
    ASSERT_TRUE(pryn.WaitForPanelOnAnyOf({{0, 1, 0}, {1, 2, kSecondLeft}}, 10000));
    dragBothWays();
  }
}

}  // namespace
