// The built program, end to end: started on a private X server, driven with real
// pointer events (XTest), and checked by reading back what the screen shows. One table
// of cases runs against each system's program: the Linux build on Xvfb, and, when a
// Windows build tree is given, Pryn.exe under Wine on Xvfb (ProgramSystem.h says how
// each is started).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramHarness.h"
#include "ProgramSystem.h"
#include "Screen.h"
#include "StepDrags.h"
#include "TempFolder.h"
#include "XInput.h"
#include "Xvfb.h"

namespace {

constexpr const char* kCaption = "Pryn Direct2D (zandr)";
// The memo's area in the client area at scale 1, and how many of its pixels a few typed
// letters change at least (the blinking caret changes far fewer).
constexpr int kMemoLeft = 671;
constexpr int kMemoTop = 24;
constexpr int kMemoWidth = 237;
constexpr int kMemoHeight = 524;
constexpr int kTypedPixels = 60;

// The two phases of the Qt program's start: its first frames drawn on the processor,
// and the graphics device's frames once it has taken over (its first frame reports the
// tiles under the panel up). A test holds the device back to choose the phase.
enum class TPhase { BeforeTheDeviceTakesOver, AfterTheDeviceTookOver };

const char* PhaseName(TPhase phase) {
  return phase == TPhase::BeforeTheDeviceTakesOver ? "BeforeTheDeviceTakesOver" : "AfterTheDeviceTookOver";
}

// One program on its own X server, its main window showing.
class ProgramTest : public ::testing::TestWithParam<const ProgramSystem*> {
 protected:
  const ProgramSystem& System() const { return *GetParam(); }

  void TearDown() override {
    program_.reset();
    System().AfterRun();
  }

  // Ends the program and the server, for a test that starts another.
  void Stop() {
    program_.reset();
    input_.reset();
    screen_.reset();
    server_.reset();
    hold_.clear();
    state_.reset();
  }

  // The phases of start-up the program has: both where the device can be held back.
  std::vector<TPhase> Phases() const {
    if (System().holdsDevice) return {TPhase::BeforeTheDeviceTakesOver, TPhase::AfterTheDeviceTookOver};
    return {TPhase::AfterTheDeviceTookOver};
  }

  // Starts the program in `phase`: before the device takes over, it is held back until
  // ReleaseDevice; after, it has taken over before this returns (the picture shown at
  // the start first), where it can be held back at all.
  void StartIn(TPhase phase, int screenWidth = 1600, int screenHeight = 1200, double scale = 1.0, int panelWidth = 667,
               int panelHeight = 552) {
    if (!System().holdsDevice) {
      ASSERT_NO_FATAL_FAILURE(Start(screenWidth, screenHeight, scale));
      return;
    }
    state_ = std::make_unique<TTempFolder>("pryn-end-to-end");
    hold_ = *state_ / "device-may-start";
    ASSERT_NO_FATAL_FAILURE(Start(screenWidth, screenHeight, scale,
                                  {"PRYN_TEST_HOLD_DEVICE=" + hold_, "QT_LOGGING_RULES=pryn.startup.debug=true"}));
    ExpectPicture(0, 0, panelWidth, panelHeight);
    if (phase == TPhase::AfterTheDeviceTookOver) {
      ASSERT_TRUE(TakeOver()) << program_->StandardError();
    } else {
      ASSERT_FALSE(TookOver()) << "the device took over while held back";
    }
  }

  // Whether the device has shown its first frame; only for a program started by StartIn.
  bool TookOver() { return program_->StandardError().find("tiles:") != std::string::npos; }

  // Lets a held device start; it takes over once the whole picture is up.
  void ReleaseDevice() {
    if (hold_.empty()) return;
    std::ofstream(hold_).put('\n');
  }

  // Releases the device and waits for it to take over; false if it does not.
  bool TakeOver() {
    ReleaseDevice();
    return program_->WaitForStandardError("tiles:", 20000);
  }

  // Still in `phase`: a held device has not taken over, a released one has.
  void ExpectStillIn(TPhase phase) {
    if (System().holdsDevice) {
      EXPECT_EQ(TookOver(), phase == TPhase::AfterTheDeviceTookOver) << PhaseName(phase);
    }
  }

  void StartServer(int width = 1600, int height = 1200) {
    server_ = std::make_unique<XvfbServer>(width, height);
    screen_ = std::make_unique<XScreen>(server_->Display().c_str());
    input_ = std::make_unique<XInput>(server_->Display().c_str());
    input_->MoveTo(width - 1, height - 1);  // out of the way
  }

  void Start(int screenWidth = 1600, int screenHeight = 1200, double scale = 1.0,
             std::vector<std::string> environment = {}) {
    StartServer(screenWidth, screenHeight);
    launched_ = std::chrono::steady_clock::now();
    program_ = System().Launch(System().program, server_->Display(), scale, std::move(environment));
    window_ = WaitForWindow(*screen_, kCaption, System().startTimeoutMs);
    ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
    if (System().placesWindow) {
      ASSERT_TRUE(MoveWindowTo(200, 150)) << "the main window stayed where it was";
    }
  }

  // Places the main window as a window manager would, so that positions left of and
  // above the window exist; false if it does not get there.
  bool MoveWindowTo(int x, int y) {
    XMoveWindow(screen_->Display(), window_, x, y);
    screen_->Sync();
    for (int i = 0; i < 100; ++i) {
      const RootPoint origin = screen_->ClientOrigin(window_);
      if (origin.x == x && origin.y == y) return true;
      SleepMs(20);
    }
    return false;
  }

  // Waits for the panel (w x h at the client's top-left) to show the picture at the offset.
  void ExpectPicture(int offsetX, int offsetY, int w = 667, int h = 552) {
    std::string first;
    std::vector<std::uint32_t> grab;
    const int differences = WaitForPicture(*screen_, window_, 0, 0, w, h, System().Picture(), offsetX, offsetY,
                                           System().frameTimeoutMs, &first, &grab);
    EXPECT_EQ(differences, 0) << "picture at offset (" << offsetX << "," << offsetY << "): " << first
                              << SaveFailed(grab, w, h);
  }

  // The first frame the panel (w x h at the client's top-left) presents shows the
  // picture at the offset: a frame that is wrong first and right later fails.
  void ExpectFirstFrame(int offsetX, int offsetY, int w = 667, int h = 552) {
    std::string first;
    std::vector<std::uint32_t> grab;
    const int differences = WaitForFirstFrame(*screen_, window_, 0, 0, w, h, System().Picture(), offsetX, offsetY,
                                              System().frameTimeoutMs, &first, &grab);
    EXPECT_EQ(differences, 0) << "first frame, picture at offset (" << offsetX << "," << offsetY << "): " << first
                              << SaveFailed(grab, w, h);
  }

  // Every event sent so far has been handled, the last frame shown: a drag of one
  // pixel to the right, the picture then shown at (offsetX + 1, offsetY). A check that
  // nothing changed follows it, so that it sees what the earlier events did.
  void DragOnePixelAndExpect(int offsetX, int offsetY, int w = 667, int h = 552) {
    Drag(1, 400, 200, 401, 200);
    ExpectPicture(offsetX + 1, offsetY, w, h);
  }

  // Saves a grab that failed a check beside the test's output; says where, to follow
  // the check's message.
  std::string SaveFailed(const std::vector<std::uint32_t>& grab, int w, int h) {
    if (grab.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return "";
    std::ostringstream name;
    for (const char* c = ::testing::UnitTest::GetInstance()->current_test_info()->name(); *c; ++c)
      name << (*c == '/' ? '-' : *c);
    name << "-" << ++failedShots_;
    const std::string path = Shot("failed-" + name.str());
    SavePng(grab, w, h, path);
    return " (the panel as seen: " + path + ")";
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
    ReleaseDevice();  // a held device would keep the program from ending
    RequestClose(*screen_, window_);
    return program_->WaitForExit(20000);
  }

  std::string Shot(const std::string& name) const { return "pryn-" + System().name + "-" + name + ".png"; }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<XScreen> screen_;
  std::unique_ptr<XInput> input_;
  std::unique_ptr<RunningProgram> program_;
  std::chrono::steady_clock::time_point launched_;
  unsigned long window_ = 0;
  std::unique_ptr<TTempFolder> state_;  // the program's files of this run
  std::string hold_;                    // the file a held device waits for; empty if not held
  int failedShots_ = 0;
};

std::string SystemName(const ::testing::TestParamInfo<const ProgramSystem*>& info) { return info.param->name; }

TEST_P(ProgramTest, StartsLaidOutWithThePictureAtTheTopLeft) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const RootSize client = screen_->ClientSize(window_);
  EXPECT_EQ(client.width, 912);
  EXPECT_EQ(client.height, 571);
  ExpectFirstFrame(0, 0);
  const auto firstFrame =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - launched_);
  std::cout << "Launch to the first exact frame: " << firstFrame.count() << " ms\n";

  const auto grab = screen_->GrabWindow(window_);
  SavePng(grab, client.width, client.height, Shot("start"));
  const auto at = [&](int x, int y) { return grab[static_cast<std::size_t>(y) * client.width + x]; };
  // The picture stops at the panel's edges: the notebook begins at x = 667 and the
  // status bar at y = 552, and neither shows the picture.
  int notebookMatches = 0, statusMatches = 0;
  for (int y = 0; y < 552; ++y) notebookMatches += at(667, y) == System().Picture().At(667, y);
  for (int x = 0; x < 667; ++x) statusMatches += at(x, 560) == System().Picture().At(x, 560);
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

TEST_P(ProgramTest, DraggingMovesThePictureExactly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);

  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10);
  const RootSize client = screen_->ClientSize(window_);
  SavePng(screen_->GrabWindow(window_), client.width, client.height, Shot("after-drag"));

  MoveTo(300, 300);  // no button: nothing moves
  MoveTo(200, 400);
  DragOnePixelAndExpect(30, -10);

  Drag(3, 200, 200, 190, 230);  // the right button drags too
  ExpectPicture(21, 20);

  MoveTo(300, 300);  // a double click begins a drag again without moving the picture
  for (int i = 0; i < 2; ++i) {
    input_->Press(1);
    input_->Release(1);
  }
  DragOnePixelAndExpect(21, 20);

  // With the left button the drag goes on outside the panel, at negative positions
  // too (as far left as the screen reaches), and a release out there ends it.
  const int left = System().leftmostX;
  MoveTo(10, 10);
  input_->Press(1);
  MoveTo(left, 5);
  ExpectPicture(22 + left - 10, 15);
  MoveTo(700, 5);
  ExpectPicture(712, 15);
  input_->Release(1);
  MoveTo(100, 100);
  // Out of view every offset looks alike: a drag back into view shows where it is, and
  // that the bare move after the release moved nothing.
  Drag(1, 400, 200, 90, 200);
  ExpectPicture(402, 15);

  Drag(1, 600, 300, 0, 300);
  Drag(1, 100, 300, 5, 285);
  ExpectPicture(-293, 0);
  EXPECT_EQ(CloseAndWait(), 0);
}

// A drag with any button goes on while the pointer is outside the window, and its
// release out there ends it: bare moves back over the panel leave the picture alone.
TEST_P(ProgramTest, ADragReleasedOutsideTheWindowEnds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  int x = 0, y = 0;
  for (const unsigned button : {3u, 2u, 1u}) {
    SCOPED_TRACE(button);
    MoveTo(300, 300);
    input_->Press(button);
    MoveTo(310, 400);
    MoveTo(330, 650);  // below the window's client area
    y += 350;
    x += 30;
    ExpectPicture(x, y);
    input_->Release(button);
    MoveTo(300, 300);  // back over the panel, no button held
    MoveTo(200, 100);
    DragOnePixelAndExpect(x, y);
    x += 1;
    Drag(1, 300, 400, 300, 50);  // the next drag starts afresh
    y -= 350;
    ExpectPicture(x, y);
  }
  EXPECT_EQ(CloseAndWait(), 0);
}

// A d2d1.dll lying beside the program (a downloads folder, say) is never loaded, even
// with Wine told to prefer a native copy: Direct2D comes from the system folder.
class PlantedLibraryTest : public ProgramTest {};

TEST_P(PlantedLibraryTest, ADirect2DLibraryBesideTheProgramIsNotLoaded) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pryn-planted-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(System().program, folder / "Pryn.exe");
  std::filesystem::copy_file(System().plantedD2D1, folder / "d2d1.dll");
  const std::filesystem::path mark = folder / "d2d1-was-loaded";

  StartServer();
  program_ = System().Launch((folder / "Pryn.exe").string(), server_->Display(), 1.0, {"WINEDLLOVERRIDES=d2d1=n,b"});
  window_ = WaitForWindow(*screen_, kCaption, System().startTimeoutMs);
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the planted d2d1.dll was loaded";
  ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
  ExpectPicture(0, 0);
  EXPECT_EQ(CloseAndWait(), 0);
  program_.reset();
  System().AfterRun();
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Program, PlantedLibraryTest, ::testing::ValuesIn(Direct2DSystems()), SystemName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlantedLibraryTest);

// Right after the first frame most of the picture may still be on its way to the
// device; dragging straight to its far corner must show it exactly all the same.
TEST_P(ProgramTest, DraggingToTheFarCornerRightAfterStartShowsThePictureExactly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  // Eight drags of (-596, -384) bring the picture's bottom-right corner to the panel's.
  for (int i = 0; i < 8; ++i) Drag(1, 600, 400, 4, 16);
  ExpectPicture(667 - 5435, 552 - 3624);
  EXPECT_EQ(CloseAndWait(), 0);
}

// Resizing the window lays the form out again: the panel takes what the notebook and
// the status bar leave it and shows the picture from the same place, and a drag after
// the resize still follows the pointer exactly. Sizes are in device pixels; at 1.5 the
// notebook and the status bar are 367.5 and 28.5 device pixels, so only the panel's
// whole pixels are compared.
struct ResizeCase {
  const char* name;
  double scale;
  int width, height;            // the client area asked for
  int panelWidth, panelHeight;  // the panel's whole device pixels then
};

const ResizeCase kResizes[] = {
    {"Wider", 1.0, 1012, 571, 767, 552},
    {"Taller", 1.0, 912, 671, 667, 652},
    {"Smaller", 1.0, 812, 471, 567, 452},
    {"WiderAndTallerAtOneAndAHalf", 1.5, 1518, 1008, 1150, 979},
};

TEST_P(ProgramTest, ResizingTheWindowShowsAsMuchOfThePictureAsThePanelHolds) {
  for (const ResizeCase& c : kResizes) {
    SCOPED_TRACE(c.name);
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, c.scale));
    ExpectPicture(0, 0);
    ResizeWindow(*screen_, window_, c.width, c.height);
    ExpectPicture(0, 0, c.panelWidth, c.panelHeight);
    // The notebook begins right of the panel and the status bar below it, and neither
    // shows the picture once the window has been laid out again: the panel took its
    // new size, not just the window.
    int columnMatches = 0, rowMatches = 0;
    for (int waited = 0; waited <= System().frameTimeoutMs; waited += 50) {
      const RootPoint origin = screen_->ClientOrigin(window_);
      const auto column = screen_->GrabRoot(origin.x + c.panelWidth + 3, origin.y, 1, c.panelHeight);
      const auto row = screen_->GrabRoot(origin.x, origin.y + c.panelHeight + 3, c.panelWidth, 1);
      columnMatches = rowMatches = 0;
      for (int y = 0; y < c.panelHeight; ++y)
        columnMatches += column[static_cast<std::size_t>(y)] == System().Picture().At(c.panelWidth + 3, y);
      for (int x = 0; x < c.panelWidth; ++x)
        rowMatches += row[static_cast<std::size_t>(x)] == System().Picture().At(x, c.panelHeight + 3);
      if (columnMatches < c.panelHeight / 10 && rowMatches < c.panelWidth / 10) break;
      SleepMs(50);
    }
    EXPECT_LT(columnMatches, c.panelHeight / 10) << "the picture goes on right of the panel";
    EXPECT_LT(rowMatches, c.panelWidth / 10) << "the picture goes on below the panel";
    Drag(1, 100, 100, 150, 140);  // uncovers the top-left corner, which is white
    ExpectPicture(50, 40, c.panelWidth, c.panelHeight);
    EXPECT_EQ(CloseAndWait(), 0);
  }
}

// On a screen of twice the density (Qt's scale factor on Linux, 192 DPI on Windows) the
// form and its controls scale by two, and one picture pixel is still one device pixel,
// so a drag follows the cursor exactly.
TEST_P(ProgramTest, AtTwiceTheDensityOnePicturePixelIsOneDevicePixel) {
  for (const TPhase phase : Phases()) {
    SCOPED_TRACE(PhaseName(phase));
    Stop();
    ASSERT_NO_FATAL_FAILURE(StartIn(phase, 2400, 1600, 2.0, 1334, 1104));
    const RootSize client = screen_->ClientSize(window_);
    EXPECT_EQ(client.width, 1824);
    EXPECT_EQ(client.height, 1142);
    ExpectPicture(0, 0, 1334, 1104);
    Drag(1, 100, 100, 130, 90);
    ExpectPicture(30, -10, 1334, 1104);
    Drag(1, 500, 500, 457, 531);  // odd positions: half of a unit at this density
    ExpectPicture(-13, 21, 1334, 1104);
    Drag(1, 301, 201, 334, 178);
    ExpectPicture(20, -2, 1334, 1104);
    ExpectStillIn(phase);
    EXPECT_EQ(CloseAndWait(), 0);
  }
}

// Typing into the memo, then dragging the picture with each button: the keyboard
// stays with the memo, and what is typed after each drag arrives there as well.
TEST_P(ProgramTest, DraggingThePictureLeavesTheKeyboardWithTheMemo) {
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

INSTANTIATE_TEST_SUITE_P(Program, ProgramTest, ::testing::ValuesIn(ProgramSystems()), SystemName);

// What only the Windows program has: densities of its own, read from the system at
// start-up. At 144 DPI the form is one and a half times its size, each size of its
// resource truncated to whole pixels (571 rows are 856, the status bar's 19 are 28, the
// notebook's 245 columns 367), and the picture is still one picture pixel per device pixel.
class WindowsProgramTest : public ProgramTest {};

TEST_P(WindowsProgramTest, At144DpiTheFormIsLaidOutAtOneAndAHalfItsSize) {
  ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, 1.5));
  const RootSize client = screen_->ClientSize(window_);
  EXPECT_EQ(client.width, 1368);
  EXPECT_EQ(client.height, 856);
  ExpectPicture(0, 0, 1001, 828);
  // The picture stops at the panel's edges: the notebook begins at x = 1001 and the
  // status bar at y = 828.
  const auto grab = screen_->GrabWindow(window_);
  const auto at = [&](int x, int y) { return grab[static_cast<std::size_t>(y) * client.width + x]; };
  int notebookMatches = 0, statusMatches = 0;
  for (int y = 0; y < 828; ++y) notebookMatches += at(1001, y) == System().Picture().At(1001, y);
  for (int x = 0; x < 1001; ++x) statusMatches += at(x, 840) == System().Picture().At(x, 840);
  EXPECT_LT(notebookMatches, 50);
  EXPECT_LT(statusMatches, 50);
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10, 1001, 828);
  Drag(1, 500, 500, 457, 531);
  ExpectPicture(-13, 21, 1001, 828);
  EXPECT_EQ(CloseAndWait(), 0);
}

// The first window opens on the work area of a 1920 x 1080 screen (the screen less a
// taskbar, which Wine reads from the root window's _NET_WORKAREA), its caption in
// reach, at every density: at its own size where that fits, else made to fit.
struct WorkAreaCase {
  double scale;
  struct {
    int left, top, right, bottom;
  } work;
  int clientWidth, clientHeight;  // 0: as large as fits
};

TEST_P(WindowsProgramTest, TheFirstWindowOpensOnTheWorkAreaAtEveryDensity) {
  const WorkAreaCase cases[] = {
      {1.0, {0, 40, 1920, 1080}, 912, 571},   // a taskbar at the top
      {1.0, {80, 0, 1920, 1080}, 912, 571},   // at the left
      {1.5, {0, 40, 1920, 1080}, 1368, 856},  //
      {2.0, {0, 0, 1920, 1040}, 1824, 0},     // at the bottom: too tall for it
      {2.0, {0, 40, 1920, 1080}, 1824, 0},    // at the top
  };
  for (const WorkAreaCase& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + ", work area from (" + std::to_string(c.work.left) + "," +
                 std::to_string(c.work.top) + ")");
    StartServer(1920, 1080);
    long area[4] = {c.work.left, c.work.top, c.work.right - c.work.left, c.work.bottom - c.work.top};
    XChangeProperty(screen_->Display(), DefaultRootWindow(screen_->Display()),
                    XInternAtom(screen_->Display(), "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area), 4);
    screen_->Sync();
    program_ = System().Launch(System().program, server_->Display(), c.scale);
    window_ = WaitForWindow(*screen_, kCaption, System().startTimeoutMs);
    ASSERT_NE(window_, 0u) << "no main window; the program said: " << program_->StandardError();
    const RootPoint origin = screen_->ClientOrigin(window_);
    const RootSize client = screen_->ClientSize(window_);
    // The caption is above the client area, on the work area; the window is within it.
    EXPECT_GT(origin.y, c.work.top);
    EXPECT_GE(origin.x, c.work.left);
    EXPECT_LE(origin.x + client.width, c.work.right);
    EXPECT_LE(origin.y + client.height, c.work.bottom);
    EXPECT_EQ(client.width, c.clientWidth);
    if (c.clientHeight > 0) {
      EXPECT_EQ(client.height, c.clientHeight);
    } else {
      // Made to fit: all of the work area's height but the frame's.
      EXPECT_LT(client.height, 1142);
      EXPECT_GT(client.height, (c.work.bottom - c.work.top) - 120);
    }
    // Laid out at the size it has: the picture fills the panel, the status bar below it.
    ExpectPicture(0, 0, client.width * 667 / 912, 100);
    EXPECT_EQ(CloseAndWait(), 0);
    Stop();
    System().AfterRun();
  }
}

#ifdef PRYN_WINDOWS_PANEL_DISTURBER
// Other programs and the system invalidate the panel out of step with the program's own
// painting (a colour change redraws every window): at whatever moment that comes, even
// between the program's frame and the forms library's handling after it, the panel
// shows the picture afterwards, never its own look. Each disturbance runs in a process
// of its own, which returns once the panel has nothing left to paint.
TEST_P(WindowsProgramTest, InvalidationsFromOtherProgramsLeaveThePictureShowing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  const auto disturb = [&](const std::string& command, const std::string& argument, std::string* said = nullptr) {
    RunningProgram disturber(PRYN_WINE_RUN, server_->Display(), {}, {PRYN_WINDOWS_PANEL_DISTURBER, command, argument});
    const int code = disturber.WaitForExit(60000);
    if (said) *said = disturber.StandardError();
    return code;
  };
  const auto covered = [&] {
    return WaitForPicture(*screen_, window_, 0, 0, 667, 552, System().Picture(), 0, 0, System().frameTimeoutMs) != 0;
  };
  constexpr int kBursts = 8;
  int coveredBursts = 0;
  for (int burst = 0; burst < kBursts; ++burst) {
    ASSERT_EQ(disturb("burst", "200"), 0) << "no panel to invalidate";
    coveredBursts += covered();
  }
  // The button face switched to another colour and back, twice: the desktop ends with
  // the colour it had.
  constexpr int kSwitches = 4;
  int coveredSwitches = 0;
  std::string original;
  for (int i = 0; i < kSwitches; ++i) {
    std::string said;
    ASSERT_EQ(disturb("colour", i % 2 == 0 ? "C87828" : original, &said), 0) << "no panel, or no colour set";
    if (i == 0) {
      const std::size_t end = said.find_last_not_of("\r\n");
      ASSERT_NE(end, std::string::npos);
      ASSERT_GE(end, 5u);
      original = said.substr(end - 5, 6);
    }
    coveredSwitches += covered();
  }
  EXPECT_EQ(coveredBursts, 0) << "of " << kBursts << " bursts of invalidations left the panel without the picture";
  EXPECT_EQ(coveredSwitches, 0) << "of " << kSwitches << " colour switches left the panel without the picture";
  EXPECT_EQ(CloseAndWait(), 0);
}
#endif

INSTANTIATE_TEST_SUITE_P(Program, WindowsProgramTest, ::testing::ValuesIn(Direct2DSystems()), SystemName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsProgramTest);

// What only the Qt program has: fractional scale factors, Qt's logging rules, and an
// icon the program sets on its window itself.
class QtProgramTest : public ProgramTest {};

// At a scale factor of 1.5 the form's sizes are not whole device pixels; the panel
// still shows one picture pixel per device pixel, and drags follow the pointer. The
// processor cannot draw the picture exactly at a fractional ratio, so the device
// draws from the first frame on: there is no phase before it takes over.
TEST_P(QtProgramTest, AtOneAndAHalfOnePicturePixelIsOneDevicePixel) {
  ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, 1.5, {"QT_LOGGING_RULES=pryn.startup.debug=true"}));
  // The panel is 667 x 552 units, 1000.5 x 828 device pixels: test the whole ones.
  ExpectPicture(0, 0, 1000, 828);
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10, 1000, 828);
  Drag(1, 500, 500, 457, 531);
  ExpectPicture(-13, 21, 1000, 828);
  Drag(1, 301, 201, 334, 178);
  ExpectPicture(20, -2, 1000, 828);
  EXPECT_EQ(CloseAndWait(), 0);
  std::vector<std::string> keys;
  for (const StartupReport& report : ParseStartupReports(program_->StandardError())) keys.push_back(report.key);
  const auto device = std::find(keys.begin(), keys.end(), "device"),
             frame = std::find(keys.begin(), keys.end(), "frame");
  EXPECT_TRUE(device != keys.end() && device < frame) << "the first frame came before the device";
}

TEST_P(QtProgramTest, TheWindowCarriesTheProgramsIcon) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectPicture(0, 0);
  ::Display* display = screen_->Display();
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  unsigned long width = 0, height = 0;
  for (int i = 0; i < 100 && width == 0; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window_, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      if (format == 32 && count == 2) {
        width = static_cast<unsigned long>(reinterpret_cast<long*>(data)[0]);
        height = static_cast<unsigned long>(reinterpret_cast<long*>(data)[1]);
      }
      XFree(data);
    }
    if (width == 0) SleepMs(50);
  }
  EXPECT_GT(width, 0u) << "no _NET_WM_ICON on the main window";
  EXPECT_EQ(width, height);
  EXPECT_EQ(CloseAndWait(), 0);
}

// Where start-up time goes is reported through Qt's logging category "pryn.startup",
// silent unless Qt's logging rules turn it on. Each phase is reported once, when it
// ends, and the phases end in the order start-up runs through them.
TEST_P(QtProgramTest, ReportsTheStartupPhasesOnlyWhenQtsRulesAskForThem) {
  struct Case {
    const char* name;
    const char* rules;  // QT_LOGGING_RULES; null leaves it unset
    bool reported;
  };
  for (const Case& c :
       {Case{"Unset", nullptr, false}, Case{"Enabled", "pryn.startup.debug=true", true},
        Case{"Disabled", "pryn.startup.debug=false", false}, Case{"OtherCategory", "qt.qpa.gl.debug=false", false}}) {
    SCOPED_TRACE(c.name);
    Stop();
    std::vector<std::string> environment;
    if (c.rules) environment.push_back(std::string("QT_LOGGING_RULES=") + c.rules);
    ASSERT_NO_FATAL_FAILURE(Start(1600, 1200, 1.0, environment));
    ExpectPicture(0, 0);
    // The device may come after the first frame, and the tiles with the device's first
    // frame once the whole picture is up: the program runs until they are reported.
    for (int waited = 0; c.reported && waited < 10000 && program_->StandardError().find("tiles:") == std::string::npos;
         waited += 50)
      SleepMs(50);
    EXPECT_EQ(CloseAndWait(), 0);
    const std::string said = program_->StandardError();
    const std::vector<StartupReport> reports = ParseStartupReports(said);
    if (!c.reported) {
      EXPECT_TRUE(reports.empty()) << said;
      EXPECT_EQ(said.find("pryn.startup"), std::string::npos) << said;
      continue;
    }
    std::vector<std::string> keys;
    keys.reserve(reports.size());
    for (const StartupReport& report : reports) keys.push_back(report.key);
    // The window is asked to show once the form is made, and the first frame comes
    // after it. The OpenGL context may come before or after either (the first frames
    // are then drawn on the processor), but always before the tiles go up on it.
    const auto at = [&keys](const char* key) {
      return static_cast<int>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    };
    ASSERT_EQ(keys.size(), 7u) << said;
    for (const char* key : {"main", "application", "form", "shown", "device", "tiles", "frame"})
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key << " in " << said;
    EXPECT_EQ(at("main"), 0) << said;
    EXPECT_EQ(at("application"), 1) << said;
    EXPECT_LT(at("form"), at("shown")) << said;
    EXPECT_LT(at("device"), at("tiles")) << said;
    EXPECT_LT(at("shown"), at("tiles")) << said;
    EXPECT_LT(at("shown"), at("frame")) << said;
    // At scale 1 on X11 the first frame does not wait for the device: it is drawn on
    // the processor, and the tiles go up after it.
    EXPECT_LT(at("frame"), at("tiles")) << said;
    for (std::size_t i = 1; i < reports.size(); ++i)
      EXPECT_LE(reports[i - 1].monotonicMs, reports[i].monotonicMs) << said;
  }
}

// At fractional scale factors the panel's native window is a whole number of device
// pixels that rounding may make a pixel larger than the panel's share of the window:
// for a table of window sizes, every column and row of that window shows the picture.
TEST_P(QtProgramTest, EveryPixelOfThePanelShowsThePictureAtEveryWindowSizeAtFractionalScales) {
  for (const double scale : {1.25, 1.5}) {
    SCOPED_TRACE(scale);
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, scale));
    const struct {
      int width, height;
    } sizes[] = {{1366, 851}, {1367, 852}, {1368, 853}, {1369, 854}, {1370, 855},
                 {1371, 856}, {1373, 857}, {1375, 858}, {1377, 859}, {1379, 860}};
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
        differences =
            CountDifferences(screen_->GrabWindow(surface), panel.width, panel.height, System().Picture(), 0, 0, &first);
      }
      EXPECT_EQ(differences, 0) << "window " << size.width << " x " << size.height << ", panel " << panel.width << " x "
                                << panel.height << ": " << first;
    }
    EXPECT_EQ(CloseAndWait(), 0);
  }
}

// Where the picture lies in the program's file: the offset of its first bytes, found by
// looking for them; -1 when they are not there.
long long PictureOffsetIn(const std::string& executable, const std::string& pictureFile, std::size_t* pictureBytes) {
  std::ifstream pictureIn(pictureFile, std::ios::binary);
  const std::vector<char> picture((std::istreambuf_iterator<char>(pictureIn)), std::istreambuf_iterator<char>());
  *pictureBytes = picture.size();
  std::ifstream programIn(executable, std::ios::binary);
  const std::vector<char> program((std::istreambuf_iterator<char>(programIn)), std::istreambuf_iterator<char>());
  if (picture.size() < 4096) return -1;
  const auto found = std::search(program.begin(), program.end(),
                                 std::boyer_moore_horspool_searcher(picture.begin(), picture.begin() + 4096));
  if (found == program.end()) return -1;
  return found - program.begin();
}

// The resident bytes of the mappings of `file` in process `pid` that hold any of the
// file's bytes [begin, end), from /proc/<pid>/smaps; *covered is how many of those
// bytes the mappings hold.
std::size_t ResidentBytesOfFileRange(int pid, const std::string& file, unsigned long long begin, unsigned long long end,
                                     unsigned long long* covered) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::size_t resident = 0;
  *covered = 0;
  bool holds = false;
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long long low = 0, high = 0, offset = 0;
    char permissions[8] = {};
    char path[512] = {};
    // A mapping's first line: low-high perms offset dev inode [path]; its fields follow.
    if (line.find('-') < line.find(' ') &&
        std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %511s", &low, &high, permissions, &offset, path) >= 4) {
      const unsigned long long first = std::max(begin, offset), last = std::min(end, offset + (high - low));
      holds = path == file && first < last;
      if (holds) *covered += last - first;
      continue;
    }
    unsigned long kb = 0;
    if (holds && std::sscanf(line.c_str(), "Rss: %lu kB", &kb) == 1) resident += kb * 1024;
  }
  return resident;
}

// Once every tile of the picture is on the graphics device, the pages of the program's
// file that hold the picture leave its resident memory, and a drag about the picture
// (drawn from the device alone) brings none of them back.
TEST_P(QtProgramTest, ThePicturesPagesGoBackToTheSystemOnceAllTilesAreUp) {
  const std::string executable = std::filesystem::canonical(System().program).string();
  std::size_t pictureBytes = 0;
  const long long offset = PictureOffsetIn(executable, System().pictureFile, &pictureBytes);
  ASSERT_GE(offset, 0) << "the picture's bytes are not in " << executable;
  const auto begin = static_cast<unsigned long long>(offset), end = begin + pictureBytes;
  // Well below the picture: what stays is the rest of the mapping's read-only data.
  const std::size_t allowed = pictureBytes / 8;

  // The device takes over once every tile is up: until then the pages can be few only
  // because the frames drawn on the processor read little of the picture so far.
  ASSERT_NO_FATAL_FAILURE(StartIn(TPhase::AfterTheDeviceTookOver));
  unsigned long long covered = 0;
  std::size_t resident = ResidentBytesOfFileRange(program_->Pid(), executable, begin, end, &covered);
  ASSERT_EQ(covered, pictureBytes) << "the picture is not mapped from the program's file";
  // The rows go back after the device's first frame, between events, with no input.
  std::size_t most = resident;
  for (int i = 0; i < 600 && resident >= allowed; ++i) {
    SleepMs(50);
    resident = ResidentBytesOfFileRange(program_->Pid(), executable, begin, end, &covered);
    most = std::max(most, resident);
  }
  EXPECT_LT(resident, allowed) << "resident bytes of the picture's mapping: " << resident << " (at most " << most
                               << " seen)";
  for (int i = 0; i < 8; ++i) Drag(1, 600, 400, 4, 16);
  ExpectPicture(667 - 5435, 552 - 3624);
  EXPECT_LT(ResidentBytesOfFileRange(program_->Pid(), executable, begin, end, &covered), allowed)
      << "drawing the picture touched its pages again";
  EXPECT_EQ(CloseAndWait(), 0);
}

// The first frames are drawn on the processor and the graphics device takes over once
// the whole picture is up (its first frame reports the tiles under the panel up): a
// drag begun before and held still until the device has taken over goes on exactly,
// and so do the next. The device is held back until the drag has begun.
TEST_P(QtProgramTest, ADragHeldWhileTheDeviceTakesOverGoesOnExactly) {
  ASSERT_NO_FATAL_FAILURE(StartIn(TPhase::BeforeTheDeviceTakesOver));
  MoveTo(300, 300);
  input_->Press(1);
  MoveTo(290, 295);
  ExpectPicture(-10, -5);
  ASSERT_FALSE(TookOver()) << "the device took over before the drag began";
  ASSERT_TRUE(TakeOver()) << program_->StandardError();
  MoveTo(250, 270);
  ExpectPicture(-50, -30);
  input_->Release(1);
  MoveTo(100, 100);
  DragOnePixelAndExpect(-50, -30);
  Drag(1, 100, 100, 130, 140);
  ExpectPicture(-19, 10);
  EXPECT_EQ(CloseAndWait(), 0);
}

// The font configuration (fonts.conf and the dozens of files it includes) is read once
// in a start: read on a thread of its own while Qt starts, and never again by Qt when
// the form first measures its text. A configuration of the test's own includes the
// system's; every opening of it is counted over a start, a drag and the close.
TEST_P(QtProgramTest, ReadsTheFontConfigurationOnce) {
  const TTempFolder folder("pryn-fonts");
  const std::filesystem::path configuration = folder.Path() / "fonts.conf";
  std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                  "</fontconfig>\n";
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, configuration.c_str(), IN_OPEN), 0);
  Stop();
  ASSERT_NO_FATAL_FAILURE(Start(1600, 1200, 1.0, {"FONTCONFIG_FILE=" + configuration.string()}));
  ExpectPicture(0, 0);
  Drag(1, 100, 100, 130, 90);
  ExpectPicture(30, -10);
  EXPECT_EQ(CloseAndWait(), 0);
  int openings = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_OPEN) ++openings;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  EXPECT_EQ(openings, 1) << program_->StandardError();
}

// At every scale Qt may have, whole or fractional, the pointer's position converts to
// the same device pixels on every path input takes: the widget's events while the
// frames are drawn on the processor, the GPU surface's once the device has taken over.
// A table of drags with whole, odd and one-pixel steps, each button, out past the
// panel's edge: after each, every whole device pixel of the panel shows the picture
// moved exactly as far as the pointer. Where Qt's ratio is whole the table runs with
// the device held back, then again once it has taken over; where it is fractional the
// device draws from the first frame.
TEST_P(QtProgramTest, EveryDragMovesThePictureExactlyAtEveryScaleBeforeAndAfterTheTakeOver) {
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const bool whole = scale == std::floor(scale);
    // The panel's whole device pixels: it is 667 x 552 units.
    const int w = static_cast<int>(667 * scale), h = static_cast<int>(552 * scale);
    Stop();
    if (whole) {
      ASSERT_NO_FATAL_FAILURE(StartIn(TPhase::BeforeTheDeviceTakesOver, 2400, 1600, scale, w, h));
    } else {
      ASSERT_NO_FATAL_FAILURE(Start(2400, 1600, scale));
      ExpectPicture(0, 0, w, h);
    }
    int offsetX = 0, offsetY = 0;
    for (const TPhase phase : whole ? Phases() : std::vector<TPhase>{TPhase::AfterTheDeviceTookOver}) {
      SCOPED_TRACE(PhaseName(phase));
      if (whole && phase == TPhase::AfterTheDeviceTookOver) {
        ASSERT_TRUE(TakeOver()) << program_->StandardError();
      }
      for (const StepDrag& drag : kStepDrags) {
        SCOPED_TRACE(drag.name);
        MoveTo(drag.x, drag.y);
        input_->Press(drag.button);
        for (const auto& [dx, dy] : drag.path) MoveTo(drag.x + dx, drag.y + dy);
        input_->Release(drag.button);
        MoveTo(w + 50, 20);  // over the notebook, clear of the panel
        offsetX += drag.path.back().first;
        offsetY += drag.path.back().second;
        ExpectPicture(offsetX, offsetY, w, h);
        if (HasFailure()) return;
      }
      if (whole) ExpectStillIn(phase);
    }
    EXPECT_EQ(CloseAndWait(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Program, QtProgramTest, ::testing::ValuesIn(QtSystems()), SystemName);

// A start-up error: the error box (titled with the application's title) shows the
// message, the message is one line on standard error, the main window never shows,
// and closing the box ends the program with exit code 0.
class StartupErrors : public ::testing::TestWithParam<StartupErrorCase> {
 protected:
  void TearDown() override { GetParam().system->AfterRun(); }
};

TEST_P(StartupErrors, AreShownAndTheProgramEndsWithZero) {
  const StartupErrorCase& c = GetParam();
  const ProgramSystem& system = *c.system;
  XvfbServer server(1600, 1200);
  XScreen screen(server.Display().c_str());
  std::unique_ptr<RunningProgram> program = system.Launch(c.executable, server.Display(), 1.0);
  const unsigned long box = WaitForWindow(screen, "Pryn", system.startTimeoutMs);
  ASSERT_NE(box, 0u) << program->StandardError();
  EXPECT_EQ(screen.FindWindowByTitle(kCaption), 0u) << "the main window never shows";
  // The box paints its icon, its text and its button after it appears: wait for text.
  int dark = 0;
  for (int waited = 0; waited < system.frameTimeoutMs && dark < 100; waited += 100) {
    SleepMs(100);
    dark = 0;
    for (std::uint32_t p : screen.GrabWindow(box))
      dark += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
  }
  EXPECT_GE(dark, 100) << "no text in the error box";
  const RootSize size = screen.ClientSize(box);
  SavePng(screen.GrabWindow(box), size.width, size.height, "pryn-" + system.name + "-" + c.name + ".png");
  // Still with the box up and the program running, there is no main window.
  ASSERT_EQ(program->WaitForExit(0), -1) << "the program ended before its box was answered";
  EXPECT_EQ(screen.FindWindowByTitle(kCaption), 0u) << "the main window shows behind the error box";
  RequestClose(screen, box);
  EXPECT_EQ(program->WaitForExit(20000), 0);
  EXPECT_NE(program->StandardError().find(c.message + system.lineEnd), std::string::npos) << program->StandardError();
}

INSTANTIATE_TEST_SUITE_P(Program, StartupErrors, ::testing::ValuesIn(StartupErrorCases()),
                         [](const auto& info) { return info.param.system->name + "_" + info.param.name; });

// Without a display to open, the program ends at once, with one line on standard error
// that says so and the exit code of its other start-up errors, and no core dump.
struct NoDisplayCase {
  const char* name;
  const char* display;  // DISPLAY; empty for none, null for a display number no server has
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

// A display no X server answers, nor can answer while this lives: the TCP port of an X
// display on the loopback address (6000 + n), bound by the test and never listened on,
// so that a connection to it is refused at once and no server can bind it meanwhile.
// The kernel says which port is free by letting the bind succeed; no file is written.
class TUnansweredDisplay {
 public:
  TUnansweredDisplay() {
    for (int n = 999; n > 100 && display_.empty(); --n) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return;
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);  // a server's, or another run's: not ours to use
        continue;
      }
      socket_ = fd;
      display_ = "127.0.0.1:" + std::to_string(n);
    }
  }
  ~TUnansweredDisplay() {
    if (socket_ >= 0) close(socket_);
  }
  TUnansweredDisplay(const TUnansweredDisplay&) = delete;
  TUnansweredDisplay& operator=(const TUnansweredDisplay&) = delete;

  // "127.0.0.1:<n>"; empty when no port could be had.
  const std::string& Display() const { return display_; }

 private:
  int socket_ = -1;
  std::string display_;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, EndsTheProgramWithOneLineAndZero) {
  TUnansweredDisplay unanswered;
  const std::string display = GetParam().display ? GetParam().display : unanswered.Display();
  ASSERT_TRUE(GetParam().display || !display.empty()) << "no display number to be had";
  RunningProgram program(PRYN_EXE, display, {"WAYLAND_DISPLAY="});
  EXPECT_EQ(program.WaitForExit(10000), 0);
  const std::string said = program.StandardError();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.starts_with("Could not open a display")) << said;
  EXPECT_TRUE(said.ends_with("\n")) << said;
}

INSTANTIATE_TEST_SUITE_P(Program, NoDisplay,
                         ::testing::Values(NoDisplayCase{"NoneSet", ""}, NoDisplayCase{"NoneAnswers", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever locale the environment sets, or none (a service, a container), the program
// starts and ends without a word on standard error: Qt 6.8 would say four lines about
// a locale that is not UTF-8.
struct LocaleCase {
  const char* name;
  std::vector<std::string> environment;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class AnyLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(AnyLocale, TheProgramSaysNothingOnStandardError) {
  XvfbServer server(1600, 1200);
  XScreen screen(server.Display().c_str());
  // A runtime folder of its own (mode 0700), as a session has; without one Qt says so.
  const TTempFolder runtime("pryn-locale");
  std::vector<std::string> environment = {
      "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + runtime.Path().string(), "LANG=", "LANGUAGE=", "LC_ALL=", "LC_CTYPE="};
  environment.insert(environment.end(), GetParam().environment.begin(), GetParam().environment.end());
  RunningProgram program(PRYN_EXE, server.Display(), environment);
  const unsigned long window = WaitForWindow(screen, kCaption, 30000);
  ASSERT_NE(window, 0u) << program.StandardError();
  RequestClose(screen, window);
  EXPECT_EQ(program.WaitForExit(10000), 0);
  EXPECT_EQ(program.StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Program, AnyLocale,
                         ::testing::Values(LocaleCase{"NoneSet", {}}, LocaleCase{"C", {"LC_ALL=C"}},
                                           LocaleCase{"Utf8", {"LANG=C.UTF-8"}},
                                           LocaleCase{"OneTheSystemLacks", {"LANG=xx_XX.ISO-8859-1"}},
                                           LocaleCase{"CharacterTypeC", {"LANG=C.UTF-8", "LC_CTYPE=C"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own command-line options reach it: with no DISPLAY set, -display names the server.
TEST(CommandLine, QtsDisplayOptionOpensTheWindowOnThatDisplay) {
  XvfbServer server(1600, 1200);
  XScreen screen(server.Display().c_str());
  RunningProgram program(PRYN_EXE, "", {"WAYLAND_DISPLAY="}, {"-display", server.Display()});
  const unsigned long window = WaitForWindow(screen, kCaption, 30000);
  ASSERT_NE(window, 0u) << program.StandardError();
  RequestClose(screen, window);
  EXPECT_EQ(program.WaitForExit(10000), 0);
}

}  // namespace
