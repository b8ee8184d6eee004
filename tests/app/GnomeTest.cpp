// The built program on GNOME Shell, end to end: a private gnome-shell on mutter's
// headless back end, on its default layout and on its experimental logical one; the
// monitor's scale changed through mutter's DisplayConfig as GNOME Settings changes it;
// a Clutter virtual pointer for real input; the shell's own screenshots in device
// pixels. One shell per layout serves every case of this program.
#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GnomeShell.h"
#include "OutputPicture.h"
#include "ProgramHarness.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kChangeTimeoutMs = 10000;
constexpr int kFrameTimeoutMs = 5000;

// The image panel at scale 1, logical pixels, and what the window's client area has
// besides (the notebook on the right, the status bar below), the panel at its top-left.
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;
constexpr int kClientWidth = kPanelWidth + 245;
constexpr int kClientHeight = kPanelHeight + 19;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

using Layout = GnomeShellServer::Layout;

// The shell of each layout, started by the first case that needs it and kept until the
// program ends.
GnomeShellServer& Shell(Layout layout) {
  static std::map<Layout, std::unique_ptr<GnomeShellServer>> shells;
  std::unique_ptr<GnomeShellServer>& shell = shells[layout];
  if (!shell) shell = std::make_unique<GnomeShellServer>(GnomeShellServer::Options{2560, 1600, 1, layout});
  return *shell;
}

// The client area as the window shows it, device pixels, with the panel's own pixels
// left out (they are compared with the picture): what the layout puts where.
struct ClientArea {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// How many pixels of the client area differ from a fresh start's at the same scale,
// the panel's left out (-1 when the sizes differ); `box`, where they are.
// Whether the pixels that differ, all within the box from (left, top) to (right,
// bottom), can be the memo's text caret alone at `scale`: a bar a device pixel or two
// wide and a line of text high, shown in one of the two pictures and not in the other
// as it blinks.
bool CaretOnly(int left, int top, int right, int bottom, double scale) {
  return right >= left && right - left + 1 <= std::max(2, static_cast<int>(std::ceil(2 * scale))) &&
         bottom - top + 1 <= static_cast<int>(std::ceil(20 * scale));
}

// How many pixels of `shown` differ from `fresh` (-1 when their sizes differ), not
// counting a caret that shows in one of them alone (CaretOnly) at `scale`; `box` says
// where the differing pixels are.
int LayoutDifferences(const ClientArea& shown, const ClientArea& fresh, double scale, std::string* box = nullptr) {
  if (shown.width != fresh.width || shown.height != fresh.height) return -1;
  int differences = 0;
  int left = shown.width, top = shown.height, right = -1, bottom = -1;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * shown.width + x;
      if (shown.pixels[i] == fresh.pixels[i]) continue;
      ++differences;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  if (box)
    *box = "from " + std::to_string(left) + ", " + std::to_string(top) + " to " + std::to_string(right) + ", " +
           std::to_string(bottom);
  return CaretOnly(left, top, right, bottom, scale) ? 0 : differences;
}

// One program on the shell at its present scale.
class GnomeProgram {
 public:
  explicit GnomeProgram(GnomeShellServer& shell)
      : shell_(shell), scale_(shell.Scale()), program_(PRYN_EXE, "", shell.ClientEnvironment()) {}

  // Waits until the picture's top-left shows with the whole panel pixel-exact, one
  // picture pixel per device pixel, at the panel's device size at this scale. When the
  // picture shows nowhere, the panel's pixels are counted where it was last found.
  ::testing::AssertionResult WaitForPanel(int timeoutMs) {
    std::string first;
    const int differences = WaitUntilExact([&] { return PanelDifferences(&first); }, timeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    const std::string png = "pryn-gnome-scale" + std::to_string(scale_) + ".png";
    if (differences < 0) return PanelNotShown(last_, panel_, scale_, first, program_, png);
    SavePng(last_.pixels, last_.width, last_.height, png);
    return ::testing::AssertionFailure() << "at scale " << scale_ << ", " << differences << " of the panel's "
                                         << PanelWidth() * PanelHeight() << " pixels differ from the picture"
                                         << (found_ ? "" : " where it showed before") << "; " << first;
  }

  // Drags with `button` (1 left, 2 middle, 3 right) from panel position (x, y) by
  // (dx, dy), logical pixels, with the shell's pointer; returns the pixels that then
  // differ from the picture at the offset the drag gives, (dx, dy) times the scale in
  // device pixels added to `offset` (0 = exact).
  int Drag(unsigned button, int x, int y, int dx, int dy, Spot* offset) {
    const double stage = shell_.StagePerDevicePixel();
    const double startX = (panel_.x + x * scale_) * stage, startY = (panel_.y + y * scale_) * stage;
    const double perLogical = scale_ * stage;
    shell_.PointerMoveTo(startX, startY);
    shell_.PointerButton(button, true);
    shell_.PointerMoveTo(startX + dx * perLogical / 2, startY + dy * perLogical / 2);
    shell_.PointerMoveTo(startX + dx * perLogical, startY + dy * perLogical);
    shell_.PointerButton(button, false);
    // Clear of the window, and of the shell's hot corner at the top-left.
    shell_.PointerMoveTo(last_.width * stage - 8, last_.height * stage - 8);
    offset->x += static_cast<int>(std::lround(dx * scale_));
    offset->y += static_cast<int>(std::lround(dy * scale_));
    const int differences = WaitUntilExact(
        [&] {
          last_ = shell_.Screenshot();
          return Differences(offset->x, offset->y, nullptr);
        },
        kFrameTimeoutMs);
    if (differences != 0) {
      const Spot now = FindPictureCorner(last_, Picture());
      std::printf("after the drag the picture's top-left shows at %d, %d (the panel was at %d, %d; offset %d, %d)\n",
                  now.x, now.y, panel_.x, panel_.y, offset->x, offset->y);
      SavePng(last_.pixels, last_.width, last_.height, "pryn-gnome-drag.png");
    }
    return differences;
  }

  // A drag with each button and back, every one exact.
  void DragWithEachButton() {
    Spot offset{0, 0};
    EXPECT_EQ(Drag(1, 100, 100, 32, -12, &offset), 0) << "left-button drag";
    EXPECT_EQ(Drag(3, 200, 200, -32, 12, &offset), 0) << "right-button drag back";
    EXPECT_EQ(Drag(2, 150, 120, 20, 16, &offset), 0) << "middle-button drag";
    EXPECT_EQ(Drag(1, 300, 250, -20, -16, &offset), 0) << "left-button drag back";
  }

  // Sets the monitor's scale while the program runs.
  void SetScale(double scale) {
    shell_.SetScale(scale);
    scale_ = scale;
  }

  // The client area around the panel last found, the panel's pixels left out, once two
  // screenshots in a row show the same (the bars and the notebook may be painted after
  // the panel's first frame).
  ClientArea Layout() {
    ClientArea area = ClientAreaShown();
    // Each screenshot is a round trip to the shell, which draws a frame for it: two
    // alike in a row mean the painting is over.
    for (int shots = 0; shots < 50; ++shots) {
      last_ = shell_.Screenshot();
      ClientArea again = ClientAreaShown();
      if (again.pixels == area.pixels) break;
      area = std::move(again);
    }
    return area;
  }

  // Waits until the client area around the panel shows what `fresh` does (the memo's
  // caret blinks); the pixels that differ last.
  int LayoutDifferencesFrom(const ClientArea& fresh) {
    std::string box;
    ClientArea shown;
    const int differences = WaitUntilExact(
        [&] {
          last_ = shell_.Screenshot();
          shown = ClientAreaShown();
          return LayoutDifferences(shown, fresh, scale_, &box);
        },
        3000, 100);
    if (differences != 0) {
      std::printf("the client area differs from a fresh start's %s\n", box.c_str());
      SavePng(shown.pixels, shown.width, shown.height, "pryn-gnome-layout.png");
      SavePng(fresh.pixels, fresh.width, fresh.height, "pryn-gnome-layout-fresh.png");
    }
    return differences;
  }

  RunningProgram& Program() { return program_; }

 private:
  // Takes a screenshot and finds the panel in it: the pixels that differ from the
  // picture at its top-left (where it was last found when it shows nowhere; -1 when it
  // never showed), `first` the first of them.
  int PanelDifferences(std::string* first) {
    last_ = shell_.Screenshot();
    const Spot corner = FindPictureCorner(last_, Picture());
    found_ = corner.x >= 0;
    if (found_) panel_ = corner;
    first->clear();
    return panel_.x >= 0 ? Differences(0, 0, first) : -1;
  }

  ClientArea ClientAreaShown() const {
    const int w = static_cast<int>(std::lround(kClientWidth * scale_));
    const int h = static_cast<int>(std::lround(kClientHeight * scale_));
    ClientArea area{w, h, last_.Crop(panel_.x, panel_.y, w, h)};
    for (int y = 0; y < PanelHeight(); ++y)
      for (int x = 0; x < PanelWidth(); ++x) area.pixels[static_cast<std::size_t>(y) * w + x] = 0;
    return area;
  }

  int PanelWidth() const { return static_cast<int>(std::lround(kPanelWidth * scale_)); }
  int PanelHeight() const { return static_cast<int>(std::lround(kPanelHeight * scale_)); }

  int Differences(int offsetX, int offsetY, std::string* first) const {
    const int w = PanelWidth(), h = PanelHeight();
    return CountDifferences(last_.Crop(panel_.x, panel_.y, w, h), w, h, Picture(), offsetX, offsetY, first);
  }

  GnomeShellServer& shell_;
  double scale_;
  RunningProgram program_;
  OutputShot last_;
  Spot panel_;
  bool found_ = false;
};

// The client area of a program started afresh at `scale`, each scale's taken once.
const ClientArea& FreshLayout(Layout layout, double scale) {
  static std::map<std::pair<Layout, double>, ClientArea> fresh;
  const auto key = std::make_pair(layout, scale);
  if (const auto known = fresh.find(key); known != fresh.end()) return known->second;
  GnomeShellServer& shell = Shell(layout);
  shell.SetScale(scale);
  GnomeProgram pryn(shell);
  EXPECT_TRUE(pryn.WaitForPanel(kStartTimeoutMs)) << "a fresh start at scale " << scale;
  return fresh[key] = pryn.Layout();
}

// A layout and the monitor's scales: the first when the program starts, each next one
// set while it runs.
struct GnomeCase {
  const char* name;
  Layout layout;
  std::vector<double> scales;
};

void PrintTo(const GnomeCase& c, std::ostream* out) { *out << c.name; }

class GnomeScale : public ::testing::TestWithParam<GnomeCase> {};

// Whether the bars, the notebook and the memo take a scale the monitor changes to while
// the program runs: Qt 6.4 keeps its window at the scale it was made with (the program
// keeps the window itself, so that the shell does not take it for a new one), and the
// shell magnifies or shrinks what Qt draws; from Qt 6.6 on, Qt follows the change.
bool QtFollowsTheChange(double scale, double startScale) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  static_cast<void>(scale);
  static_cast<void>(startScale);
  return true;
#else
  return scale == startScale;
#endif
}

// At each scale, from the start and after each change while the program runs, the
// panel shows the picture exactly over every one of its device pixels, one picture
// pixel on each; the rest of the client area is what a fresh start at that scale
// shows, where Qt draws it at that scale (QtFollowsTheChange); and a drag with each
// button moves the picture exactly with the pointer, each pair coming back to the
// picture's top-left.
TEST_P(GnomeScale, ThePictureIsExactTheLayoutFreshAndTheDragsFollow) {
  const GnomeCase& c = GetParam();
  GnomeShellServer& shell = Shell(c.layout);
  // The fresh starts to compare with, before the program under test starts.
  std::map<double, const ClientArea*> fresh;
  for (double scale : c.scales) fresh[scale] = &FreshLayout(c.layout, scale);
  if (HasFailure()) return;
  shell.SetScale(c.scales.front());
  GnomeProgram pryn(shell);
  for (std::size_t i = 0; i < c.scales.size(); ++i) {
    if (i > 0) pryn.SetScale(c.scales[i]);
    SCOPED_TRACE("scale " + std::to_string(c.scales[i]) + (i > 0 ? ", changed while the program runs" : ""));
    ASSERT_TRUE(pryn.WaitForPanel(i == 0 ? kStartTimeoutMs : kChangeTimeoutMs));
    if (QtFollowsTheChange(c.scales[i], c.scales.front())) {
      EXPECT_EQ(pryn.LayoutDifferencesFrom(*fresh[c.scales[i]]), 0)
          << "pixels of the client area that differ from a fresh start's";
    }
    pryn.DragWithEachButton();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Gnome, GnomeScale,
                         ::testing::Values(GnomeCase{"One", Layout::kPhysical, {1}},
                                           GnomeCase{"Two", Layout::kPhysical, {2}},
                                           GnomeCase{"OneTwoOne", Layout::kPhysical, {1, 2, 1}},
                                           GnomeCase{"TwoOne", Layout::kPhysical, {2, 1}},
                                           GnomeCase{"LogicalOneTwoOne", Layout::kLogical, {1, 2, 1}},
                                           GnomeCase{"LogicalTwoOne", Layout::kLogical, {2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
