// The built program on Wayland, end to end: started as a client of a private weston,
// checked by reading back the compositor's own screenshots of its output.
//
// Two kinds of compositor: the headless one shows the first frame and the layout; one
// nested in a private X server turns that server's pointer (driven by XTest) into the
// compositor's pointer, so the program gets real Wayland pointer events for drags, a
// resize and a click on its close button. weston places new windows itself, so the
// tests find the picture's top-left corner in the screenshot.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "OutputPicture.h"
#include "ProgramHarness.h"
#include "Screen.h"
#include "StepDrags.h"
#include "Sway.h"
#include "TempFolder.h"
#include "Weston.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStartTimeoutMs = 30000;
constexpr int kFrameTimeoutMs = 5000;

// The main window's client area and the image panel at scale 1, logical pixels.
constexpr int kClientWidth = 912;
constexpr int kPanelWidth = 667;
constexpr int kPanelHeight = 552;
// The memo's area relative to the panel's top-left, and how many of its pixels a few
// typed letters change at least (the blinking caret changes far fewer); at scale 1.
constexpr int kMemoLeft = 671;
constexpr int kMemoTop = 24;
constexpr int kMemoWidth = 237;
constexpr int kMemoHeight = 524;
constexpr int kTypedPixels = 60;
// How many pixels the memo's blinking caret changes at most, at any scale.
constexpr int kCaretPixels = 200;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

// The pixels of the w x h area at `at` in the shot that differ from the picture there,
// each picture pixel magnified to `m` x `m` pixels. Without `shown`, a pixel of the
// area outside the shot (a window placed partly off the output) differs; with it, only
// the pixels the shot holds are compared, and `shown` says how many they were.
int CountMagnifiedDifferences(const OutputShot& shot, Spot at, int w, int h, int m, int* shown = nullptr) {
  int differences = 0;
  if (shown) *shown = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = at.x + x;
      const int sy = at.y + y;
      const bool inside = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height;
      if (!inside && shown) continue;
      if (shown) ++*shown;
      differences += !inside || shot.At(sx, sy) != Picture().At(x / m, y / m);
    }
  return differences;
}

// Whether a pixel is of the window's light face (its frame, title bar and status bar)
// rather than the desktop behind it or a dark glyph.
bool Light(std::uint32_t c) { return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200; }

// The first of `run` pixels in a row that are not light, walking from `from` by `step`
// (a pixel at a time in x or y) while `at` says what lies there; -1 when none.
int FirstDarkRun(const std::function<std::uint32_t(int)>& at, int from, int to, int step, int run) {
  for (int i = from; step > 0 ? i + (run - 1) * step < to : i + (run - 1) * step > to; i += step) {
    bool dark = true;
    for (int k = 0; k < run && dark; ++k) dark = !Light(at(i + k * step));
    if (dark) return i;
  }
  return -1;
}

// The window's frame as the screenshot shows it around the panel whose top-left is at
// `panel`: its right and bottom outer edges (the last pixels of the window's light face
// along the title bar's lowest rows, and down the frame's left border), in output
// device pixels; -1 where not found. The title bar and the left border keep their
// place under the panel's top-left whatever the window's size. (Down the left border,
// not the right one: a pointer resizing the window from its bottom-right corner hides
// that corner under its cursor, Qt 6.8's at scale 2 also the desktop below it.)
Spot FrameEdge(const OutputShot& shot, Spot panel, int scale) {
  if (panel.x < 0 || panel.y < 4 * scale) return {};
  // Runs of a few dark pixels: a glyph's strokes are thinner.
  const int run = 6 * scale;
  const int titleRow = panel.y - 4 * scale;
  const int right = FirstDarkRun([&](int x) { return shot.At(x, titleRow); }, panel.x + 10 * scale, shot.width, 1, run);
  if (right < 0) return {};
  const int bottom = FirstDarkRun([&](int y) { return shot.At(panel.x - 1 - scale, y); }, panel.y, shot.height, 1, run);
  return {right - 1, bottom < 0 ? -1 : bottom - 1};
}

// The centre of the title bar's close button, the rightmost glyph above the panel in
// the window's title bar; (-1, -1) when the screenshot shows none.
Spot CloseButton(const OutputShot& shot, Spot panel, Spot edge, int scale) {
  if (panel.x < 0 || edge.x < 0) return {};
  // The title bar: from the panel's top up to where the window's light face ends, along
  // the frame's right border.
  const int top = FirstDarkRun([&](int y) { return shot.At(edge.x - scale, y); }, panel.y - 1, -1, -1, 3 * scale);
  const int titleTop = top < 0 ? 0 : top + 1;
  // The glyphs are dark on an active window's title bar and grey (190) on an inactive
  // one's, whose face is 239: weston 14 at times leaves a new window inactive.
  const auto glyph = [&](int x, int y) {
    const std::uint32_t c = shot.At(x, y);
    return ((c >> 16) & 0xFF) < 215 && ((c >> 8) & 0xFF) < 215 && (c & 0xFF) < 215;
  };
  int right = -1;
  for (int y = titleTop; y < panel.y; ++y)
    for (int x = edge.x - 2 * scale; x > edge.x - 80 * scale; --x)
      if (glyph(x, y)) right = std::max(right, x);
  if (right < 0) return {};
  // The glyph's pixels within its own width of its right end; the next button lies
  // further left than that.
  int left = right, upper = panel.y, lower = titleTop;
  for (int y = titleTop; y < panel.y; ++y)
    for (int x = right - 12 * scale; x <= right; ++x)
      if (glyph(x, y)) {
        left = std::min(left, x);
        upper = std::min(upper, y);
        lower = std::max(lower, y);
      }
  return {(left + right) / 2, (upper + lower) / 2};
}

// Lines of standard error that report a fault (an error, a critical or fatal message,
// something that failed); other lines (warnings of Mesa, Qt or fontconfig) are not.
std::string FaultLines(const std::string& said) {
  std::string faults;
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(start, end - start);
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"error", "critical", "fatal", "failed"})
      if (lower.find(word) != std::string::npos) {
        faults += line + "\n";
        break;
      }
    start = end + 1;
  }
  return faults;
}

// One program on a private weston; `scale` is the compositor's output scale.
class WaylandProgram {
 public:
  // `environment` adds to what makes the program weston's client ("NAME=value").
  WaylandProgram(int scale, const std::string& xDisplay, const std::vector<std::string>& environment = {})
      : scale_(scale),
        weston_(WestonServer::Options{1280, 800, scale, xDisplay, {}}),
        program_(PRYN_EXE, xDisplay, With(weston_.ClientEnvironment(), environment)) {}

  // Waits for the first frame: the picture's top-left at the panel's top-left and
  // the whole panel pixel-exact. False (with the reason added) when it never shows.
  ::testing::AssertionResult WaitForFirstFrame() {
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          last_ = weston_.Screenshot();
          panel_ = FindPictureCorner(last_, Picture());
          return panel_.x < 0 ? -1 : Differences(0, 0, PanelWidth(), PanelHeight(), &first);
        },
        kStartTimeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    if (panel_.x < 0)
      return ::testing::AssertionFailure()
             << "the picture never showed; the program said: " << program_.StandardError();
    return ::testing::AssertionFailure() << "first frame " << first;
  }

  // Waits until the panel's top-left w x h device pixels show the picture at the
  // offset (device pixels) on white, at most `timeoutMs`; the differing pixels last
  // seen (0 = shown).
  int WaitForPicture(int offsetX, int offsetY, int w, int h, std::string* first, int timeoutMs = kFrameTimeoutMs) {
    return WaitUntilExact(
        [&] {
          last_ = weston_.Screenshot();
          return Differences(offsetX, offsetY, w, h, first);
        },
        timeoutMs);
  }

  // The panel's size at this scale, device pixels.
  int PanelWidth() const { return kPanelWidth * scale_; }
  int PanelHeight() const { return kPanelHeight * scale_; }
  int Scale() const { return scale_; }
  Spot Panel() const { return panel_; }
  const OutputShot& LastShot() const { return last_; }
  RunningProgram& Program() { return program_; }
  const WestonServer& Weston() const { return weston_; }

 private:
  static std::vector<std::string> With(std::vector<std::string> environment, const std::vector<std::string>& more) {
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  int Differences(int offsetX, int offsetY, int w, int h, std::string* first) const {
    return CountDifferences(last_.Crop(panel_.x, panel_.y, w, h), w, h, Picture(), offsetX, offsetY, first);
  }

  int scale_;
  WestonServer weston_;
  RunningProgram program_;
  OutputShot last_;
  Spot panel_;
};

// Headless weston at output scale 1 and 2: the first frame is pixel-exact, one
// picture pixel per device pixel, and the window has its notebook and status bar.
class WaylandFirstFrame : public ::testing::TestWithParam<int> {};

// The window's layout around the panel whose top-left is at `p` in the shot, at scale
// `s`: the picture stops at the panel's edges (neither the notebook to its right nor
// the status bar below shows it), the status bar is a light band across the client
// area's width, and the notebook shows its tab and the memo's text.
void ExpectLayout(const OutputShot& shot, Spot p, int s) {
  const auto at = [&](int x, int y) { return shot.At(p.x + x, p.y + y); };
  const int panelWidth = kPanelWidth * s, panelHeight = kPanelHeight * s;
  int notebookMatches = 0, statusMatches = 0;
  for (int y = 0; y < panelHeight; ++y) notebookMatches += at(panelWidth, y) == Picture().At(panelWidth, y);
  for (int x = 0; x < panelWidth; ++x)
    statusMatches += at(x, panelHeight + 8 * s) == Picture().At(x, panelHeight + 8 * s);
  EXPECT_LT(notebookMatches, 50 * s);
  EXPECT_LT(statusMatches, 50 * s);
  int light = 0;
  for (int x = 0; x < kClientWidth * s; ++x) light += (at(x, panelHeight + 10 * s) & 0xFF) > 200;
  EXPECT_GT(light, kClientWidth * s * 9 / 10) << "status bar";
  const auto darkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0 * s; y < y1 * s; ++y)
      for (int x = x0 * s; x < x1 * s; ++x) {
        const std::uint32_t c = at(x, y);
        n += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
      }
    return n;
  };
  EXPECT_GT(darkIn(667, 0, 912, 24), 10) << "tab caption";
  EXPECT_GT(darkIn(671, 24, 908, 80), 30) << "memo lines";
}

TEST_P(WaylandFirstFrame, ShowsThePictureExactlyBesideTheNotebookAboveTheStatusBar) {
  const int s = GetParam();
  WaylandProgram pryn(s, "");
  ASSERT_TRUE(pryn.WaitForFirstFrame());
  ExpectLayout(pryn.LastShot(), pryn.Panel(), s);
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

INSTANTIATE_TEST_SUITE_P(Weston, WaylandFirstFrame, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// The desktop finds a Wayland window's menu entry and icon by the application id the
// program gives its window, which must be the installed entry's name.
TEST(WaylandWindow, CarriesTheDesktopEntrysNameAsItsApplicationId) {
  WestonServer weston(WestonServer::Options{});
  std::vector<std::string> environment = weston.ClientEnvironment();
  environment.push_back("WAYLAND_DEBUG=client");  // the client's requests, on standard error
  RunningProgram program(PRYN_EXE, "", environment);
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  std::string said;
  std::size_t line = std::string::npos;
  while (Clock::now() < deadline &&
         ((line = said.find(".set_app_id(")) == std::string::npos || said.find('\n', line) == std::string::npos)) {
    SleepMs(100);
    said = program.StandardError();
  }
  ASSERT_NE(line, std::string::npos) << "the window was given no application id";
  EXPECT_EQ(said.substr(line, said.find('\n', line) - line), ".set_app_id(\"pryn\")");
  EXPECT_TRUE(std::filesystem::exists(PRYN_DESKTOP_ENTRY_FOLDER "/pryn.desktop"));
}

// weston nested in a private X server at output scale 1 and 2: the X server's pointer
// is the compositor's pointer, so XTest gives the program real Wayland input.
class WaylandInput : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const int s = GetParam();
    // The X screen is larger than weston's output window, and the pointer starts off
    // that window: weston turns the X server's pointer motions into relative moves
    // from where the pointer entered its window, so it must see the pointer enter.
    server_ = std::make_unique<XvfbServer>(1280 * s + 64, 800 * s + 64);
    input_ = std::make_unique<XInput>(server_->Display().c_str());
    input_->MoveTo(1280 * s + 32, 800 * s + 32);
    pryn_ = std::make_unique<WaylandProgram>(s, server_->Display());
    ASSERT_TRUE(pryn_->WaitForFirstFrame());
    Park();
  }

  // The pointer to the output's bottom-right pixel, where weston places no window, so
  // that the cursor is drawn nowhere near the panel in the screenshots.
  void Park() { input_->MoveTo(1280 * GetParam() - 1, 800 * GetParam() - 1); }

  // Pointer at panel position (x, y), device pixels.
  void MoveTo(int x, int y) { input_->MoveTo(pryn_->Panel().x + x, pryn_->Panel().y + y); }

  // Presses `button` (1 left, 3 right) with the pointer at panel position (x, y).
  void PressAt(int x, int y, unsigned button) {
    MoveTo(x, y);
    input_->Press(button);
  }

  void Drag(unsigned button, int fromX, int fromY, int toX, int toY) {
    PressAt(fromX, fromY, button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    input_->Release(button);
    Park();
  }

  // The window's frame edges as the output shows them now.
  Spot Edge() {
    const OutputShot shot = pryn_->Weston().Screenshot();
    return FrameEdge(shot, pryn_->Panel(), GetParam());
  }

  // Drags the window's bottom-right frame corner, found in the screenshot, by (dx, dy)
  // device pixels with the left button. Qt's own frame takes the press and asks weston
  // for an interactive resize, which follows the pointer from where it was when the
  // request arrived: the pointer goes to and fro by a pixel, inwards, until the frame
  // follows, and only then makes the move; the window may so end up to a pixel larger.
  // The button goes up once the frame has stopped changing.
  ::testing::AssertionResult ResizeBy(int dx, int dy) {
    const int s = GetParam();
    const Spot start = Edge();
    if (start.x < 0 || start.y < 0) return ::testing::AssertionFailure() << "no frame edge in the screenshot";
    // One pixel inside the frame's outer edge: its border, where a resize begins.
    const Spot press{start.x - 1, start.y - 1};
    input_->MoveTo(press.x, press.y);
    input_->Press(1);
    bool following = false;
    for (int i = 0; i < 250 && !following; ++i) {
      input_->MoveTo(press.x - (i % 2 ? 0 : s), press.y - (i % 2 ? 0 : s));
      SleepMs(20);
      const Spot now = Edge();
      following = now.x >= 0 && now.y >= 0 && (now.x != start.x || now.y != start.y);
    }
    input_->MoveTo(press.x + dx / 2, press.y + dy / 2);
    input_->MoveTo(press.x + dx, press.y + dy);
    // Some screenshots catch the window between two sizes: the frame has stopped once
    // three in a row agree.
    Spot end{-1, -1};
    for (int i = 0, agreeing = 0; following && i < 250 && agreeing < 3; ++i) {
      SleepMs(20);
      const Spot now = Edge();
      agreeing = now.x == end.x && now.y == end.y ? agreeing + 1 : 0;
      end = now;
    }
    input_->Release(1);
    Park();
    if (!following) return ::testing::AssertionFailure() << "the frame never followed the pointer";
    return ::testing::AssertionSuccess();
  }

  void ExpectPicture(int offsetX, int offsetY, int w = 0, int h = 0) {
    std::string first;
    const int differences =
        pryn_->WaitForPicture(offsetX, offsetY, w ? w : pryn_->PanelWidth(), h ? h : pryn_->PanelHeight(), &first);
    EXPECT_EQ(differences, 0) << "picture at offset (" << offsetX << "," << offsetY << "): " << first;
    if (differences != 0) SaveLastShot();
  }

  // Types `text` and returns how many pixels of the memo's area it changed, once they
  // stop changing (the caret alone blinks a few).
  int TypeIntoMemo(const char* text) {
    const int s = GetParam();
    const auto memo = [&] {
      return pryn_->Weston().Screenshot().Crop(pryn_->Panel().x + kMemoLeft * s, pryn_->Panel().y + kMemoTop * s,
                                               kMemoWidth * s, kMemoHeight * s);
    };
    const auto before = memo();
    input_->Type(text);
    int changed = 0;
    for (int i = 0; i < 40 && changed <= kTypedPixels * s * s; ++i) {
      SleepMs(50);
      const auto after = memo();
      changed = 0;
      for (std::size_t p = 0; p < after.size(); ++p) changed += after[p] != before[p];
    }
    return changed;
  }

  // Keeps the output as last seen, for a look at what went wrong.
  void SaveLastShot() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("pryn-wayland-") + test->name() + ".png";
    std::replace(name.begin(), name.end(), '/', '-');
    const OutputShot& shot = pryn_->LastShot();
    SavePng(shot.pixels, shot.width, shot.height, name);
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XInput> input_;
  std::unique_ptr<WaylandProgram> pryn_;
};

TEST_P(WaylandInput, DraggingMovesThePictureExactlyAndTheLeftButtonDragGoesOnOutside) {
  const int s = GetParam();
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10);
  Drag(3, 200, 200, 157, 231);  // the right button drags too
  ExpectPicture(-13, 21);

  // With the left button the drag goes on outside the window, above and left of it,
  // at negative panel positions, and a release out there ends it. (The cursor stays
  // clear of the panel while the screenshots are taken.)
  PressAt(10, 10, 1);
  MoveTo(-60 * s, -60 * s);
  ExpectPicture(-23 - 60 * s, 11 - 60 * s);
  MoveTo(300, -40 * s);
  ExpectPicture(277, 11 - 40 * s);
  input_->Release(1);
  MoveTo(100, 100);
  Park();
  ExpectPicture(277, 11 - 40 * s);
}

TEST_P(WaylandInput, ResizingTheWindowShowsLessOrMoreOfThePicture) {
  const int s = GetParam();
  // The window is shrunk first and then grown back by dragging its bottom-right corner:
  // weston may have placed it anywhere, and the pointer cannot leave the screen.
  ASSERT_TRUE(ResizeBy(-100 * s, -60 * s));
  ExpectPicture(0, 0, pryn_->PanelWidth() - 100 * s, pryn_->PanelHeight() - 60 * s);
  Drag(1, 100, 100, 150, 140);  // uncovers the top-left corner, which is white
  ExpectPicture(50, 40, pryn_->PanelWidth() - 100 * s, pryn_->PanelHeight() - 60 * s);
  ASSERT_TRUE(ResizeBy(100 * s, 60 * s));
  ExpectPicture(50, 40);
}

// Typing into the memo, then dragging the picture with each button: the keyboard
// stays with the memo, and what is typed after each drag arrives there as well.
TEST_P(WaylandInput, DraggingThePictureLeavesTheKeyboardWithTheMemo) {
  const int s = GetParam();
  PressAt(790 * s, 450 * s, 1);  // below the memo's lines: the caret goes to the end
  input_->Release(1);
  Park();
  EXPECT_GT(TypeIntoMemo("MWMWMW"), kTypedPixels * s * s) << "before any drag";
  const struct {
    unsigned button;
    int offsetX, offsetY;
  } drags[] = {{1, 20, 10}, {2, 40, 20}, {3, 60, 30}};
  for (const auto& d : drags) {
    Drag(d.button, 100, 100, 120, 110);
    ExpectPicture(d.offsetX, d.offsetY);
    EXPECT_GT(TypeIntoMemo("MWMWMW"), kTypedPixels * s * s) << "after a drag with button " << d.button;
  }
}

// A flood of pointer moves during a drag, far more than frames can be drawn for: the
// picture ends exactly where the pointer stopped. How long after the last move that
// frame showed is recorded (as the test's property "final_frame_ms"), not asserted.
TEST_P(WaylandInput, AFloodOfMovesEndsWithThePictureWhereThePointerStopped) {
  PressAt(100, 100, 1);
  for (int i = 0; i < 600; ++i) MoveTo(100 + (i * 7) % 300, 100 + (i * 5) % 200);
  MoveTo(-50, 100);  // off the panel, where the cursor hides none of it
  const auto lastMove = Clock::now();
  std::string first;
  // Long enough to measure a backlog too, should there be one.
  const int differences = pryn_->WaitForPicture(-150, 0, pryn_->PanelWidth(), pryn_->PanelHeight(), &first, 60000);
  const auto shown = Clock::now();
  input_->Release(1);
  Park();
  ASSERT_EQ(differences, 0) << "picture at offset (-150,0): " << first
                            << "; the program said: " << pryn_->Program().StandardError();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(shown - lastMove).count();
  RecordProperty("final_frame_ms", std::to_string(ms));
  std::printf("final frame %lld ms after the last move\n", static_cast<long long>(ms));
  // No backlog left behind: once a drag of one pixel after the release shows, every
  // earlier move has been handled, and the picture stayed where it was. (How long one
  // look at a picture already shown takes is recorded too, to read the figure above
  // against.)
  Drag(1, 200, 200, 201, 200);
  ExpectPicture(-149, 0);
  const auto look = Clock::now();
  ExpectPicture(-149, 0);
  const auto lookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - look).count();
  RecordProperty("one_look_ms", std::to_string(lookMs));
  std::printf("one look at the output takes %lld ms\n", static_cast<long long>(lookMs));
}

// At the whole scales weston offers, the pointer's position converts to the same
// device pixels on every path input takes: with the device held back, Qt's widgets
// take the input and the frames; released, the GPU surface takes both. A table of
// drags with whole, odd and one-pixel steps, each button, out past the panel's edge:
// after each, every device pixel of the panel shows the picture moved exactly as far
// as the pointer, held back and again once the device has taken over. (The fractional
// scales are KWin's: weston offers no fractional-scale protocol.)
TEST_P(WaylandInput, EveryDragMovesThePictureExactlyBeforeAndAfterTheTakeOver) {
  const int s = GetParam();
  const TTempFolder state("pryn-weston-steps");
  const std::string hold = state / "device-may-start";
  // A program of its own, its device held back, on a weston of its own that sees the
  // pointer come into its window (as SetUp says).
  pryn_.reset();
  input_->MoveTo(1280 * s + 32, 800 * s + 32);
  pryn_ = std::make_unique<WaylandProgram>(
      s, server_->Display(),
      std::vector<std::string>{"PRYN_TEST_HOLD_DEVICE=" + hold, "QT_LOGGING_RULES=pryn.startup.debug=true"});
  ASSERT_TRUE(pryn_->WaitForFirstFrame());
  Park();
  const auto tookOver = [&] { return pryn_->Program().StandardError().find("tiles:") != std::string::npos; };
  int offsetX = 0, offsetY = 0;
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "before the device takes over" : "after the device took over");
    if (!held) {
      std::ofstream(hold).put('\n');
      ASSERT_TRUE(pryn_->Program().WaitForStandardError("tiles:", 20000)) << pryn_->Program().StandardError();
    }
    for (const StepDrag& drag : kStepDrags) {
      SCOPED_TRACE(drag.name);
      PressAt(drag.x, drag.y, drag.button);
      for (const auto& [dx, dy] : drag.path) MoveTo(drag.x + dx, drag.y + dy);
      input_->Release(drag.button);
      Park();
      offsetX += drag.path.back().first;
      offsetY += drag.path.back().second;
      ExpectPicture(offsetX, offsetY);
      if (HasFailure()) return;
    }
    EXPECT_EQ(tookOver(), !held) << pryn_->Program().StandardError();
  }
}

TEST_P(WaylandInput, ClickingTheCloseButtonEndsTheProgramWithZero) {
  const int s = GetParam();
  const OutputShot shot = pryn_->Weston().Screenshot();
  const Spot button = CloseButton(shot, pryn_->Panel(), FrameEdge(shot, pryn_->Panel(), s), s);
  ASSERT_GE(button.x, 0) << "no close button in the title bar";
  input_->MoveTo(button.x, button.y);
  input_->Press(1);
  input_->Release(1);
  EXPECT_EQ(pryn_->Program().WaitForExit(10000), 0) << pryn_->Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(Weston, WaylandInput, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

// weston nested in a private X server with two outputs side by side, the first at scale
// 1 and the second at scale 2, each its own X window: the program's window dragged by
// its title bar from the first output to the second is laid out again at scale 2 (Qt
// tells it that its window's screen changed), with the picture one picture pixel per
// device pixel over the whole panel and a drag exact there; dragged back, it is laid
// out at scale 1 again. The X server's pixels are what each output shows.
class WaylandTwoScales : public ::testing::Test {
 protected:
  static constexpr int kOutputWidth = 1000;  // each output, logical pixels
  static constexpr int kOutputHeight = 700;
  static constexpr int kSecondLeft = 2000;  // the second output's window on the X screen

  void SetUp() override {
    server_ = std::make_unique<XvfbServer>(kSecondLeft + kOutputWidth * 2 + 64, kOutputHeight * 2 + 64);
    screen_ = std::make_unique<XScreen>(server_->Display().c_str());
    input_ = std::make_unique<XInput>(server_->Display().c_str());
    input_->MoveTo(kSecondLeft + kOutputWidth * 2 + 32, kOutputHeight * 2 + 32);  // off both outputs' windows
    WestonServer::Options options;
    options.width = kOutputWidth;
    options.height = kOutputHeight;
    options.xDisplay = server_->Display();
    options.outputScales = {1, 2};
    weston_ = std::make_unique<WestonServer>(options);
    // With no window manager both outputs' windows open at the X screen's origin; the
    // second goes to the right. weston turns the pointer's X motions into moves in the
    // output whose window has the pointer (or holds it while a button is down), at that
    // output's scale: the room between the windows lets a drag that starts on the
    // second output (half a logical pixel per X pixel) go all the way to the first.
    const unsigned long second = WaitForWindow(*screen_, "Weston Compositor - screen1", kStartTimeoutMs);
    ASSERT_NE(second, 0u) << weston_->Log();
    XMoveWindow(screen_->Display(), second, kSecondLeft, 0);
    screen_->Sync();
    // The pointer enters the first output's window at its bottom-right pixel, where
    // weston places no window, so that the cursor is drawn nowhere near the panel.
    input_->MoveTo(kOutputWidth - 1, kOutputHeight - 1);
    program_ = std::make_unique<RunningProgram>(PRYN_EXE, server_->Display(), weston_->ClientEnvironment());
  }

  // What output `index` shows now, device pixels.
  OutputShot Output(int index) const {
    OutputShot shot;
    shot.width = kOutputWidth * (index + 1);
    shot.height = kOutputHeight * (index + 1);
    shot.pixels = screen_->GrabRoot(index * kSecondLeft, 0, shot.width, shot.height);
    return shot;
  }

  // Waits until output `index` shows the panel, w x h device pixels, with the picture at
  // the offset; returns where the panel is, or (-1, -1) with `first` saying why not.
  Spot WaitForPanel(int index, int offsetX, int offsetY, int w, int h, std::string* first) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    do {
      last_ = Output(index);
      const Spot corner = FindPictureCorner(last_, Picture());
      // The corner found is the picture's; the panel's is offset from it.
      const Spot panel{corner.x - offsetX, corner.y - offsetY};
      if (corner.x >= 0) {
        if (CountDifferences(last_.Crop(panel.x, panel.y, w, h), w, h, Picture(), offsetX, offsetY, first) == 0)
          return panel;
      } else {
        *first = "no picture on output " + std::to_string(index);
      }
      SleepMs(100);
    } while (Clock::now() < deadline);
    SavePng(last_.pixels, last_.width, last_.height, "pryn-wayland-two-scales-output" + std::to_string(index) + ".png");
    return {};
  }

  // Drags the window's title bar from the X screen's position (x, y) to (toX, toY) with
  // the left button, in steps, as a user does: Qt's title bar asks weston for an
  // interactive move on the press, which then follows the pointer.
  void DragTitleBarTo(int x, int y, int toX, int toY) {
    input_->MoveTo(x, y);
    SleepMs(100);
    input_->Press(1);
    SleepMs(300);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
      input_->MoveTo(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
      SleepMs(20);
    }
    SleepMs(300);
    input_->Release(1);
    SleepMs(100);
  }

  // Expects the w x h panel at `p` on `shot`, the picture at the offset, to end where
  // the notebook and the status bar begin: neither shows the picture.
  static void ExpectPanelEdges(const OutputShot& shot, Spot p, int w, int h, int offsetX = 0, int offsetY = 0) {
    int notebookMatches = 0, statusMatches = 0;
    for (int y = offsetY; y < h; ++y)
      notebookMatches += shot.At(p.x + w, p.y + y) == Picture().At(w - offsetX, y - offsetY);
    for (int x = offsetX; x < w; ++x)
      statusMatches += shot.At(p.x + x, p.y + h + 4) == Picture().At(x - offsetX, h + 4 - offsetY);
    EXPECT_LT(notebookMatches, 50) << "the notebook begins at x " << w;
    EXPECT_LT(statusMatches, 50) << "the status bar begins at y " << h;
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XScreen> screen_;
  std::unique_ptr<XInput> input_;
  std::unique_ptr<WestonServer> weston_;
  std::unique_ptr<RunningProgram> program_;
  OutputShot last_;
};

TEST_F(WaylandTwoScales, AWindowDraggedToAnOutputOfAnotherScaleIsLaidOutAtThatScale) {
  std::string first;
  // weston opens the window on the first output, at scale 1.
  const Spot atOne = WaitForPanel(0, 0, 0, kPanelWidth, kPanelHeight, &first);
  ASSERT_GE(atOne.x, 0) << first << "; the program said: " << program_->StandardError();
  ExpectPanelEdges(last_, atOne, kPanelWidth, kPanelHeight);

  // The pointer takes the title bar (above the client area) and drags the window right
  // until all of it is on the second output. weston holds a dragging pointer inside the
  // output it started on, so that takes two drags, as it takes a user: to the first
  // output's right edge, then on the second output's part of the title bar. Positions
  // on the second output's window are its device pixels, twice the logical ones.
  const int titleY = atOne.y - 15;  // logical, the same on both outputs (both at y 0)
  DragTitleBarTo(atOne.x + 100, titleY, kOutputWidth - 1, titleY);
  // The panel's left edge is now 100 logical pixels left of the pointer, at x 899.
  DragTitleBarTo(kSecondLeft + (1100 - kOutputWidth) * 2, titleY * 2, kSecondLeft + (1251 - kOutputWidth) * 2,
                 titleY * 2);
  input_->MoveTo(kSecondLeft + kOutputWidth * 2 - 1, kOutputHeight * 2 - 1);

  // On the second output the panel is twice the size in device pixels, and shows the
  // picture one picture pixel per device pixel over all of it.
  const Spot atTwo = WaitForPanel(1, 0, 0, kPanelWidth * 2, kPanelHeight * 2, &first);
  ASSERT_GE(atTwo.x, 0) << first << "; the program said: " << program_->StandardError();
  ExpectPanelEdges(last_, atTwo, kPanelWidth * 2, kPanelHeight * 2);

  // A drag there follows the pointer exactly, in device pixels: the second output's
  // window's pixels are its device pixels.
  const int panelX = kSecondLeft + atTwo.x, panelY = atTwo.y;
  input_->MoveTo(panelX + 400, panelY + 400);
  input_->Press(1);
  input_->MoveTo(panelX + 420, panelY + 410);
  input_->MoveTo(panelX + 430, panelY + 431);
  input_->Release(1);
  input_->MoveTo(panelX + 1400, panelY + 600);  // off the panel: the cursor hides none of it
  const Spot dragged = WaitForPanel(1, 30, 31, kPanelWidth * 2, kPanelHeight * 2, &first);
  ASSERT_GE(dragged.x, 0) << first;
  EXPECT_EQ(dragged.x, atTwo.x);
  EXPECT_EQ(dragged.y, atTwo.y);

  // Back to the first output, in two drags again: to the second output's left edge,
  // which leaves the panel's left edge 100 logical pixels left of it, at x 900; then on
  // the first output's part of the title bar, until the panel's left edge is at x 20.
  // There the layout of scale 1 comes back, to the pixel.
  DragTitleBarTo(panelX + 200, panelY - 30, kSecondLeft, panelY - 30);
  DragTitleBarTo(990, titleY, 110, titleY);
  input_->MoveTo(kOutputWidth - 1, kOutputHeight - 1);
  const Spot back = WaitForPanel(0, 30, 31, kPanelWidth, kPanelHeight, &first);
  ASSERT_GE(back.x, 0) << first << "; the program said: " << program_->StandardError();
  ExpectPanelEdges(last_, back, kPanelWidth, kPanelHeight, 30, 31);
}

// The program on a private sway whose output's scale changes while the program runs:
// sway's headless output, sway's own pointer (real Wayland input), grim's screenshots.
class SwayProgram {
 public:
  // `x11`: the program is an X11 client of sway's X server (Xwayland) rather than a
  // Wayland client.
  explicit SwayProgram(int scale, bool x11 = false)
      : scale_(scale),
        sway_(SwayServer::Options{2400, 1600, static_cast<double>(scale), x11}),
        program_(PRYN_EXE, x11 ? sway_.XDisplay() : "",
                 x11 ? std::vector<std::string>{"WAYLAND_DISPLAY="} : sway_.ClientEnvironment()) {}

  void SetScale(int scale) {
    sway_.Command(std::string("output ") + SwayServer::kOutput + " scale " + std::to_string(scale));
    scale_ = scale;
  }

  // Waits until the picture's top-left shows `offset` (device pixels) from the panel's,
  // with the whole panel, at its size at the present scale, pixel-exact: one picture
  // pixel per device pixel. The window may have moved (sway places a window made
  // anew), so the panel is found again.
  // sway keeps a floating window's place, in logical pixels, when the output's scale
  // rises: a window it centred at the lower scale may then reach past the output's
  // right or bottom edge, and a user moves it back in. A Wayland client cannot place
  // its own window, so the test does what the user would.
  ::testing::AssertionResult WaitForPanel(int timeoutMs, Spot offset = {0, 0}) {
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          last_ = sway_.Screenshot();
          const Spot corner = FindPictureCorner(last_, Picture());
          panel_ = corner.x < 0 ? corner : Spot{corner.x - offset.x, corner.y - offset.y};
          first.clear();
          if (panel_.x >= 0 && ReachesPastTheOutput()) {
            MoveWindowOntoTheOutput();
            return -1;
          }
          return panel_.x < 0 ? -1 : Differences(offset.x, offset.y, &first);
        },
        timeoutMs, 100);
    if (differences == 0) return ::testing::AssertionSuccess();
    return PanelNotShown(last_, panel_, scale_, first, program_, "pryn-sway-scale" + std::to_string(scale_) + ".png");
  }

  // Whether the window's client area found at panel_ reaches past the output's edge.
  bool ReachesPastTheOutput() const {
    constexpr int kStatusBarReach = 20;  // logical pixels below the panel
    return panel_.x + kClientWidth * scale_ > last_.width ||
           panel_.y + (kPanelHeight + kStatusBarReach) * scale_ > last_.height;
  }

  // Centres the program's window on the output, as a user would move it. The window
  // may be between two native windows just then (one made anew), which sway then
  // places itself.
  void MoveWindowOntoTheOutput() {
    try {
      sway_.Command("'[app_id=\"pryn\"]' move position center");
    } catch (const std::runtime_error&) {
    }
  }

  // Drags with `button` (1 left, 3 right) from panel position (x, y) by (dx, dy),
  // logical pixels, with sway's pointer; returns the pixels that then differ from the
  // picture at the offset the drag gives, (dx, dy) times the scale in device pixels
  // added to `offset` (0 = exact).
  int Drag(int button, int x, int y, int dx, int dy, Spot* offset) {
    sway_.Command("seat seat0 cursor set " + std::to_string(panel_.x / scale_ + x) + " " +
                  std::to_string(panel_.y / scale_ + y));
    sway_.PointerButton(button, true);
    const int halfX = dx / 2, halfY = dy / 2;  // whole pixels: a drag in two moves
    sway_.PointerMove(halfX, halfY);
    sway_.PointerMove(dx - halfX, dy - halfY);
    sway_.PointerButton(button, false);
    sway_.Command("seat seat0 cursor set 0 0");  // clear of the window
    pointerOver_ = false;
    offset->x += dx * scale_;
    offset->y += dy * scale_;
    return WaitUntilExact(
        [&] {
          last_ = sway_.Screenshot();
          return Differences(offset->x, offset->y, nullptr);
        },
        kFrameTimeoutMs);
  }

  // sway's pointer to panel position (x, y), logical pixels.
  void PointAt(int x, int y) {
    cursor_ = {panel_.x / scale_ + x, panel_.y / scale_ + y};
    pointerOver_ = true;
    drawnCursor_ = Cursor();
    sway_.Command("seat seat0 cursor set " + std::to_string(cursor_.x) + " " + std::to_string(cursor_.y));
  }
  // The same, and `button` down there.
  void PressAt(int button, int x, int y) {
    PointAt(x, y);
    sway_.PointerButton(button, true);
  }
  // Moves sway's pointer by (dx, dy) logical pixels, as a mouse does.
  void MoveBy(int dx, int dy) {
    sway_.PointerMove(dx, dy);
    cursor_.x += dx;
    cursor_.y += dy;
    drawnCursor_ = Cursor();
  }
  // Lets `button` go and takes the pointer clear of the window.
  void Release(int button) {
    sway_.PointerButton(button, false);
    sway_.Command("seat seat0 cursor set 0 0");
    pointerOver_ = false;
  }
  // Where sway's pointer is, device pixels of the output at the present scale.
  Spot Cursor() const { return {cursor_.x * scale_, cursor_.y * scale_}; }

  // Waits until the panel, where it was last found, shows the picture at the offset
  // (device pixels); the differing pixels last seen (0 = shown).
  int WaitForPicture(Spot offset, std::string* first) {
    return WaitUntilExact(
        [&] {
          last_ = sway_.Screenshot();
          if (first) first->clear();
          return Differences(offset.x, offset.y, first);
        },
        kFrameTimeoutMs);
  }

  int Scale() const { return scale_; }
  Spot Panel() const { return panel_; }
  const OutputShot& LastShot() const { return last_; }
  RunningProgram& Program() { return program_; }
  const SwayServer& Sway() const { return sway_; }

 private:
  // The pixels of the panel that differ from the picture at the offset; while the
  // pointer is over the panel, those its cursor may cover (sway draws it into the
  // output) are taken as shown.
  int Differences(int offsetX, int offsetY, std::string* first) const {
    const int w = kPanelWidth * scale_, h = kPanelHeight * scale_;
    std::vector<std::uint32_t> shown = last_.Crop(panel_.x, panel_.y, w, h);
    // sway draws the cursor anew where it is at the next move only: until then, after a
    // change of scale, it shows where it was drawn last.
    for (const Spot cursor : {Cursor(), drawnCursor_}) {
      if (!pointerOver_) break;
      const int reach = kCursorReach * scale_;
      const Spot at{cursor.x - panel_.x, cursor.y - panel_.y};
      for (int y = std::max(0, at.y - reach); y < std::min(h, at.y + reach); ++y)
        for (int x = std::max(0, at.x - reach); x < std::min(w, at.x + reach); ++x) {
          const int px = x - offsetX, py = y - offsetY;
          const bool onPicture = px >= 0 && py >= 0 && px < Picture().Width() && py < Picture().Height();
          shown[static_cast<std::size_t>(y) * w + x] = onPicture ? Picture().At(px, py) : 0xFFFFFF;
        }
    }
    return CountDifferences(shown, w, h, Picture(), offsetX, offsetY, first);
  }

  // How far a cursor's image reaches from its hot spot, logical pixels.
  static constexpr int kCursorReach = 40;

  int scale_;
  SwayServer sway_;
  RunningProgram program_;
  OutputShot last_;
  Spot panel_;
  Spot cursor_;               // sway's pointer, logical pixels of its layout
  bool pointerOver_ = false;  // placed over the panel by PointAt, until Release
  Spot drawnCursor_;          // where sway last drew its cursor, output device pixels
};

// The output's scales, the first when the program starts and each next one set while
// it runs.
struct ScaleChanges {
  const char* name;
  std::vector<int> scales;
};

void PrintTo(const ScaleChanges& changes, std::ostream* out) { *out << changes.name; }

class SwayScaleChange : public ::testing::TestWithParam<ScaleChanges> {};

// After each change the window is laid out for the new scale as from a fresh start,
// the panel shows the picture exactly over every one of its pixels, and a drag with
// either button moves it exactly (the pointer converts at the new ratio); each drag
// pair comes back to the picture's top-left, which the next change starts from.
TEST_P(SwayScaleChange, ThePictureStaysExactAndTheLayoutFollowsTheScale) {
  const std::vector<int>& scales = GetParam().scales;
  SwayProgram pryn(scales.front());
  for (std::size_t i = 0; i < scales.size(); ++i) {
    if (i > 0) pryn.SetScale(scales[i]);
    SCOPED_TRACE("scale " + std::to_string(scales[i]));
    ASSERT_TRUE(pryn.WaitForPanel(i == 0 ? kStartTimeoutMs : 10000));
    ExpectLayout(pryn.LastShot(), pryn.Panel(), scales[i]);
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag";
    EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back";
    if (HasFailure()) return;
  }
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

INSTANTIATE_TEST_SUITE_P(Sway, SwayScaleChange,
                         ::testing::Values(ScaleChanges{"OneTwoOne", {1, 2, 1}}, ScaleChanges{"TwoOne", {2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scale changed while the program is still starting, at moments spread over its
// first second: while Qt connects, while the first frames are drawn on the processor,
// as the graphics device takes over. Whichever phase the change meets, the window ends
// up laid out for the new scale with the panel exact over every pixel of its new size
// (a GPU surface made after the change has the size the window has then), and a drag
// is exact.
TEST(SwayScaleChangeAtStart, TheWindowEndsUpLaidOutAndExactAtTheNewScale) {
  for (const int waitMs : {100, 300, 600}) {
    SCOPED_TRACE("scale 1 -> 2 " + std::to_string(waitMs) + " ms after the start");
    SwayProgram pryn(1);
    SleepMs(waitMs);
    pryn.SetScale(2);
    ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
    ExpectLayout(pryn.LastShot(), pryn.Panel(), 2);
    Spot offset{0, 0};
    EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag";
    const std::string said = pryn.Program().StandardError();
    EXPECT_EQ(FaultLines(said), "") << said;
    if (HasFailure()) return;
  }
}

// Where the window shows on sway's output: the bounds of the pixels that are not the
// desktop's (the colour of the output's bottom-right pixel, where sway places no
// window), leaving out the corner where the tests park the pointer; w is 0 when none.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box WindowBox(const OutputShot& shot) {
  constexpr int kParkedCursor = 64;  // the cursor's reach from the output's top-left
  const std::uint32_t desktop = shot.At(shot.width - 1, shot.height - 1);
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == desktop || (x < kParkedCursor && y < kParkedCursor)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

// How many pixels of the window in `a` differ from those of a window of the same size
// in `b`, and how many of them show the desktop through the window (in runs of a few
// along a row); -1 when the two windows differ in size (or either is missing).
struct WindowComparison {
  int differing = -1;
  int seeThrough = 0;
};

constexpr int kSeeThroughRun = 6;

WindowComparison CompareWindows(const OutputShot& a, const OutputShot& b) {
  const Box boxA = WindowBox(a), boxB = WindowBox(b);
  WindowComparison result;
  if (boxA.w == 0 || boxA.w != boxB.w || boxA.h != boxB.h) return result;
  const std::uint32_t desktop = a.At(a.width - 1, a.height - 1);
  result.differing = 0;
  for (int y = 0; y < boxA.h; ++y) {
    int run = 0;  // pixels of the desktop's colour in a row, up to this one
    for (int x = 0; x < boxA.w; ++x) {
      const std::uint32_t seen = a.At(boxA.x + x, boxA.y + y);
      result.differing += seen != b.At(boxB.x + x, boxB.y + y);
      run = seen == desktop ? run + 1 : 0;
      // A glyph's edge or the caret may have the desktop's colour; a gap is wider.
      if (run == kSeeThroughRun) result.seeThrough += run;
      if (run > kSeeThroughRun) ++result.seeThrough;
    }
  }
  return result;
}

// Centres the program's window on sway's output, as a user would move it there; nothing
// while there is no window.
void CentreWindow(const SwayServer& sway) {
  try {
    sway.Command("'[app_id=\"pryn\"]' move position center");
  } catch (const std::runtime_error&) {
  }
}

// The output of a sway at `scale` with the program freshly started on it, its window
// centred as CentreWindow does, once the window has stopped changing (two looks in a
// row within the memo's blinking caret). At a fractional scale the place of a window
// decides how its pixels fall on the output's, so a window compared with this one is
// centred the same way.
OutputShot FreshStartAt(double scale) {
  SwayServer sway(SwayServer::Options{2400, 1600, scale});
  RunningProgram program(PRYN_EXE, "", sway.ClientEnvironment());
  sway.Command("seat seat0 cursor set 0 0");
  const auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  OutputShot last = sway.Screenshot();
  while (Clock::now() < deadline) {
    SleepMs(300);
    CentreWindow(sway);
    OutputShot next = sway.Screenshot();
    const WindowComparison same = CompareWindows(next, last);
    last = std::move(next);
    if (same.differing >= 0 && same.differing < kCaretPixels && FindPictureCorner(last, Picture()).x < 0 &&
        WindowBox(last).w > kClientWidth)
      return last;
  }
  return last;
}

// sway at scale 1, then 1.5, then 1 again while the program runs. At 1.5 Qt 6.4 draws
// at twice the size and sway shrinks what it draws, so nothing there is pixel for
// pixel the picture; what must hold is that the window is the one a fresh start at
// 1.5 shows (the notebook and the status bar where they belong, the whole panel drawn,
// nothing of the desktop showing through, no stray rows), within the memo's blinking
// caret. Qt 6.4 keeps its window at the scale it was made with through the change (the
// program keeps the window itself, so that sway keeps its place), so there the window
// is a fresh start's in size and without gaps, not in its pixels. sway keeps the
// floating window's place in logical pixels, so the test moves it back onto the output
// as a user would, to the fresh start's place (CentreWindow).
// Back at 1 the picture is exact again, and drags with each button are exact.
TEST(SwayFractionalScaleChange, OneOneAndAHalfOneShowsAFreshStartsWindowAtOneAndAHalfAndIsExactBack) {
  const OutputShot fresh = FreshStartAt(1.5);
  ASSERT_GT(WindowBox(fresh).w, 0) << "no window on a fresh start at 1.5";
  SavePng(fresh.pixels, fresh.width, fresh.height, "pryn-sway-fresh-1.5.png");
  SwayProgram pryn(1);
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  pryn.Sway().Command(std::string("output ") + SwayServer::kOutput + " scale 1.5");
  pryn.Sway().Command("seat seat0 cursor set 0 0");  // sway draws the cursor anew there
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  constexpr bool kDrawnAlike = true;
#else
  // The panel is drawn at 2 and shrunk by sway there, the bars are Qt's at 1 and
  // magnified: not a fresh start's pixels, though in the same places.
  constexpr bool kDrawnAlike = false;
#endif
  const auto deadline = Clock::now() + std::chrono::milliseconds(10000);
  WindowComparison compared;
  OutputShot shot;
  do {
    SleepMs(200);
    CentreWindow(pryn.Sway());
    shot = pryn.Sway().Screenshot();
    compared = CompareWindows(shot, fresh);
  } while ((compared.differing < 0 || (kDrawnAlike && compared.differing >= kCaretPixels)) && Clock::now() < deadline);
  EXPECT_GE(compared.differing, 0) << "the window's size at 1.5 is not a fresh start's";
  if (kDrawnAlike) {
    EXPECT_LT(compared.differing, kCaretPixels) << "pixels unlike a fresh start's at 1.5";
  }
  EXPECT_EQ(compared.seeThrough, 0) << "pixels of the desktop through the window";
  if (HasFailure()) SavePng(shot.pixels, shot.width, shot.height, "pryn-sway-scale1.5.png");
  pryn.SetScale(1);
  ASSERT_TRUE(pryn.WaitForPanel(10000));
  ExpectLayout(pryn.LastShot(), pryn.Panel(), 1);
  Spot offset{0, 0};
  EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag";
  EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back";
  EXPECT_EQ(pryn.Drag(2, 150, 150, 20, 20, &offset), 0) << "middle-button drag";
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

// A window of the program as sway's tree has it.
struct SwayWindow {
  long long id = -1;      // sway's node id: a window made anew gets another
  std::string workspace;  // the name of the workspace it is on
  bool focused = false;
  bool floating = false;
};

void CollectWindows(const QJsonObject& node, const std::string& workspace, bool floating,
                    std::vector<std::pair<int, SwayWindow>>* found) {
  const std::string type = node.value("type").toString().toStdString();
  const std::string on = type == "workspace" ? node.value("name").toString().toStdString() : workspace;
  if (node.contains("pid") && node.value("app_id").toString() == "pryn")
    found->emplace_back(node.value("pid").toInt(),
                        SwayWindow{node.value("id").toVariant().toLongLong(), on, node.value("focused").toBool(),
                                   floating || type == "floating_con"});
  for (const char* list : {"nodes", "floating_nodes"})
    for (const QJsonValue child : node.value(list).toArray()) CollectWindows(child.toObject(), on, floating, found);
}

// The window of the program with process id `pid` in sway's tree (id -1 when none).
SwayWindow WindowOf(const SwayServer& sway, int pid) {
  const QJsonObject tree = QJsonDocument::fromJson(QByteArray::fromStdString(sway.Query())).object();
  std::vector<std::pair<int, SwayWindow>> found;
  CollectWindows(tree, "", false, &found);
  for (const auto& [owner, window] : found)
    if (owner == pid) return window;
  return {};
}

// The name of the workspace sway shows (and would place a new window on).
std::string FocusedWorkspace(const SwayServer& sway) {
  const QJsonArray workspaces =
      QJsonDocument::fromJson(QByteArray::fromStdString(sway.Query("get_workspaces"))).array();
  for (const QJsonValue workspace : workspaces)
    if (workspace.toObject().value("focused").toBool())
      return workspace.toObject().value("name").toString().toStdString();
  return "";
}

void PrintTo(const SwayWindow& w, std::ostream* out) {
  *out << "node " << w.id << " on workspace " << w.workspace << (w.focused ? ", focused" : "")
       << (w.floating ? ", floating" : ", tiled");
}

bool operator==(const SwayWindow& a, const SwayWindow& b) {
  return a.id == b.id && a.workspace == b.workspace && a.focused == b.focused && a.floating == b.floating;
}

// The program on sway with what it says of its surfaces and its window's ratio on
// standard error: the line that tells when it has followed a change of scale.
class SwayWindowProgram {
 public:
  explicit SwayWindowProgram(SwayServer& sway) : sway_(sway), program_(PRYN_EXE, "", Environment(sway)) {}

  // Waits until the program's panel shows the picture exactly and its window is in
  // sway's tree.
  ::testing::AssertionResult WaitUntilShown() {
    sway_.Command("seat seat0 cursor set 0 0");
    std::string first;
    const int differences = WaitUntilExact(
        [&] {
          const OutputShot shot = sway_.Screenshot();
          const Spot corner = FindPictureCorner(shot, Picture());
          if (corner.x < 0) return -1;
          return CountDifferences(shot.Crop(corner.x, corner.y, kPanelWidth, kPanelHeight), kPanelWidth, kPanelHeight,
                                  Picture(), 0, 0, &first);
        },
        kStartTimeoutMs);
    if (differences != 0)
      return ::testing::AssertionFailure() << differences << " pixels of the panel differ (" << first
                                           << "); the program said: " << program_.StandardError();
    if (Window().id < 0) return ::testing::AssertionFailure() << "no window in sway's tree";
    return ::testing::AssertionSuccess();
  }

  // Waits until the program has heard of the output's new scale, from scale 1 (where it
  // started) to `scale`, 1 or 2, and has taken it into use for the panel: where Qt
  // keeps its window at 1 (Qt 6.4 mostly does), the panel goes to the program's own
  // surface at 2, and back to Qt's at 1; where Qt follows the change itself (Qt 6.4 too
  // when sway tells the window of its output anew), the window's ratio changes. From
  // Qt 6.6 on, Qt alone follows the change, once sway tells the window its scale (not
  // while it is on a hidden workspace).
  // Only what the program says after the last call of SaidSoFar counts.
  ::testing::AssertionResult WaitForScale(int scale) {
    const std::string heard = "the window's screen is at ratio " + std::to_string(scale);
    if (!program_.WaitForStandardError({heard}, kFrameTimeoutMs, saidSoFar_))
      return ::testing::AssertionFailure()
             << "the program did not say \"" << heard << "\"; it said: " << program_.StandardError();
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    const std::vector<std::string> said{scale == 2 ? "go to the fractional surface" : "go to Qt's surface",
                                        "the window's ratio is now " + std::to_string(scale)};
    if (!program_.WaitForStandardError(said, kFrameTimeoutMs, saidSoFar_))
      return ::testing::AssertionFailure() << "the program did not say \"" << said[0] << "\" or \"" << said[1]
                                           << "\"; it said: " << program_.StandardError();
#endif
    return ::testing::AssertionSuccess();
  }

  // Marks what the program has said so far, before a change of scale.
  void SaidSoFar() { saidSoFar_ = program_.StandardErrorSize(); }

  SwayWindow Window() const { return WindowOf(sway_, program_.Pid()); }
  std::string Criteria() const { return "'[pid=" + std::to_string(program_.Pid()) + "]' "; }
  RunningProgram& Program() { return program_; }

 private:
  static std::vector<std::string> Environment(const SwayServer& sway) {
    std::vector<std::string> environment = sway.ClientEnvironment();
    environment.emplace_back("QT_LOGGING_RULES=pryn.surface.debug=true;pryn.density.debug=true");
    return environment;
  }

  SwayServer& sway_;
  RunningProgram program_;
  std::size_t saidSoFar_ = 0;
};

void SetSwayScale(SwayServer& sway, int scale) {
  sway.Command(std::string("output ") + SwayServer::kOutput + " scale " + std::to_string(scale));
}

class SwayHiddenWorkspace : public ::testing::TestWithParam<bool> {};

// The program's window on workspace 2 while workspace 1 is shown, floating or tiled:
// through a change of the output's scale to 2 and back, sway keeps it as it was (the
// same window, on workspace 2, not focused, floating or tiled as before), and
// workspace 1 stays shown; shown again, its panel is exact.
TEST_P(SwayHiddenWorkspace, TheWindowStaysOnItsWorkspaceThroughAScaleChange) {
  const bool tiled = GetParam();
  SwayServer sway(SwayServer::Options{2400, 1600, 1});
  SwayWindowProgram pryn(sway);
  ASSERT_TRUE(pryn.WaitUntilShown());
  if (tiled) sway.Command(pryn.Criteria() + "floating disable");
  sway.Command(pryn.Criteria() + "move container to workspace 2");
  const SwayWindow before = pryn.Window();
  ASSERT_EQ(before.workspace, "2");
  ASSERT_EQ(before.floating, !tiled);
  ASSERT_EQ(FocusedWorkspace(sway), "1");
  for (const int scale : {2, 1}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    pryn.SaidSoFar();
    SetSwayScale(sway, scale);
    ASSERT_TRUE(pryn.WaitForScale(scale));
    EXPECT_EQ(pryn.Window(), before);
    EXPECT_EQ(FocusedWorkspace(sway), "1");
  }
  sway.Command("workspace 2");
  sway.Command("seat seat0 cursor set 0 0");
  std::string first;
  const int differences = WaitUntilExact(
      [&] {
        const OutputShot shot = sway.Screenshot();
        const Spot corner = FindPictureCorner(shot, Picture());
        if (corner.x < 0) return -1;
        return CountDifferences(shot.Crop(corner.x, corner.y, kPanelWidth, kPanelHeight), kPanelWidth, kPanelHeight,
                                Picture(), 0, 0, &first);
      },
      kFrameTimeoutMs);
  EXPECT_EQ(differences, 0) << "the panel on workspace 2 shown again: " << first;
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

INSTANTIATE_TEST_SUITE_P(Sway, SwayHiddenWorkspace, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tiled" : "Floating"); });

// Two programs tiled side by side, the first focused: through a change of the output's
// scale to 2 and back, both stay the windows they were, where they were, and the focus
// stays with the first.
TEST(SwayTiledSideBySide, TheFocusStaysWhereItWasThroughAScaleChange) {
  SwayServer sway(SwayServer::Options{2400, 1600, 1});
  // The pointer stays where it was as the output's layout changes, and may then lie
  // over the other window: sway would give that one the focus itself.
  sway.Command("focus_follows_mouse no");
  SwayWindowProgram first(sway);
  ASSERT_TRUE(first.WaitUntilShown());
  SwayWindowProgram second(sway);
  ASSERT_TRUE(second.WaitUntilShown());
  sway.Command(first.Criteria() + "floating disable");
  sway.Command(second.Criteria() + "floating disable");
  sway.Command(first.Criteria() + "focus");
  const SwayWindow firstBefore = first.Window(), secondBefore = second.Window();
  ASSERT_TRUE(firstBefore.focused);
  ASSERT_FALSE(secondBefore.focused);
  ASSERT_FALSE(firstBefore.floating || secondBefore.floating);
  for (const int scale : {2, 1}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    first.SaidSoFar();
    second.SaidSoFar();
    SetSwayScale(sway, scale);
    ASSERT_TRUE(first.WaitForScale(scale));
    ASSERT_TRUE(second.WaitForScale(scale));
    EXPECT_EQ(first.Window(), firstBefore);
    EXPECT_EQ(second.Window(), secondBefore);
  }
}

// The program as an X11 client of sway's X server while the output's scale goes from
// 1 to 2 and back. sway 1.7 magnifies X11 windows and tells them nothing, so at 2 the
// panel shows the picture magnified twice, each picture pixel as 2 x 2 device pixels,
// whole; back at 1 the picture is exact again, and so are drags with each button.
TEST(SwayXwaylandScaleChange, ThePictureStaysWholeMagnifiedAndIsExactBackAtOne) {
  SwayProgram pryn(1, true);
  pryn.Sway().Command("seat seat0 cursor set 0 0");  // clear of the window
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  Spot offset{0, 0};
  EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag at 1";
  EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back at 1";
  pryn.Sway().Command(std::string("output ") + SwayServer::kOutput + " scale 2");
  pryn.Sway().Command("seat seat0 cursor set 0 0");  // sway draws the cursor anew there
  // sway 1.10 keeps the X11 window at its logical position as the output's logical
  // size halves, so that it reaches past the output's right and bottom edges (about a
  // third of the magnified panel stays on the output): what the output shows of the
  // panel, at least a quarter of it, is compared.
  const auto deadline = Clock::now() + std::chrono::milliseconds(10000);
  const int area = kPanelWidth * 2 * kPanelHeight * 2;
  int differences = -1;
  int shown = 0;
  OutputShot shot;
  do {
    SleepMs(200);
    shot = pryn.Sway().Screenshot();
    const Spot corner = FindPictureCorner(shot, Picture(), 2);
    differences =
        corner.x < 0 ? -1 : CountMagnifiedDifferences(shot, corner, kPanelWidth * 2, kPanelHeight * 2, 2, &shown);
  } while ((differences != 0 || shown * 4 < area) && Clock::now() < deadline);
  EXPECT_EQ(differences, 0) << "the panel magnified twice at 2 (-1: the picture's top-left nowhere)";
  EXPECT_GE(shown * 4, area) << "of the panel's " << area << " magnified pixels, the output shows " << shown;
  if (differences != 0) SavePng(shot.pixels, shot.width, shot.height, "pryn-sway-xwayland-scale2.png");
  // (The window may come back larger: at 2 sway fits the X11 window to the X screen,
  // which is then the output's logical size; the panel is laid out for what it gets.)
  // sway may place and size the X11 window again a while after the change: the panel
  // is found once more when it has had time to settle.
  pryn.SetScale(1);
  ASSERT_TRUE(pryn.WaitForPanel(10000, offset));
  SleepMs(1000);
  ASSERT_TRUE(pryn.WaitForPanel(10000, offset));
  EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "left-button drag back at 1";
  EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "right-button drag back at 1";
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

// A left-button drag under way while the output's scale changes from 1 to 2: sway 1.7
// takes the pointer from the window at the change (it tells the program that the
// pointer left, and never sends the held button's moves or its release), so the drag
// ends there, with the picture where it had taken it; the window is laid out at the
// new scale with the picture there, exact. Nothing is left of the drag: the moves
// sway no longer sends as the button's, and any with no button held, leave the
// picture, and the next drags are exact at the new scale.
TEST(SwayScaleChangeDuringDrag, TheDragEndsCleanlyWhereSwayTakesThePointer) {
  SwayProgram pryn(1);
  ASSERT_TRUE(pryn.WaitForPanel(kStartTimeoutMs));
  pryn.PressAt(1, 100, 100);
  pryn.MoveBy(20, 10);
  pryn.MoveBy(10, 5);
  pryn.SetScale(2);
  Spot offset{30, 15};
  ASSERT_TRUE(pryn.WaitForPanel(10000, offset)) << "the picture where the drag had taken it";
  ExpectLayout(pryn.LastShot(), pryn.Panel(), 2);
  pryn.MoveBy(15, 10);
  pryn.MoveBy(5, 5);
  pryn.Release(1);
  pryn.PointAt(300, 300);
  pryn.MoveBy(40, 40);
  pryn.MoveBy(-20, 10);
  SleepMs(300);  // time for a frame, were one to come
  std::string first;
  EXPECT_EQ(pryn.WaitForPicture(offset, &first), 0) << "moves after the change: " << first;
  EXPECT_EQ(pryn.Drag(1, 100, 100, 30, -10, &offset), 0) << "a left-button drag after it";
  EXPECT_EQ(pryn.Drag(3, 200, 200, -30, 10, &offset), 0) << "a right-button drag after it";
  const std::string said = pryn.Program().StandardError();
  EXPECT_EQ(FaultLines(said), "") << said;
}

}  // namespace
