// The Windows program, end to end: Pryn.exe of a Windows build started under Wine on
// a private X server (through scripts/wine-run, which keeps the project's Wine prefix),
// driven with real pointer events (XTest) and checked by reading back what the screen
// shows, as the Linux program is in EndToEndTest.cpp.
//
// With no window manager the X window that carries the caption is the client area.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "ProgramHarness.h"
#include "Screen.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

constexpr const char* kCaption = "Pryn Direct2D (zandr)";
// Wine starts its own services with the first program; the prefix is made before.
constexpr int kStartTimeoutMs = 60000;
constexpr int kFrameTimeoutMs = 10000;

const ReferencePicture& Picture() {
  static const ReferencePicture picture(PRYN_PICTURE);
  return picture;
}

// Runs scripts/wine-run with one option (--prepare, --kill); true when it succeeded.
bool WineRun(const char* option) {
  return std::system((std::string("'") + PRYN_WINE_RUN + "' " + option + " >/dev/null 2>&1").c_str()) == 0;
}

// One Windows program under Wine on its own X server.
class WineProgramTest : public ::testing::Test {
 protected:
  // Wine processes left by programs run without a display (the prefix's set-up, the
  // unit tests) would give this test's programs a default screen size: they go first.
  static void SetUpTestSuite() {
    ASSERT_TRUE(WineRun("--prepare")) << "could not make the Wine prefix";
    WineRun("--kill");
  }

  // Every Wine process of the prefix ends with the test: the next test has another
  // X server, and Wine's desktop process would still be tied to this one.
  void TearDown() override { WineRun("--kill"); }

  void StartServer(int width = 1600, int height = 1200) {
    server_ = std::make_unique<XvfbServer>(width, height);
    screen_ = std::make_unique<XScreen>(server_->Display().c_str());
    input_ = std::make_unique<XInput>(server_->Display().c_str());
    input_->MoveTo(width - 1, height - 1);  // out of the way
  }

  void Launch(const char* executable, std::vector<std::string> environment = {}) {
    launched_ = std::chrono::steady_clock::now();
    program_ = std::make_unique<RunningProgram>(PRYN_WINE_RUN, server_->Display(), environment,
                                                std::vector<std::string>{executable});
  }

  void Start() {
    StartServer();
    Launch(PRYN_WINDOWS_EXE);
    window_ = WaitForWindow(*screen_, kCaption, kStartTimeoutMs);
    ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
  }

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

  int CloseAndWait() {
    RequestClose(*screen_, window_);
    return program_->WaitForExit(20000);
  }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XScreen> screen_;
  std::unique_ptr<XInput> input_;
  std::unique_ptr<RunningProgram> program_;
  std::chrono::steady_clock::time_point launched_;
  unsigned long window_ = 0;
};

TEST_F(WineProgramTest, StartsLaidOutWithThePictureExactAtTheTopLeft) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const RootSize client = screen_->ClientSize(window_);
  EXPECT_EQ(client.width, 912);
  EXPECT_EQ(client.height, 571);
  ExpectPicture(0, 0);
  const auto firstFrame = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - launched_);
  std::cout << "Launch to the first exact frame: " << firstFrame.count() << " ms\n";

  const auto grab = screen_->GrabWindow(window_);
  SavePng(grab, client.width, client.height, "pryn-wine-start.png");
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

TEST_F(WineProgramTest, DraggingMovesThePictureExactly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);

  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10);
  const RootSize client = screen_->ClientSize(window_);
  SavePng(screen_->GrabWindow(window_), client.width, client.height, "pryn-wine-after-drag.png");

  MoveTo(300, 300);  // no button: nothing moves
  MoveTo(200, 400);
  SleepMs(200);
  ExpectPicture(30, -10);

  Drag(3, 200, 200, 190, 230);  // the right button drags too
  ExpectPicture(20, 20);

  // With the left button the drag goes on outside the panel, into the notebook and
  // left of the window, and a release out there ends it.
  MoveTo(10, 10);
  input_->Press(1);
  MoveTo(-3, 5);
  ExpectPicture(7, 15);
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

TEST_F(WineProgramTest, WideningTheWindowShowsMoreOfThePictureAndWhiteBeyond) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  ResizeWindow(*screen_, window_, 1012, 571);
  ExpectPicture(0, 0, 767, 552);
  Drag(1, 100, 100, 150, 140);  // uncovers the top-left corner, which is white
  ExpectPicture(50, 40, 767, 552);
  EXPECT_EQ(CloseAndWait(), 0);
}

// A build without the picture: the system's message box, titled with the application's
// title, shows the message, which is also one line on standard error; the main window
// never shows, and closing the box ends the program with exit code 0.
TEST_F(WineProgramTest, MissingPictureIsShownInTheErrorBoxAndTheProgramEndsWithZero) {
  StartServer();
  Launch(PRYN_WINDOWS_EXE_WITHOUT_PICTURE);
  const unsigned long box = WaitForWindow(*screen_, "Pryn", kStartTimeoutMs);
  ASSERT_NE(box, 0u) << program_->StandardError();
  EXPECT_EQ(screen_->FindWindowByTitle(kCaption), 0u) << "the main window never shows";
  // The box paints its icon, its text and its button after it appears: wait for text.
  const RootSize size = screen_->ClientSize(box);
  int dark = 0;
  for (int waited = 0; waited < kFrameTimeoutMs && dark < 100; waited += 100) {
    SleepMs(100);
    dark = 0;
    for (std::uint32_t c : screen_->GrabWindow(box))
      dark += ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80;
  }
  EXPECT_GE(dark, 100) << "no text in the error box";
  SavePng(screen_->GrabWindow(box), size.width, size.height, "pryn-wine-missing-picture.png");
  RequestClose(*screen_, box);
  EXPECT_EQ(program_->WaitForExit(20000), 0);
  // The C runtime writes standard error in text mode: the line ends in CR LF.
  EXPECT_NE(program_->StandardError().find("Resource PRYNIMG not found\r\n"), std::string::npos)
      << program_->StandardError();
  EXPECT_EQ(screen_->FindWindowByTitle(kCaption), 0u);
}


// The same program on a screen of 192 DPI (Wine's LogPixels): the form and its
// controls scale by two, and one picture pixel is still one screen pixel, so a drag
// follows the cursor exactly.
class WineProgramAt192DpiTest : public WineProgramTest {
 protected:
  static void SetUpTestSuite() {
    WineProgramTest::SetUpTestSuite();
    ASSERT_TRUE(SetLogPixels("reg add \"HKCU\\Control Panel\\Desktop\" /v LogPixels /t REG_DWORD /d 192 /f"));
  }
  static void TearDownTestSuite() {
    SetLogPixels("reg delete \"HKCU\\Control Panel\\Desktop\" /v LogPixels /f");
    WineRun("--kill");
  }
  // Changes the prefix's screen density; programs started afterwards see it. Wine's
  // desktop process, started here without a display, must not outlive the change: it
  // would keep a default screen size for the programs that follow.
  static bool SetLogPixels(const std::string& command) {
    WineRun("--kill");
    const bool done =
        std::system(("DISPLAY= '" + std::string(PRYN_WINE_RUN) + "' " + command + " >/dev/null 2>&1").c_str()) == 0;
    WineRun("--kill");
    return done;
  }
};

TEST_F(WineProgramAt192DpiTest, LayoutScalesByTwoAndAPicturePixelIsAScreenPixel) {
  StartServer(2400, 1600);
  Launch(PRYN_WINDOWS_EXE);
  window_ = WaitForWindow(*screen_, kCaption, kStartTimeoutMs);
  ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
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

}  // namespace
