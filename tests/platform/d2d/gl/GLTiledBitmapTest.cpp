// Device bitmaps made of tiles, on a real window under the test's own Xvfb: exact at
// whole-pixel offsets across tile edges, seamless at other transforms, pictures wider
// than the device's largest texture, and tiles that go up after the first frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "D2D1.h"
#include "GLRenderTarget.h"
#include "GLTestWindow.h"
#include "TestApplication.h"
#include "TestPattern.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr D2D1_COLOR_F kClearWhite{1, 1, 1, 1};

D2D1_MATRIX_3X2_F Translation(FLOAT x, FLOAT y) { return {1, 0, 0, 1, x, y}; }

// Scale s about target point (cx, cy), after a translation by (tx, ty): the program's
// own frame transform.
D2D1_MATRIX_3X2_F ScaleAbout(FLOAT s, FLOAT cx, FLOAT cy, FLOAT tx, FLOAT ty) {
  return {s, 0, 0, s, tx * s + cx - s * cx, ty * s + cy - s * cy};
}

class GLTiledBitmap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = new GLTestWindow(0, 0, kWindowWidth, kWindowHeight); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(window_->Exposed()); }

  // A render target on the window; `largestTexture` > 0 makes its device act as one
  // whose largest texture is that many texels.
  static _di_IGLHwndRenderTarget MakeTarget(UINT32 largestTexture) {
    _di_ID2D1HwndRenderTarget target;
    std::string cause;
    EXPECT_EQ(CreateGLHwndRenderTarget(window_->Window(), window_->PixelSize(), &target, &cause), S_OK) << cause;
    _di_IGLHwndRenderTarget own;
    if (target) target->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own));
    if (own && largestTexture > 0) own->LimitDevice(largestTexture, 0);
    return own;
  }

  static _di_IGLBitmap Tiled(ID2D1Bitmap* bitmap) {
    _di_IGLBitmap tiled;
    if (bitmap) bitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&tiled));
    return tiled;
  }

  // One frame as the program draws it, then what the window shows.
  static std::vector<std::uint32_t> Frame(ID2D1RenderTarget* target, ID2D1Bitmap* bitmap,
                                          const D2D1_MATRIX_3X2_F& transform) {
    target->BeginDraw();
    target->Clear(&kClearWhite);
    target->SetTransform(transform);
    target->DrawBitmap(bitmap, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    EXPECT_EQ(target->EndDraw(), S_OK);
    return window_->Grab(kWindowWidth, kWindowHeight);
  }

  static GLTestWindow* window_;
};

GLTestWindow* GLTiledBitmap::window_ = nullptr;

// Every pixel is the picture pixel under it, or white; names the first that are not.
std::string CompareExact(const std::vector<std::uint32_t>& shown, const D2D1_MATRIX_3X2_F& m, int width, int height) {
  return ComparePixels(shown, kWindowWidth, kWindowHeight,
                       [&](int x, int y) { return PatternAtPixelCentre(m, width, height, x, y); });
}

// The largest difference of one colour channel between two grabs, and where.
std::string LargestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                     int* largest) {
  *largest = 0;
  std::string where;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255));
      if (d > *largest) {
        *largest = d;
        where = "at (" + std::to_string(i % kWindowWidth) + ", " + std::to_string(i / kWindowWidth) + ")";
      }
    }
  }
  return where;
}

// The program's picture size on a device whose largest texture is 1000: 6 x 4 tiles of
// 998 pixels, the last column 445 wide and the last row 632 high. Offsets put tile
// corners and the picture's edges inside the window.
TEST_F(GLTiledBitmap, ExactAtWholePixelOffsetsAcrossTileEdges) {
  const int width = 5435, height = 3624;
  const TestPattern pattern(width, height, 3, true);
  _di_IGLHwndRenderTarget target = MakeTarget(1000);
  ASSERT_TRUE(target);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern.SharedRows(), &bitmap), S_OK);
  ASSERT_EQ(Tiled(bitmap)->GetTileCount(), 24u);

  const D2D1_POINT_2F offsets[] = {{0, 0},
                                   {-998 + 320, -998 + 240},
                                   {-4990 + 100, -2994 + 50},
                                   {-width + 600, -height + 400},
                                   {-2 * 998 + 1, -3 * 998 - 1}};
  for (const D2D1_POINT_2F& o : offsets) {
    const D2D1_MATRIX_3X2_F m = Translation(o.x, o.y);
    EXPECT_EQ(CompareExact(Frame(target, bitmap, m), m, width, height), "") << "offset " << o.x << ", " << o.y;
  }
}

// Wider than the device's own largest texture (16384 here): drawn whole, at full
// resolution, out to its right end.
TEST_F(GLTiledBitmap, PictureWiderThanTheLargestTextureIsShownExactly) {
  _di_IGLHwndRenderTarget target = MakeTarget(0);
  ASSERT_TRUE(target);
  const int width = static_cast<int>(target->GetMaximumBitmapSize()) + 3616, height = 40;
  const TestPattern pattern(width, height, 3, true);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern.SharedRows(), &bitmap), S_OK);
  for (FLOAT x : {0.0f, -8000.0f, static_cast<FLOAT>(-width + 500)}) {
    const D2D1_MATRIX_3X2_F m = Translation(x, 100);
    EXPECT_EQ(CompareExact(Frame(target, bitmap, m), m, width, height), "") << "offset " << x;
  }
}

// Where linear filtering reads across tile edges, the tiles give what one texture gives,
// within one step of a colour channel.
struct SeamCase {
  const char* name;
  D2D1_MATRIX_3X2_F transform;
};

void PrintTo(const SeamCase& c, std::ostream* os) { *os << c.name; }

const SeamCase kSeams[] = {
    {"HalfPixelOffset", Translation(-200.5f, -100.5f)},
    {"FractionalOffset", Translation(-233.3f, -177.7f)},
    {"ScaleHalf", ScaleAbout(0.5f, 320, 240, -11.25f, -7.5f)},
    {"ScaleThree", ScaleAbout(3.0f, 320, 240, -250.4f, -250.6f)},
};

class GLTiledBitmapSeams : public GLTiledBitmap, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(GLTiledBitmapSeams, MatchOneTexture) {
  // 3 x 2 tiles of 254 pixels on a device whose largest texture is 256, of a picture in
  // which neighbouring pixels differ a lot, so that a wrong texel read at an edge shows.
  const int width = 700, height = 500;
  const TBitmapRows rows = NoiseRows(width, height);
  _di_IGLHwndRenderTarget whole = MakeTarget(0);
  _di_IGLHwndRenderTarget tiled = MakeTarget(256);
  ASSERT_TRUE(whole && tiled);
  _di_ID2D1Bitmap one, tiles;
  ASSERT_EQ(whole->CreateBitmapFromRows(rows, &one), S_OK);
  ASSERT_EQ(tiled->CreateBitmapFromRows(rows, &tiles), S_OK);
  ASSERT_EQ(Tiled(one)->GetTileCount(), 1u);
  ASSERT_EQ(Tiled(tiles)->GetTileCount(), 6u);

  const std::vector<std::uint32_t> expected = Frame(whole, one, GetParam().transform);
  const std::vector<std::uint32_t> shown = Frame(tiled, tiles, GetParam().transform);
  int largest = 0;
  const std::string where = LargestChannelDifference(expected, shown, &largest);
  EXPECT_LE(largest, 1) << where;
}

INSTANTIATE_TEST_SUITE_P(Transforms, GLTiledBitmapSeams, ::testing::ValuesIn(kSeams),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows that outlive the call go up a tile at a time: the first frame uploads only what
// it shows and is exact; the rest go up while the event loop idles, and then the
// bitmap lets go of the rows.
TEST_F(GLTiledBitmap, FirstFrameIsExactWhileTilesWaitAndTheRestGoUpBetweenEvents) {
  const int width = 3000, height = 2000;
  auto pattern = std::make_unique<TestPattern>(width, height, 3, true);
  _di_IGLHwndRenderTarget target = MakeTarget(1000);  // 4 x 3 tiles
  ASSERT_TRUE(target);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern->SharedRows(), &bitmap), S_OK);
  _di_IGLBitmap tiled = Tiled(bitmap);
  EXPECT_EQ(tiled->GetPendingTileCount(), 12u) << "nothing goes up before a frame asks for it";
  EXPECT_EQ(pattern->StorageHolders(), 2) << "the bitmap holds the rows";

  // The window's 640 x 480 pixels at this offset lie across four tiles. The upper two
  // are shown down to their bottom rows and go up whole; of the lower two only the rows
  // the frame shows go up, the rest between events.
  const D2D1_MATRIX_3X2_F m = Translation(-998 + 320, -998 + 240);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, m), m, width, height), "");
  EXPECT_EQ(tiled->GetPendingTileCount(), 10u);

  ASSERT_TRUE(ProcessEventsUntil([&] { return tiled->GetPendingTileCount() == 0; }));
  EXPECT_EQ(pattern->StorageHolders(), 1) << "the rows are let go once every tile is up";
  pattern.reset();  // the tiles no longer need the rows
  const D2D1_MATRIX_3X2_F far = Translation(-width + 640, -height + 480);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, far), far, width, height), "");
}

// The device refuses its context a few times while tiles wait (as a driver may, for a
// moment): the uploads go on by themselves afterwards, every tile goes up, and the
// bitmap lets go of the rows.
TEST_F(GLTiledBitmap, UploadsGoOnAfterTheContextWasRefused) {
  const int width = 3000, height = 2000;
  auto pattern = std::make_unique<TestPattern>(width, height, 3, true);
  _di_IGLHwndRenderTarget target = MakeTarget(1000);  // 4 x 3 tiles
  ASSERT_TRUE(target);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern->SharedRows(), &bitmap), S_OK);
  _di_IGLBitmap tiled = Tiled(bitmap);
  const D2D1_MATRIX_3X2_F first = Translation(0, 0);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, first), first, width, height), "");
  // The first frame put up only what it shows: the rest waits (the frame's own tile only
  // partly up, so all 12 may still count).
  ASSERT_GE(tiled->GetPendingTileCount(), 11u);

  target->RefuseContext(3);
  ASSERT_TRUE(ProcessEventsUntil([&] { return tiled->GetPendingTileCount() == 0; }))
      << tiled->GetPendingTileCount() << " tiles never went up";
  EXPECT_EQ(pattern->StorageHolders(), 1) << "the rows are let go once every tile is up";
  pattern.reset();
  const D2D1_MATRIX_3X2_F far = Translation(-width + 640, -height + 480);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, far), far, width, height), "");
}

// On an OpenGL ES context the same tiles draw the same pixels: exact at whole-pixel
// offsets far into the picture, where positions run to thousands of pixels.
TEST_F(GLTiledBitmap, OnOpenGLESTheFarCornerIsExactToo) {
  GLTestWindow gles(700, 0, kWindowWidth, kWindowHeight, true);
  ASSERT_TRUE(gles.Exposed());
  _di_ID2D1HwndRenderTarget made;
  std::string cause;
  ASSERT_EQ(CreateGLHwndRenderTarget(gles.Window(), gles.PixelSize(), &made, &cause), S_OK) << cause;
  ASSERT_EQ(gles.Window()->format().renderableType(), QSurfaceFormat::OpenGLES);
  _di_IGLHwndRenderTarget target;
  made->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target));
  ASSERT_TRUE(target);
  const int width = 5435, height = 3624;
  const TestPattern pattern(width, height, 3, true);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern.SharedRows(), &bitmap), S_OK);
  for (const D2D1_MATRIX_3X2_F& m : {Translation(-width + 640, -height + 480), Translation(-2990, -1995)}) {
    target->BeginDraw();
    target->Clear(&kClearWhite);
    target->SetTransform(m);
    target->DrawBitmap(bitmap, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    ASSERT_EQ(target->EndDraw(), S_OK);
    EXPECT_EQ(CompareExact(gles.Grab(kWindowWidth, kWindowHeight), m, width, height), "");
  }
}

// A frame far from where the first one was still finds every tile it needs up, however
// few have gone up in between.
TEST_F(GLTiledBitmap, AFrameAtTheFarCornerRightAfterTheFirstIsExact) {
  const int width = 5435, height = 3624;
  const TestPattern pattern(width, height, 3, true);
  _di_IGLHwndRenderTarget target = MakeTarget(1000);
  ASSERT_TRUE(target);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern.SharedRows(), &bitmap), S_OK);
  const D2D1_MATRIX_3X2_F first = Translation(0, 0);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, first), first, width, height), "");
  const D2D1_MATRIX_3X2_F far = Translation(-width + 640, -height + 480);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, far), far, width, height), "");
  EXPECT_GT(Tiled(bitmap)->GetPendingTileCount(), 0u) << "the tiles in between are still waiting";
}

// Tiles go up between events a band of rows at a time; a frame that shows more rows of
// a tile that is partly up puts those up first.
TEST_F(GLTiledBitmap, AFrameFinishesATileThatIsPartlyUp) {
  const int width = 3000, height = 2000;
  const TestPattern pattern(width, height, 3, true);
  _di_IGLHwndRenderTarget target = MakeTarget(1000);  // 4 x 3 tiles of 998
  ASSERT_TRUE(target);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(pattern.SharedRows(), &bitmap), S_OK);
  _di_IGLBitmap tiled = Tiled(bitmap);
  // The first tile's texture: its 998 rows and the row below them, which filtering reads.
  const UINT32 firstTileRows = 999;
  const D2D1_MATRIX_3X2_F first = Translation(0, 0);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, first), first, width, height), "");
  EXPECT_EQ(tiled->GetPendingTileCount(), 12u) << "the first tile is up as far as the frame shows it";
  const UINT32 shownRows = tiled->GetTileRowsUp(0);
  ASSERT_GT(shownRows, 0u);
  ASSERT_LT(shownRows, firstTileRows);

  // Idle turns, one at a time, until the next band of the first tile is up: it is then
  // partly up, more than the frame showed and not all of it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (tiled->GetTileRowsUp(0) == shownRows && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents();
  const UINT32 partly = tiled->GetTileRowsUp(0);
  ASSERT_GT(partly, shownRows) << "the rest of a begun tile goes up between events";
  ASSERT_LT(partly, firstTileRows) << "one idle turn puts up a band, not the whole tile";
  ASSERT_EQ(tiled->GetPendingTileCount(), 12u);

  // Down to the first tile's bottom row and into the tile below it.
  const D2D1_MATRIX_3X2_F lower = Translation(0, -700);
  EXPECT_EQ(CompareExact(Frame(target, bitmap, lower), lower, width, height), "");
  EXPECT_EQ(tiled->GetTileRowsUp(0), firstTileRows);
  EXPECT_EQ(tiled->GetPendingTileCount(), 11u);
}

}  // namespace
