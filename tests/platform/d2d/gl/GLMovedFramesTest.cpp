// Frames that are the last one moved by whole pixels: the render target moves what the
// window shows on the X server and draws and presents only what that leaves to fill.
// Every frame of every drag is read back from the test's own Xvfb and compared pixel
// for pixel with the picture; the target's presentation counts tell which frames took
// the moved path and which were drawn whole. Also while another window covers part of
// the window and is then taken away, and while the window lies partly off the screen.
#include <gtest/gtest.h>

#include <QWindow>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "D2D1.h"
#include "GLRenderTarget.h"
#include "GLTestWindow.h"
#include "Screen.h"
#include "TestApplication.h"
#include "TestPattern.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPictureWidth = 1500;
constexpr int kPictureHeight = 1000;
constexpr D2D1_COLOR_F kClearWhite{1, 1, 1, 1};

D2D1_MATRIX_3X2_F Offset(int x, int y) { return {1, 0, 0, 1, static_cast<FLOAT>(x), static_cast<FLOAT>(y)}; }

// A render target on a fresh window at (x, y), with the pattern wholly on the device.
class MovedFrames {
 public:
  MovedFrames(int x = 0, int y = 0) : window_(x, y, kWidth, kHeight), pattern_(kPictureWidth, kPictureHeight, 3, true) {
    _di_ID2D1HwndRenderTarget hwnd;
    std::string cause;
    EXPECT_EQ(CreateGLHwndRenderTarget(window_.Window(), window_.PixelSize(), &hwnd, &cause), S_OK) << cause;
    EXPECT_EQ(hwnd->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target_)), S_OK);
    EXPECT_EQ(target_->CreateBitmapFromRows(pattern_.SharedRows(), &bitmap_), S_OK);
    _di_IGLBitmap own;
    EXPECT_EQ(bitmap_->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&own)), S_OK);
    // Tiles a frame does not show go up between events after it; a frame of a picture
    // still going up is never the last one moved.
    Frame(Offset(0, 0));
    EXPECT_TRUE(ProcessEventsUntil([&] { return own->GetPendingTileCount() == 0; }));
  }

  // Draws one frame as the program does: clear, transform, the picture.
  void Frame(const D2D1_MATRIX_3X2_F& m) {
    target_->BeginDraw();
    target_->Clear(&kClearWhite);
    target_->SetTransform(m);
    target_->DrawBitmap(bitmap_, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    ASSERT_EQ(target_->EndDraw(), S_OK);
  }

  // What the root window shows of the panel's pixels in [left, right) x [top, bottom)
  // (panel coordinates) against the picture drawn under `m`; empty when all match.
  std::string Check(const D2D1_MATRIX_3X2_F& m, int left = 0, int top = 0, int right = kWidth,
                    int bottom = kHeight) const {
    const RootPoint origin = screen_.ClientOrigin(window_.Window()->winId());
    const std::vector<std::uint32_t> shown =
        screen_.GrabRoot(origin.x + left, origin.y + top, right - left, bottom - top);
    return ComparePixels(shown, right - left, bottom - top, [&](int x, int y) {
      return PatternAtPixelCentre(m, kPictureWidth, kPictureHeight, x + left, y + top);
    });
  }

  UINT32 Moved() const {
    UINT32 moved = 0;
    target_->GetPresentationCounts(&moved, nullptr);
    return moved;
  }
  UINT32 Whole() const {
    UINT32 whole = 0;
    target_->GetPresentationCounts(nullptr, &whole);
    return whole;
  }

  IGLHwndRenderTarget* Target() const { return target_; }
  ID2D1Bitmap* Bitmap() const { return bitmap_; }
  QWindow* Window() const { return window_.Window(); }
  const XScreen& Screen() const { return screen_; }

 private:
  GLTestWindow window_;
  TestPattern pattern_;
  XScreen screen_;
  _di_IGLHwndRenderTarget target_;
  _di_ID2D1Bitmap bitmap_;
};

struct Drag {
  const char* name;
  int startX, startY;  // the picture's offset in the first frame
  int dx, dy;          // each step
  int steps;
};

void PrintTo(const Drag& d, std::ostream* os) { *os << d.name; }

const Drag kDrags[] = {
    {"LeftByTwo", -300, -200, -2, 0, 100},
    {"LeftThreeUpOne", -300, -200, -3, -1, 100},
    {"LargeSteps", -100, -100, -40, -25, 8},
    // From inside the picture to far beyond its top-left corner: white comes in.
    {"PastTheEdge", -100, -100, 40, 20, 20},
    {"LeftOneDownOne", -400, -600, -1, 1, 300},
    // As wide as all but one column of the panel.
    {"AllButOneColumn", -300, -200, -(kWidth - 1), 0, 3},
};

class GLMovedFramesDrag : public ::testing::TestWithParam<Drag> {};

TEST_P(GLMovedFramesDrag, EveryFrameEqualsThePictureAndAllButTheFirstAreMoved) {
  const Drag& d = GetParam();
  MovedFrames f;
  int x = d.startX, y = d.startY;
  f.Frame(Offset(x, y));
  ASSERT_EQ(f.Check(Offset(x, y)), "");
  const UINT32 whole = f.Whole();
  for (int step = 0; step < d.steps; ++step) {
    x += d.dx;
    y += d.dy;
    f.Frame(Offset(x, y));
    ASSERT_EQ(f.Check(Offset(x, y)), "") << "step " << step;
  }
  EXPECT_EQ(f.Moved(), static_cast<UINT32>(d.steps));
  EXPECT_EQ(f.Whole(), whole);
}

INSTANTIATE_TEST_SUITE_P(Drags, GLMovedFramesDrag, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames that are not the last one moved by whole pixels are drawn whole.
struct Unmoved {
  const char* name;
  D2D1_MATRIX_3X2_F next;  // after a frame at Offset(-300, -200)
  bool texelPerPixel;      // else the picture's pixels are filtered, and only counted
};

void PrintTo(const Unmoved& u, std::ostream* os) { *os << u.name; }

const Unmoved kUnmoved[] = {
    {"SameOffset", {1, 0, 0, 1, -300, -200}, true},
    {"HalfPixelStep", {1, 0, 0, 1, -302.5f, -200}, false},
    {"AsWideAsThePanel", {1, 0, 0, 1, -300 - kWidth, -200}, true},
    {"AsTallAsThePanel", {1, 0, 0, 1, -300, -200 + kHeight}, true},
    {"ScaledTwo", {2, 0, 0, 2, -600, -400}, false},
};

class GLMovedFramesUnmoved : public ::testing::TestWithParam<Unmoved> {};

TEST_P(GLMovedFramesUnmoved, IsDrawnWholeAndEqualsThePicture) {
  const Unmoved& u = GetParam();
  MovedFrames f;
  f.Frame(Offset(-300, -200));
  const UINT32 whole = f.Whole();
  f.Frame(u.next);
  EXPECT_EQ(f.Whole(), whole + 1);
  EXPECT_EQ(f.Moved(), 0u);
  if (u.texelPerPixel) {
    EXPECT_EQ(f.Check(u.next), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, GLMovedFramesUnmoved, ::testing::ValuesIn(kUnmoved),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GLMovedFrames, WithoutShortcutsEveryFrameIsWhole) {
  MovedFrames f;
  f.Target()->UseShortcuts(FALSE);
  for (int step = 0; step < 5; ++step) f.Frame(Offset(-300 - 2 * step, -200));
  EXPECT_EQ(f.Moved(), 0u);
  EXPECT_EQ(f.Check(Offset(-308, -200)), "");
}

TEST(GLMovedFrames, AFrameThatDrawsMoreThanTheLastIsDrawnWhole) {
  MovedFrames f;
  f.Frame(Offset(-300, -200));
  const UINT32 whole = f.Whole();
  // Moved at its first picture, the frame then draws a second one: the whole frame is
  // drawn again.
  _di_ID2D1Bitmap second;
  ASSERT_EQ(f.Target()->CreateBitmapFromRows(TestPattern(40, 30, 4, false).Rows(), &second), S_OK);
  f.Target()->BeginDraw();
  f.Target()->Clear(&kClearWhite);
  f.Target()->SetTransform(Offset(-303, -201));
  f.Target()->DrawBitmap(f.Bitmap(), nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  const D2D1_RECT_F at{310, 210, 350, 240};  // world units: panel pixels (7, 9) to (47, 39)
  f.Target()->DrawBitmap(second, &at, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  ASSERT_EQ(f.Target()->EndDraw(), S_OK);
  EXPECT_EQ(f.Moved(), 0u);
  EXPECT_EQ(f.Whole(), whole + 1);
  EXPECT_EQ(f.Check(Offset(-303, -201), 0, 39, kWidth, kHeight), "");
  EXPECT_EQ(f.Check(Offset(-303, -201), 47, 0, kWidth, 39), "");
  const RootPoint origin = f.Screen().ClientOrigin(f.Window()->winId());
  EXPECT_EQ(ComparePixels(f.Screen().GrabRoot(origin.x + 7, origin.y + 9, 40, 30), 40, 30, PatternColor), "");
}

// A window over part of the panel: what is under it is not on screen to move, so the
// copy tells which pixels to draw; once it goes, the exposure makes the next frame
// whole.
TEST(GLMovedFrames, AWindowCoveringPartOfThePanelAndTakenAway) {
  MovedFrames f(0, 0);
  Display* display = f.Screen().Display();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x00FF00;
  const int coverX = 90, coverY = 60, coverW = 120, coverH = 90;
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), coverX, coverY, coverW, coverH, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  int x = -300, y = -200;
  f.Frame(Offset(x, y));
  XMapRaised(display, cover);
  XSync(display, False);
  // Moves both ways, so that pixels from under the cover come out on every side.
  const int steps[][2] = {{-3, -2}, {-3, -2}, {5, 4}, {7, 0}, {0, -9}, {-40, 30}, {50, -35}};
  for (const auto& s : steps) {
    x += s[0];
    y += s[1];
    f.Frame(Offset(x, y));
    // Everything but the cover: the rows above and below it, and the columns beside it.
    ASSERT_EQ(f.Check(Offset(x, y), 0, 0, kWidth, coverY), "");
    ASSERT_EQ(f.Check(Offset(x, y), 0, coverY + coverH, kWidth, kHeight), "");
    ASSERT_EQ(f.Check(Offset(x, y), 0, coverY, coverX, coverY + coverH), "");
    ASSERT_EQ(f.Check(Offset(x, y), coverX + coverW, coverY, kWidth, coverY + coverH), "");
  }
  EXPECT_EQ(f.Moved(), std::size(steps));

  XUnmapWindow(display, cover);
  XSync(display, False);
  const UINT32 whole = f.Whole();
  x -= 2;
  f.Frame(Offset(x, y));
  EXPECT_EQ(f.Whole(), whole + 1);
  ASSERT_EQ(f.Check(Offset(x, y)), "");
  for (int step = 0; step < 10; ++step) {
    x -= 2;
    y += 1;
    f.Frame(Offset(x, y));
    ASSERT_EQ(f.Check(Offset(x, y)), "") << "step " << step;
  }
  EXPECT_EQ(f.Moved(), std::size(steps) + 10);
  XDestroyWindow(display, cover);
  XSync(display, False);
}

// Pixels moved in from beyond the screen's edge were never on screen: they are drawn.
// Back on screen, the window is exposed and the next frame is whole.
TEST(GLMovedFrames, AWindowPartlyOffTheScreen) {
  MovedFrames f(0, 0);
  const int offX = 100, offY = 70;
  f.Window()->setPosition(-offX, -offY);
  ASSERT_TRUE(ProcessEventsUntil([&] {
    const RootPoint origin = f.Screen().ClientOrigin(f.Window()->winId());
    return origin.x == -offX && origin.y == -offY;
  }));
  int x = -300, y = -200;
  f.Frame(Offset(x, y));
  const int steps[][2] = {{3, 2}, {3, 2}, {1, 0}, {0, 1}, {40, 25}, {-20, -10}, {60, 45}};
  for (const auto& s : steps) {
    x += s[0];
    y += s[1];
    f.Frame(Offset(x, y));
    ASSERT_EQ(f.Check(Offset(x, y), offX, offY, kWidth, kHeight), "");
  }
  EXPECT_EQ(f.Moved(), std::size(steps));

  f.Window()->setPosition(0, 0);
  ASSERT_TRUE(ProcessEventsUntil([&] {
    const RootPoint origin = f.Screen().ClientOrigin(f.Window()->winId());
    return origin.x == 0 && origin.y == 0;
  }));
  f.Screen().Sync();
  const UINT32 whole = f.Whole();
  x += 2;
  f.Frame(Offset(x, y));
  EXPECT_EQ(f.Whole(), whole + 1);
  ASSERT_EQ(f.Check(Offset(x, y)), "");
  x += 2;
  f.Frame(Offset(x, y));
  EXPECT_EQ(f.Moved(), std::size(steps) + 1);
  ASSERT_EQ(f.Check(Offset(x, y)), "");
}

}  // namespace
