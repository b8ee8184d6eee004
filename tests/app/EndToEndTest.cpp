// The built program, end to end: started on a private X server, driven with real
// pointer events (XTest), and checked by reading back what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ProgramHarness.h"
#include "Screen.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

constexpr const char* kCaption = "Pryn Direct2D (zandr)";
constexpr int kStartTimeoutMs = 30000;
constexpr int kFrameTimeoutMs = 5000;
// Where the tests place the main window on the screen, as a window manager would,
// so that positions left of and above the window exist.
constexpr int kWindowX = 200;
constexpr int kWindowY = 150;
// The memo's area in the client area at scale 1, and how many of its pixels a few typed
// letters change at least (the blinking caret changes far fewer).
constexpr int kMemoLeft = 671;
constexpr int kMemoTop = 24;
constexpr int kMemoWidth = 237;
constexpr int kMemoHeight = 524;
constexpr int kTypedPixels = 60;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

// One program on its own X server, its main window placed and showing.
class ProgramTest : public ::testing::Test {
 protected:
  void Start(int screenWidth = 1600, int screenHeight = 1200, std::vector<std::string> environment = {}) {
    server_ = std::make_unique<XvfbServer>(screenWidth, screenHeight);
    screen_ = std::make_unique<XScreen>(server_->Display().c_str());
    input_ = std::make_unique<XInput>(server_->Display().c_str());
    input_->MoveTo(screenWidth - 1, screenHeight - 1);  // out of the way
    program_ = std::make_unique<RunningProgram>(PRYN_EXE, server_->Display(), environment);
    window_ = WaitForWindow(*screen_, kCaption, kStartTimeoutMs);
    ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
    XMoveWindowTo(kWindowX, kWindowY);
  }

  void XMoveWindowTo(int x, int y);

  // Waits for the panel (w x h at the client's top-left) to show the picture at the offset.
  void ExpectPicture(int offsetX, int offsetY, int w = 667, int h = 552) {
    std::string first;
    const int differences =
        WaitForPicture(*screen_, window_, 0, 0, w, h, Picture(), offsetX, offsetY, kFrameTimeoutMs, &first);
    EXPECT_EQ(differences, 0) << "picture at offset (" << offsetX << "," << offsetY << "): " << first;
  }

  // Pointer at client position (x, y) of the main window.
  void MoveTo(int x, int y) {
    const RootPoint origin = screen_->ClientOrigin(window_);
    input_->MoveTo(origin.x + x, origin.y + y);
  }

  void Drag(unsigned button, int fromX, int fromY, int toX, int toY) {
    MoveTo(fromX, fromY);
    input_->Press(button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    input_->Release(button);
  }

  // Types `text` and returns how many pixels of the memo's area it changed, once they
  // stop changing (the caret alone blinks a few).
  int TypeIntoMemo(const char* text) {
    const auto memo = [&] {
      const RootPoint origin = screen_->ClientOrigin(window_);
      return screen_->GrabRoot(origin.x + kMemoLeft, origin.y + kMemoTop, kMemoWidth, kMemoHeight);
    };
    const auto before = memo();
    input_->Type(text);
    int changed = 0;
    for (int i = 0; i < 40 && changed <= kTypedPixels; ++i) {
      SleepMs(50);
      const auto after = memo();
      changed = 0;
      for (std::size_t p = 0; p < after.size(); ++p) changed += after[p] != before[p];
    }
    return changed;
  }

  int CloseAndWait() {
    RequestClose(*screen_, window_);
    return program_->WaitForExit(10000);
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XScreen> screen_;
  std::unique_ptr<XInput> input_;
  std::unique_ptr<RunningProgram> program_;
  unsigned long window_ = 0;
};

}  // namespace

#include <X11/Xlib.h>

void ProgramTest::XMoveWindowTo(int x, int y) {
  XMoveWindow(screen_->Display(), window_, x, y);
  screen_->Sync();
  for (int i = 0; i < 100; ++i) {
    const RootPoint origin = screen_->ClientOrigin(window_);
    if (origin.x == x && origin.y == y) return;
    SleepMs(20);
  }
}

namespace {

TEST_F(ProgramTest, StartsLaidOutWithThePictureAtTheTopLeft) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const RootSize client = screen_->ClientSize(window_);
  EXPECT_EQ(client.width, 912);
  EXPECT_EQ(client.height, 571);
  ExpectPicture(0, 0);

  const auto grab = screen_->GrabWindow(window_);
  SavePng(grab, client.width, client.height, "pryn-start.png");
  const auto at = [&](int x, int y) { return grab[static_cast<std::size_t>(y) * client.width + x]; };
  // The picture stops at the panel's edges: the notebook begins at x = 667 and the
  // status bar at y = 552, and neither shows the picture.
  int notebookMatches = 0, statusMatches = 0;
  for (int y = 0; y < 552; ++y) notebookMatches += at(667, y) == Picture().At(667, y);
  for (int x = 0; x < 667; ++x) statusMatches += at(x, 560) == Picture().At(x, 560);
  EXPECT_LT(notebookMatches, 50);
  EXPECT_LT(statusMatches, 50);
  // The notebook shows its tab and the memo's text: dark glyph pixels in both.
  const auto darkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t c = at(x, y);
        n += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
      }
    return n;
  };
  EXPECT_GT(darkIn(667, 0, 912, 24), 10) << "tab caption";
  EXPECT_GT(darkIn(671, 24, 908, 80), 30) << "memo lines";
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(ProgramTest, DraggingMovesThePictureExactly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);

  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10);

  MoveTo(300, 300);  // no button: nothing moves
  MoveTo(200, 400);
  SleepMs(200);
  ExpectPicture(30, -10);

  Drag(3, 200, 200, 190, 230);  // the right button drags too
  ExpectPicture(20, 20);

  MoveTo(300, 300);  // a double click begins a drag again without moving the picture
  for (int i = 0; i < 2; ++i) {
    input_->Press(1);
    input_->Release(1);
  }
  SleepMs(200);
  ExpectPicture(20, 20);

  // With the left button the drag goes on outside the panel, at negative positions
  // too, and a release out there ends it.
  MoveTo(10, 10);
  input_->Press(1);
  MoveTo(-5, 5);
  ExpectPicture(5, 15);
  MoveTo(700, 5);
  ExpectPicture(710, 15);
  input_->Release(1);
  MoveTo(100, 100);
  SleepMs(200);
  ExpectPicture(710, 15);  // entirely out of view: the panel is white

  Drag(1, 600, 300, 0, 300);
  Drag(1, 100, 300, 5, 285);
  ExpectPicture(15, 0);
  EXPECT_EQ(CloseAndWait(), 0);
}

// Right after the first frame most of the picture is still on its way to the device;
// dragging straight to its far corner must show it exactly all the same.
TEST_F(ProgramTest, DraggingToTheFarCornerRightAfterStartShowsThePictureExactly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  // Eight drags of (-596, -384) bring the picture's bottom-right corner to the panel's.
  for (int i = 0; i < 8; ++i) Drag(1, 600, 400, 4, 16);
  ExpectPicture(667 - 5435, 552 - 3624);
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(ProgramTest, WideningTheWindowShowsMoreOfThePicture) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  ResizeWindow(*screen_, window_, 1012, 571);
  ExpectPicture(0, 0, 767, 552);
  Drag(1, 100, 100, 150, 140);  // uncovers the top-left corner, which is white
  ExpectPicture(50, 40, 767, 552);
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(ProgramTest, AtScaleFactorTwoOnePicturePixelIsOneDevicePixel) {
  ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, {"QT_SCALE_FACTOR=2"}));
  const RootSize client = screen_->ClientSize(window_);
  EXPECT_EQ(client.width, 1824);
  EXPECT_EQ(client.height, 1142);
  ExpectPicture(0, 0, 1334, 1104);
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10, 1334, 1104);
  Drag(1, 500, 500, 457, 531);
  ExpectPicture(-13, 21, 1334, 1104);
  EXPECT_EQ(CloseAndWait(), 0);
}

// At a scale factor of 1.5 the form's sizes are not whole device pixels; the panel
// still shows one picture pixel per device pixel, and drags follow the pointer.
TEST_F(ProgramTest, AtScaleFactorOneAndAHalfOnePicturePixelIsOneDevicePixel) {
  ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, {"QT_SCALE_FACTOR=1.5"}));
  // The panel is 667 x 552 units, 1000.5 x 828 device pixels: test the whole ones.
  ExpectPicture(0, 0, 1000, 828);
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10, 1000, 828);
  Drag(1, 500, 500, 457, 531);
  ExpectPicture(-13, 21, 1000, 828);
  EXPECT_EQ(CloseAndWait(), 0);
}

// Typing into the memo, then dragging the picture with each button: the keyboard
// stays with the memo, and what is typed after each drag arrives there as well.
TEST_F(ProgramTest, DraggingThePictureLeavesTheKeyboardWithTheMemo) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  // The memo fills the notebook's page; a click below its lines puts the caret at the end.
  MoveTo(790, 450);
  input_->Press(1);
  input_->Release(1);
  EXPECT_GT(TypeIntoMemo("MWMWMW"), kTypedPixels) << "before any drag";
  const struct {
    unsigned button;
    int offsetX, offsetY;
  } drags[] = {{1, 20, 10}, {2, 40, 20}, {3, 60, 30}};
  for (const auto& d : drags) {
    Drag(d.button, 100, 100, 120, 110);
    ExpectPicture(d.offsetX, d.offsetY);
    EXPECT_GT(TypeIntoMemo("MWMWMW"), kTypedPixels) << "after a drag with button " << d.button;
  }
  EXPECT_EQ(CloseAndWait(), 0);
}

// At fractional scale factors the panel's native window is a whole number of device
// pixels that rounding may make a pixel larger than the panel's share of the window:
// for a table of window sizes, every column and row of that window shows the picture.
class FractionalScale : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FractionalScale, EveryPixelOfThePanelShowsThePictureAtEveryWindowSize) {
  ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, {std::string("QT_SCALE_FACTOR=") + GetParam()}));
  const struct {
    int width, height;
  } sizes[] = {{1366, 851}, {1367, 852}, {1368, 853}, {1369, 854}, {1370, 855}, {1371, 856},
               {1373, 857}, {1375, 858}, {1377, 859}, {1379, 860}};
  for (const auto& size : sizes) {
    ResizeWindow(*screen_, window_, size.width, size.height);
    std::string first;
    int differences = -1;
    RootSize panel;
    for (int i = 0; i < 100 && differences != 0; ++i) {
      SleepMs(50);
      const unsigned long surface = screen_->LargestDescendant(window_);
      if (!surface || screen_->ClientSize(window_).width != size.width) continue;
      panel = screen_->ClientSize(surface);
      differences = CountDifferences(screen_->GrabWindow(surface), panel.width, panel.height, Picture(), 0, 0, &first);
    }
    EXPECT_EQ(differences, 0) << "window " << size.width << " x " << size.height << ", panel " << panel.width
                              << " x " << panel.height << ": " << first;
  }
  EXPECT_EQ(CloseAndWait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Program, FractionalScale, ::testing::Values("1.25", "1.5"),
                         [](const auto& info) { return std::string(info.param[2] == '2' ? "Scale125" : "Scale150"); });

struct StartupErrorCase {
  const char* name;
  const char* executable;
  const char* message;  // the error box's text, also the line on standard error
};

void PrintTo(const StartupErrorCase& c, std::ostream* os) { *os << c.name; }

class StartupErrors : public ::testing::TestWithParam<StartupErrorCase> {};

// The error box (titled with the application's title) shows the message, the message
// is one line on standard error, the main window never shows, and closing the box
// ends the program with exit code 0.
TEST_P(StartupErrors, AreShownAndTheProgramEndsWithZero) {
  const StartupErrorCase& c = GetParam();
  XvfbServer server(1600, 1200);
  XScreen screen(server.Display().c_str());
  RunningProgram program(c.executable, server.Display());
  const unsigned long box = WaitForWindow(screen, "Pryn", kStartTimeoutMs);
  ASSERT_NE(box, 0u) << program.StandardError();
  EXPECT_EQ(screen.FindWindowByTitle(kCaption), 0u) << "the main window never shows";
  EXPECT_NE(program.StandardError().find(std::string(c.message) + "\n"), std::string::npos)
      << program.StandardError();
  const RootSize size = screen.ClientSize(box);
  SavePng(screen.GrabWindow(box), size.width, size.height, std::string("pryn-") + c.name + ".png");
  RequestClose(screen, box);
  EXPECT_EQ(program.WaitForExit(10000), 0);
  EXPECT_EQ(screen.FindWindowByTitle(kCaption), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Program, StartupErrors,
    ::testing::Values(
        StartupErrorCase{"MissingPicture", PRYN_EXE_WITHOUT_PICTURE, "Resource PRYNIMG not found"},
        StartupErrorCase{"UnknownFormProperty", PRYN_EXE_BAD_FORM,
                         "Error in form resource TFORM3, line 24: Property Wobble does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a display to open, the program ends at once, with one line on standard error
// that says so and the exit code of its other start-up errors, and no core dump.
struct NoDisplayCase {
  const char* name;
  const char* display;  // DISPLAY; empty for none
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, EndsTheProgramWithOneLineAndZero) {
  RunningProgram program(PRYN_EXE, GetParam().display, {"WAYLAND_DISPLAY="});
  EXPECT_EQ(program.WaitForExit(10000), 0);
  const std::string said = program.StandardError();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.starts_with("Could not open a display")) << said;
  EXPECT_TRUE(said.ends_with("\n")) << said;
}

INSTANTIATE_TEST_SUITE_P(Program, NoDisplay,
                         ::testing::Values(NoDisplayCase{"NoneSet", ""}, NoDisplayCase{"NoneAnswers", ":64999"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own command-line options reach it: with no DISPLAY set, -display names the server.
TEST(CommandLine, QtsDisplayOptionOpensTheWindowOnThatDisplay) {
  XvfbServer server(1600, 1200);
  XScreen screen(server.Display().c_str());
  RunningProgram program(PRYN_EXE, "", {"WAYLAND_DISPLAY="}, {"-display", server.Display()});
  const unsigned long window = WaitForWindow(screen, kCaption, kStartTimeoutMs);
  ASSERT_NE(window, 0u) << program.StandardError();
  RequestClose(screen, window);
  EXPECT_EQ(program.WaitForExit(10000), 0);
}

}  // namespace
