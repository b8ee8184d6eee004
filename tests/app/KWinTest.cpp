// The built program on KWin, end to end: a private kwin_wayland on its virtual back
// end, KWin's fake input device for real pointer input, KWin's own screenshots of its
// output in device pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KWin.h"
#include "OutputPicture.h"
#include "ProgramHarness.h"
#include "TempFolder.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kFrameTimeoutMs = 5000;

// The image panel at scale 1, logical pixels, and what the window's client area has
// besides (the notebook on the right, the status bar below).
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;
constexpr int kBesidePanel = 245;
constexpr int kBelowPanel = 19;

// Where the resize tests put the window's client area, logical pixels: an odd place,
// a fraction of a device pixel at the fractional scales tried (at 1.5, 301.5 x 304.5),
// where KWin shows the window on the nearest whole device pixels.
constexpr int kLeft = 201;
constexpr int kTop = 203;

bool Whole(double scale) { return scale == std::floor(scale); }

// The output's size in device pixels. Where a run starts at a fractional scale, one
// that is whole logical pixels at 1.25, 1.5 and 1.75 (a multiple of 105): KWin's
// screenshot of an output of a fractional logical size (2400 x 1600 at 1.5 is
// 1600 x 1066.67) comes out a device pixel taller, every row of it resampled.
KWinServer::Options OutputAt(double scale, int outputs = 1) {
  return Whole(scale) ? KWinServer::Options{2400, 1600, scale, outputs}
                      : KWinServer::Options{2520, 1680, scale, outputs};
}

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

// One program on a private KWin whose outputs have the given scale; `prepare`, when
// given, changes KWin's outputs or pointer before the program starts.
class KWinProgram {
 public:
  // `environment` adds to what makes the program KWin's client ("NAME=value").
  explicit KWinProgram(double scale, int outputs = 1, const std::function<void(KWinServer&)>& prepare = {},
                       const std::vector<std::string>& environment = {})
      : scale_(scale),
        kwin_(OutputAt(scale, outputs)),
        program_(PRYN_EXE, "", With(Prepared(kwin_, prepare).ClientEnvironment(), environment)) {}

  // Waits until the picture's top-left shows with the whole panel pixel-exact, one
  // picture pixel per device pixel, at the panel's device size at this scale. After
  // Place, the window is put in its place again until it shows there: the window may
  // not be there yet, or be made anew after a change of scale.
  ::testing::AssertionResult WaitForPanel(int timeoutMs) {
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          if (placed_) kwin_.PlaceWindow("pryn", left_, top_, clientWidth_, clientHeight_);
          return PanelDifferences(&first);
        },
        timeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    return PanelNotShown(last_, panel_, scale_,
                         std::to_string(differences) + " of the panel's " +
                             std::to_string(PanelWidth() * PanelHeight()) + " pixels differ; " + first,
                         program_, "pryn-kwin-scale" + std::to_string(scale_) + ".png");
  }

  // Drags with `button` (1 left, 3 right) from panel position (x, y) by (dx, dy),
  // logical pixels, with KWin's pointer; returns the pixels that then differ from the
  // picture at the offset the drag gives, (dx, dy) times the scale in device pixels
  // added to `offset` (0 = exact).
  int Drag(int button, int x, int y, int dx, int dy, Spot* offset) {
    return DragAlong(button, x, y, {{dx / 2.0, dy / 2.0}, {static_cast<double>(dx), static_cast<double>(dy)}}, offset);
  }

  // The same, along `path`: where the pointer goes in turn, logical pixels from where
  // the button went down; the button comes up at the last of them. KWin's pointer
  // reaches the program in whole logical pixels; at a fractional scale they may be
  // fractions of a device pixel.
  int DragAlong(int button, double x, double y, const std::vector<std::pair<double, double>>& path, Spot* offset) {
    const double startX = originX_ + panel_.x / scale_ + x, startY = panel_.y / scale_ + y;
    kwin_.PointerMoveTo(startX, startY);
    kwin_.PointerButton(button, true);
    for (const auto& [dx, dy] : path) kwin_.PointerMoveTo(startX + dx, startY + dy);
    kwin_.PointerButton(button, false);
    kwin_.PointerMoveTo(0, 0);  // clear of the window
    // Each end of the drag is on the device pixel nearest to it, one halfway between
    // two on the right or lower one, on either side of the panel's edge alike: the
    // picture moves by the difference.
    const auto device = [this](double at) { return static_cast<int>(std::floor(at * scale_ + 0.5)); };
    const double dx = path.back().first, dy = path.back().second;
    offset->x += device(x + dx) - device(x);
    offset->y += device(y + dy) - device(y);
    const int differences = WaitUntilExact(
        [&] {
          last_ = kwin_.Screenshot(output_);
          return Differences(offset->x, offset->y, nullptr);
        },
        kFrameTimeoutMs);
    if (differences != 0) {
      // Where the picture went: a window that moved shows it elsewhere, one the drag
      // did not reach shows it where it was.
      const Spot now = FindPictureCorner(last_, Picture());
      std::printf("after the drag the picture's top-left shows at %d, %d (the panel was at %d, %d; offset %d, %d)\n",
                  now.x, now.y, panel_.x, panel_.y, offset->x, offset->y);
      SavePng(last_.pixels, last_.width, last_.height, "pryn-kwin-drag.png");
    }
    return differences;
  }

  // The pixels of the panel, where the last wait found it, that differ from the
  // picture at its top-left in a screenshot taken now.
  int PanelDifferencesNow() {
    last_ = kwin_.Screenshot(output_);
    return Differences(0, 0, nullptr);
  }

  // Takes a screenshot: whether anything of the program shows in it (any pixel not the
  // empty output's colour, that of its top-left corner), and if so, the panel's pixels
  // that differ from the picture at its top-left where the picture's corner shows
  // (-1: nowhere).
  int ShownPanelDifferences(bool* shows) {
    last_ = kwin_.Screenshot(output_);
    const std::uint32_t empty = last_.pixels.empty() ? 0 : last_.pixels.front();
    *shows = std::any_of(last_.pixels.begin(), last_.pixels.end(), [empty](std::uint32_t p) { return p != empty; });
    if (!*shows) return 0;
    panel_ = FindPictureCorner(last_, Picture());
    return panel_.x >= 0 ? Differences(0, 0, nullptr) : -1;
  }

  // Sets the output's scale while the program runs.
  void SetScale(double scale) {
    kwin_.SetScale(scale);
    scale_ = scale;
  }

  // Puts the window's client area at (left, top) with the given size in logical
  // pixels, from the next WaitForPanel on; the panel takes what the client area gains.
  void Place(int clientWidth, int clientHeight, int left = kLeft, int top = kTop) {
    placed_ = true;
    left_ = left;
    top_ = top;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    panelWidth_ = clientWidth - kBesidePanel;
    panelHeight_ = clientHeight - kBelowPanel;
  }

  // The client area's size as the program starts, logical pixels.
  static constexpr int kClientWidth = kPanelWidth + kBesidePanel;
  static constexpr int kClientHeight = kPanelHeight + kBelowPanel;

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
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          for (const Output& output : outputs) {
            ShowsOn(output);
            if (PanelDifferences(&first) == 0) return 0;
          }
          return -1;
        },
        timeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no output showed the panel exactly; on the last one: " << first;
  }

  KWinServer& KWin() { return kwin_; }
  RunningProgram& Program() { return program_; }

 private:
  static KWinServer& Prepared(KWinServer& kwin, const std::function<void(KWinServer&)>& prepare) {
    if (prepare) prepare(kwin);
    return kwin;
  }

  static std::vector<std::string> With(std::vector<std::string> environment, const std::vector<std::string>& more) {
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  // Takes a screenshot and finds the panel in it: the pixels that differ from the
  // picture at its top-left (-1: no picture), `first` the first of them.
  int PanelDifferences(std::string* first) {
    last_ = kwin_.Screenshot(output_);
    panel_ = FindPictureCorner(last_, Picture());
    first->clear();
    return panel_.x >= 0 ? Differences(0, 0, first) : -1;
  }

  // The panel's size in device pixels: its logical size times the scale, rounded as
  // the compositor rounds a surface's size (half away from zero).
  int PanelWidth() const { return static_cast<int>(std::lround(panelWidth_ * scale_)); }
  int PanelHeight() const { return static_cast<int>(std::lround(panelHeight_ * scale_)); }

  int Differences(int offsetX, int offsetY, std::string* first) const {
    const int w = PanelWidth(), h = PanelHeight();
    return CountDifferences(last_.Crop(panel_.x, panel_.y, w, h), w, h, Picture(), offsetX, offsetY, first);
  }

  double scale_;
  int output_ = -1;  // the one the window is on (-1: the whole workspace)
  double originX_ = 0;
  KWinServer kwin_;
  RunningProgram program_;
  OutputShot last_;
  Spot panel_;
  int panelWidth_ = kPanelWidth;  // logical pixels
  int panelHeight_ = kPanelHeight;
  bool placed_ = false;  // the window is kept at (left_, top_), this size:
  int left_ = kLeft;
  int top_ = kTop;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
};

// The output's scales, the first when the program starts and each next one set while
// it runs.
struct KWinScales {
  const char* name;
  std::vector<double> scales;
};

void PrintTo(const KWinScales& scales, std::ostream* out) { *out << scales.name; }

class KWinScale : public ::testing::TestWithParam<KWinScales> {};

// At each output scale, whole or fractional, from the start and after each change while
// the program runs, the panel shows the picture exactly over every one of its device
// pixels, one picture pixel on each, and a drag with either button moves it exactly
// with the pointer; each drag pair comes back to the picture's top-left, which the next
// change starts from. The drags are whole device pixels at every scale tried (a
// multiple of 4 logical pixels is, at quarter scales).
TEST_P(KWinScale, ThePictureIsExactAndFollowsTheDrag) {
  const std::vector<double>& scales = GetParam().scales;
  KWinProgram pryn(scales.front());
  for (std::size_t i = 0; i < scales.size(); ++i) {
    if (i > 0) pryn.SetScale(scales[i]);
    SCOPED_TRACE("scale " + std::to_string(scales[i]));
    ASSERT_TRUE(pryn.WaitForPanel(i == 0 ? kStartTimeoutMs : 10000));
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 32, -12, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -32, 12, &offset), 0) << "right-button drag back";
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinScale,
                         ::testing::Values(KWinScales{"One", {1}}, KWinScales{"Two", {2}},
                                           KWinScales{"OneTwoOne", {1, 2, 1}}, KWinScales{"OneAndAQuarter", {1.25}},
                                           KWinScales{"OneAndAHalf", {1.5}}, KWinScales{"OneAndThreeQuarters", {1.75}},
                                           KWinScales{"HalfOneHalf", {1.5, 1, 1.5}},
                                           KWinScales{"HalfQuarterThreeQuarters", {1.5, 1.25, 1.75}}),
                         [](const auto& info) { return std::string(info.param.name); });

class KWinHeldDevice : public ::testing::TestWithParam<KWinScales> {};

// At a fractional scale, the frames drawn before the graphics device takes over are
// already at the output's scale: held back, the device leaves the panel to them, and
// the screenshot shows every panel pixel exact, one picture pixel per device pixel, as
// does the frame after a drag with either button, and after each change of the scale
// while still held back. Released, the device takes over: every
// screenshot from then until the surface of the frames before it is gone shows the
// panel exact (no frame of another size, no gap between the two), as does the one after,
// and the panel still follows the drag.
TEST_P(KWinHeldDevice, TheFramesBeforeTheTakeOverAreExactToo) {
  // What the program says once the frames before the device's have no surface any more.
  const std::string kHandedOver = "the surface of the processor's frames is gone";
  const TTempFolder state("pryn-kwin-held");
  const std::string hold = state / "device-may-start";
  const std::vector<double>& scales = GetParam().scales;
  KWinProgram pryn(
      scales.front(), 1, {},
      {"PRYN_TEST_HOLD_DEVICE=" + hold, "QT_LOGGING_RULES=pryn.startup.debug=true;pryn.surface.debug=true"});
  const auto said = [&pryn](const std::string& text) {
    return pryn.Program().StandardError().find(text) != std::string::npos;
  };
  const auto tookOver = [&] { return said("tiles:"); };
  for (std::size_t i = 0; i < scales.size(); ++i) {
    if (i > 0) pryn.SetScale(scales[i]);
    SCOPED_TRACE("before the device takes over, at scale " + std::to_string(scales[i]));
    ASSERT_TRUE(pryn.WaitForPanel(i == 0 ? kStartTimeoutMs : 10000));
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 32, -12, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -32, 12, &offset), 0) << "right-button drag back";
    ASSERT_FALSE(tookOver()) << "the device took over while held back";
    if (HasFailure()) return;
  }
  std::ofstream(hold).put('\n');
  {
    SCOPED_TRACE("while the device takes over");
    int shots = 0;
    for (bool over = false; !over && !HasFailure() && shots < 1000; ++shots) {
      over = said(kHandedOver);
      EXPECT_EQ(pryn.PanelDifferencesNow(), 0) << "screenshot " << shots << (over ? ", after the hand-over" : "");
    }
    ASSERT_TRUE(pryn.Program().WaitForStandardError(kHandedOver, 20000)) << pryn.Program().StandardError();
    ASSERT_TRUE(tookOver()) << pryn.Program().StandardError();
    std::printf("%d screenshots during the take-over, all exact\n", shots);
    if (HasFailure()) return;
  }
  {
    SCOPED_TRACE("after the device took over");
    ASSERT_TRUE(pryn.WaitForPanel(kFrameTimeoutMs));
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 32, -12, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -32, 12, &offset), 0) << "right-button drag back";
  }
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinHeldDevice,
                         ::testing::Values(KWinScales{"OneAndAQuarter", {1.25}}, KWinScales{"OneAndAHalf", {1.5}},
                                           KWinScales{"OneAndThreeQuarters", {1.75}},
                                           KWinScales{"HalfQuarterThreeQuarters", {1.5, 1.25, 1.75}},
                                           KWinScales{"HalfOneHalf", {1.5, 1, 1.5}}),
                         [](const auto& info) { return std::string(info.param.name); });

class KWinFromTheStart : public ::testing::TestWithParam<double> {};

// At a fractional scale, screenshots one after another from the program's start until
// the frames before the device's have no surface any more, and one after: in every one
// that shows anything of the program, the panel shows the picture exactly, one picture
// pixel per device pixel, never shrunk or magnified.
TEST_P(KWinFromTheStart, NoFrameShowsThePictureAtAnotherSize) {
  const std::string kHandedOver = "the surface of the processor's frames is gone";
  KWinProgram pryn(GetParam(), 1, {}, {"QT_LOGGING_RULES=pryn.surface.debug=true"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  int shown = 0;
  bool over = false;
  while (!over && std::chrono::steady_clock::now() < deadline) {
    over = pryn.Program().StandardError().find(kHandedOver) != std::string::npos;
    bool shows = false;
    const int differences = pryn.ShownPanelDifferences(&shows);
    if (!shows) continue;
    ++shown;
    ASSERT_EQ(differences, 0) << "screenshot " << shown << " showing the program"
                              << (differences < 0 ? ": the picture's top-left shows nowhere at one to one" : "");
  }
  ASSERT_TRUE(over) << pryn.Program().StandardError();
  std::printf("%d screenshots showed the program, all exact\n", shown);
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinFromTheStart, ::testing::Values(1.25, 1.5, 1.75), [](const auto& info) {
  return info.param == 1.25  ? std::string("OneAndAQuarter")
         : info.param == 1.5 ? std::string("OneAndAHalf")
                             : std::string("OneAndThreeQuarters");
});

// A drag in the table of every scale's drags: the button, where it goes down (panel
// position, logical pixels) and where the pointer goes in turn, logical pixels from
// there; the button comes up at the last of them.
struct KWinStepDrag {
  const char* name;
  int button;
  int x, y;
  std::vector<std::pair<int, int>> path;
};

const KWinStepDrag kKWinStepDrags[] = {
    // Multiples of 4: whole device pixels at every scale tried.
    {"WholeSteps", 1, 100, 100, {{16, -8}, {32, -16}}},
    // Odd steps: fractions of a device pixel at the fractional scales.
    {"OddSteps", 2, 200, 200, {{9, 5}, {17, -13}}},
    // One logical pixel at a time from a position that is itself a fraction.
    {"OnePixelSteps", 3, 301, 303, {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {7, 3}}},
    // Out past the panel's top-left corner, left of and above the window, where the
    // positions are negative (at 1.5 the last is halfway between two device pixels),
    // and released there.
    {"PastTheEdge", 1, 8, 8, {{-5, -3}, {-13, -11}, {-17, -19}}},
};

// The nearest whole logical position inside the panel that falls halfway between two
// device pixels at `scale`; 0 where there is none (the whole scales).
int HalfwayPosition(double scale) {
  for (int at = 1; at <= 4; ++at)
    if (std::fmod(at * scale, 1.0) == 0.5) return at;
  return 0;
}

// A drag along one axis in whole logical pixels that moves the picture by `by` device
// pixels at `scale`: where it begins, at `from` or a little after, and how far it goes.
std::pair<int, int> WholeDragBy(double scale, int from, int by) {
  const auto device = [scale](int at) { return static_cast<int>(std::floor(at * scale + 0.5)); };
  const int about = static_cast<int>(std::lround(by / scale));
  for (int start = from; start < from + 4; ++start)
    for (int length = about - 2; length <= about + 2; ++length)
      if (device(start + length) - device(start) == by) return {start, length};
  return {from, about};
}

class KWinDragSteps : public ::testing::TestWithParam<double> {};

// At every output scale, whole or fractional, the pointer's position converts to
// device pixels by the same rule on every path input takes: held back, the device
// leaves the frames and the input to Qt's widgets (at fractional scales the frames
// drawn on the processor are on a surface of their own); released, the GPU surface
// takes both. A table of drags with whole, odd and one-pixel steps, each button, out
// past the panel's edge, and at the fractional scales one from halfway between two
// device pixels inside the panel to the same place mirrored outside it: after each,
// every device pixel of the panel shows the picture where the drag's two ends, each on
// its nearest device pixel, put it, so that the picture moves as far as the pointer
// wherever the drag crosses the edge. The table runs held back, then once the device
// has taken over. Fractional scales are KWin's alone among the compositors tested:
// sway 1.7 and weston offer no fractional-scale protocol (a fractional output there
// shows a window of Qt's next whole scale scaled down).
TEST_P(KWinDragSteps, EveryDragMovesThePictureExactlyBeforeAndAfterTheTakeOver) {
  const double scale = GetParam();
  const TTempFolder state("pryn-kwin-steps");
  const std::string hold = state / "device-may-start";
  KWinProgram pryn(scale, 1, {}, {"PRYN_TEST_HOLD_DEVICE=" + hold, "QT_LOGGING_RULES=pryn.startup.debug=true"});
  const auto tookOver = [&pryn] { return pryn.Program().StandardError().find("tiles:") != std::string::npos; };
  // The panel's surface at a logical position that is a whole device pixel at every
  // scale tried: positions on it are then the pointer's less a whole number.
  pryn.Place(KWinProgram::kClientWidth, KWinProgram::kClientHeight, 200, 204);
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  const int half = HalfwayPosition(scale);
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "before the device takes over" : "after the device took over");
    if (!held) {
      std::ofstream(hold).put('\n');
      ASSERT_TRUE(pryn.Program().WaitForStandardError("tiles:", 20000)) << pryn.Program().StandardError();
      ASSERT_TRUE(pryn.WaitForPanel(kFrameTimeoutMs));
    }
    Spot offset{0, 0};
    for (const KWinStepDrag& drag : kKWinStepDrags) {
      SCOPED_TRACE(drag.name);
      std::vector<std::pair<double, double>> path(drag.path.begin(), drag.path.end());
      EXPECT_EQ(pryn.DragAlong(drag.button, drag.x, drag.y, path, &offset), 0);
      if (HasFailure()) return;
    }
    if (half > 0) {
      EXPECT_EQ(pryn.DragAlong(3, half, half, {{-2.0 * half, -2.0 * half}}, &offset), 0) << "across the edge, halfway";
      if (HasFailure()) return;
    }
    // Back to the picture's top-left, where the next run of the table starts.
    const auto [fromX, byX] = WholeDragBy(scale, 400, -offset.x);
    const auto [fromY, byY] = WholeDragBy(scale, 300, -offset.y);
    EXPECT_EQ(pryn.DragAlong(1, fromX, fromY, {{byX, byY}}, &offset), 0) << "back";
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    EXPECT_EQ(tookOver(), !held) << pryn.Program().StandardError();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinDragSteps, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0), [](const auto& info) {
  return info.param == 1.0    ? std::string("One")
         : info.param == 1.25 ? std::string("OneAndAQuarter")
         : info.param == 1.5  ? std::string("OneAndAHalf")
         : info.param == 1.75 ? std::string("OneAndThreeQuarters")
                              : std::string("Two");
});

class KWinDragOutside : public ::testing::TestWithParam<double> {};

// A drag goes on wherever the pointer goes until the button comes up: over the
// notebook beside the panel (on Wayland another surface of the same window, which KWin
// hands the pointer to under the held button), above the window, left of it, and back
// onto the panel, with either button.
TEST_P(KWinDragOutside, GoesOnOverTheRestOfTheWindowAndBeyondIt) {
  KWinProgram pryn(GetParam());
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  Spot offset{0, 0};
  EXPECT_EQ(pryn.DragAlong(1, 600, 300, {{150, 0}, {150, -360}, {40, -20}}, &offset), 0) << "left button";
  EXPECT_EQ(pryn.DragAlong(3, 640, 280, {{120, 20}, {-700, 20}, {-20, 32}}, &offset), 0) << "right button";
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinDragOutside, ::testing::Values(1.0, 2.0, 1.5), [](const auto& info) {
  return info.param == 1.0 ? std::string("One") : info.param == 2.0 ? std::string("Two") : std::string("OneAndAHalf");
});

// A scale and the client-area sizes the window gets in turn, logical pixels.
struct KWinResize {
  const char* name;
  double scale;
  std::vector<std::pair<int, int>> sizes;
  bool held = false;  // the device held back throughout, then let take over
};

void PrintTo(const KWinResize& resize, std::ostream* out) { *out << resize.name; }

class KWinResizeAt : public ::testing::TestWithParam<KWinResize> {};

// At a fractional scale, the window put at an odd place and made wider and taller, then
// narrower and lower, to odd sizes whose device sizes are fractions rounded (the
// panel's buffer then has its own rounding to follow): after each, every device pixel
// of the panel is still the picture's, and a drag still follows the pointer exactly.
// Held, the frames drawn before the device takes over do the same, and once it has
// taken over at the last size, the panel is still exact.
TEST_P(KWinResizeAt, ThePictureStaysExact) {
  const KWinResize& resize = GetParam();
  const TTempFolder state("pryn-kwin-resize");
  const std::string hold = state / "device-may-start";
  std::vector<std::string> environment;
  if (resize.held) environment = {"PRYN_TEST_HOLD_DEVICE=" + hold, "QT_LOGGING_RULES=pryn.startup.debug=true"};
  KWinProgram pryn(resize.scale, 1, {}, environment);
  pryn.Place(KWinProgram::kClientWidth, KWinProgram::kClientHeight);
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  for (const auto& [width, height] : resize.sizes) {
    SCOPED_TRACE("client area " + std::to_string(width) + " x " + std::to_string(height));
    pryn.Place(width, height);
    ASSERT_TRUE(pryn.WaitForPanel(10000));
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 120, 80, -40, 28, &offset), 0) << "drag";
    EXPECT_EQ(pryn.Drag(1, 80, 108, 40, -28, &offset), 0) << "drag back";
    if (HasFailure()) return;
  }
  if (!resize.held) return;
  ASSERT_EQ(pryn.Program().StandardError().find("tiles:"), std::string::npos) << "the device took over while held";
  std::ofstream(hold).put('\n');
  ASSERT_TRUE(pryn.Program().WaitForStandardError("tiles:", 20000)) << pryn.Program().StandardError();
  SCOPED_TRACE("after the device took over");
  ASSERT_TRUE(pryn.WaitForPanel(kFrameTimeoutMs));
  Spot offset{0, 0};
  EXPECT_EQ(pryn.Drag(1, 120, 80, -40, 28, &offset), 0) << "drag";
}

INSTANTIATE_TEST_SUITE_P(KWin, KWinResizeAt,
                         ::testing::Values(KWinResize{"OneAndAHalf", 1.5, {{1101, 633}, {801, 477}}},
                                           KWinResize{"OneAndThreeQuarters", 1.75, {{1003, 611}, {777, 501}}},
                                           KWinResize{"OneAndAHalfHeld", 1.5, {{1101, 633}, {801, 477}}, true},
                                           KWinResize{
                                               "OneAndThreeQuartersHeld", 1.75, {{1003, 611}, {777, 501}}, true}),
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
