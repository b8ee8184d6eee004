// The OpenGL render target's bitmaps, result codes and object lifetimes, on a real
// window under the test's own Xvfb.
#include <gtest/gtest.h>

#include <QWindow>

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

// Exercises a GL render target through its Direct2D interface and a GL-specific one, which also
// takes decoded rows and can pretend the device is smaller than it is. The fixture gives each test
// a fresh target on a window shared by the suite, and three parameterised suites run tables of
// cases on top of it. Drawing calls return nothing, so errors are read from the result of EndDraw.
// The lifetime and creation tests stand apart from the fixture because they tear down windows or
// pass ones that cannot be drawn on.
constexpr D2D1_BITMAP_PROPERTIES kOpaque{{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}, 0, 0};
constexpr D2D1_COLOR_F kWhite{1, 1, 1, 1};

class GLRenderTargetTest : public ::testing::Test {
 protected:
  // The parameterised suites derived from this fixture inherit these two functions and the same
  // static pointer. GoogleTest runs suites one after another, so each makes its own window and
  // deletes it before the next suite starts.
  static void SetUpTestSuite() { window_ = new GLTestWindow(0, 0, 320, 240); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  // A new target for every test keeps device limits, transforms and failed frames from leaking
  // into the next one. A fatal failure here makes GoogleTest skip the test body, so tests may use
  // both pointers without checking them.
  void SetUp() override {
    ASSERT_TRUE(window_->Exposed());
    target_ = MakeTarget(*window_);
    ASSERT_TRUE(target_);
    ASSERT_EQ(target_->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own_)), S_OK);
  }

  // ASSERT macros return without a value, so they cannot be used in a function that returns the
  // target. EXPECT records the failure and the caller gets whatever was made, possibly null.
  static _di_ID2D1HwndRenderTarget MakeTarget(const GLTestWindow& window) {
    _di_ID2D1HwndRenderTarget target;
    std::string cause;
    EXPECT_EQ(CreateGLHwndRenderTarget(window.Window(), window.PixelSize(), &target, &cause), S_OK) << cause;
    return target;
  }

  static GLTestWindow* window_;
  _di_ID2D1HwndRenderTarget target_;
  _di_IGLHwndRenderTarget own_;
};

GLTestWindow* GLRenderTargetTest::window_ = nullptr;

TEST_F(GLRenderTargetTest, StartsAtTheGivenPixelSizeAndAnswersItsInterfaces) {
  EXPECT_EQ(target_->GetPixelSize().width, window_->PixelSize().width);
  EXPECT_EQ(target_->GetPixelSize().height, window_->PixelSize().height);
  for (const IID& iid : {IID_IUnknown, IID_ID2D1RenderTarget, IID_ID2D1HwndRenderTarget, IID_IGLHwndRenderTarget}) {
    void* answer = nullptr;
    EXPECT_EQ(target_->QueryInterface(iid, &answer), S_OK);
    ASSERT_NE(answer, nullptr);
    // A successful QueryInterface hands over a reference, which a raw pointer has to give back by
    // hand; otherwise the target would outlive the test.
    static_cast<IUnknown*>(answer)->Release();
  }
  // Starts as a non-null address so that the check below proves the failed query cleared it.
  void* answer = &answer;
  EXPECT_EQ(target_->QueryInterface(IID_ID2D1Bitmap, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
}

// A bitmap reports the size it was made with (in pixels, and in device-independent
// units at its DPI) and the one format the device holds pictures in.
struct BitmapCase {
  const char* name;
  int width;
  int height;
  int bytesPerPixel;  // 4 through CreateBitmap, 3 through the rows of a decoded bitmap
  FLOAT dpi;
  // Expected size in device-independent units: pixels * 96 / dpi, with a dpi of 0 taken as 96. At
  // 192 dpi, 301 x 203 pixels give 150.5 x 101.5.
  D2D1_SIZE_F size;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.name; }

const BitmapCase kBitmaps[] = {
    {"CreateBitmapAtDefaultDpi", 301, 203, 4, 0, {301, 203}},
    {"CreateBitmapAt96Dpi", 301, 203, 4, 96, {301, 203}},
    {"CreateBitmapAt192Dpi", 301, 203, 4, 192, {150.5f, 101.5f}},
    {"DecodedRows24Bit", 301, 203, 3, 0, {301, 203}},
    {"DecodedRows32Bit", 64, 1, 4, 0, {64, 1}},
};

class GLRenderTargetBitmaps : public GLRenderTargetTest, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(GLRenderTargetBitmaps, ReportTheirSizeAndFormat) {
  const BitmapCase& c = GetParam();
  const TestPattern pattern(c.width, c.height, c.bytesPerPixel, c.bytesPerPixel == 3);
  _di_ID2D1Bitmap bitmap;
  // Picks the way in from the case itself: a four-byte case goes through the rows only if it is
  // one pixel high, as DecodedRows32Bit is. A taller four-byte case added to the table would go
  // through CreateBitmap whatever its name says.
  if (c.bytesPerPixel == 4 && c.height > 1) {
    const D2D1_BITMAP_PROPERTIES properties{kOpaque.pixelFormat, c.dpi, c.dpi};
    ASSERT_EQ(target_->CreateBitmap({UINT32(c.width), UINT32(c.height)}, pattern.Data(), UINT32(pattern.Pitch()),
                                    &properties, &bitmap),
              S_OK);
  } else {
    ASSERT_EQ(own_->CreateBitmapFromRows(pattern.Rows(), &bitmap), S_OK);
  }
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetPixelSize().width, UINT32(c.width));
  EXPECT_EQ(bitmap->GetPixelSize().height, UINT32(c.height));
  EXPECT_FLOAT_EQ(bitmap->GetSize().width, c.size.width);
  EXPECT_FLOAT_EQ(bitmap->GetSize().height, c.size.height);
  EXPECT_EQ(bitmap->GetPixelFormat().format, DXGI_FORMAT_B8G8R8A8_UNORM);
  EXPECT_EQ(bitmap->GetPixelFormat().alphaMode, D2D1_ALPHA_MODE_IGNORE);
}

// The case name becomes part of the test name, so it must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bitmaps, GLRenderTargetBitmaps, ::testing::ValuesIn(kBitmaps),
                         [](const auto& info) { return std::string(info.param.name); });

// A bitmap larger than the device's largest texture is made of tiles that fit; one the
// device has not the memory for is refused before any pixel moves.
struct LimitCase {
  const char* name;
  int width;
  int height;
  bool viaRows;        // the rows of a decoded bitmap, else the drawing API's CreateBitmap
  UINT64 memoryBytes;  // the device's memory for bitmaps; 0 for all the system has
  HRESULT expected;
  // Columns times rows of tiles, each count rounded up. 2500 splits into 998 + 998 + 504 and 1500
  // into 998 + 502, so 3 * 2 = 6. Refused cases carry 0, which is not compared because the test
  // returns first.
  UINT32 tiles;  // on a device whose largest texture is 1000 (tiles of 998)
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// The memory limits sit on either side of what a 20 x 20 bitmap needs at four bytes a pixel: 1599
// bytes is one too few, and 1600 is just enough.
const LimitCase kLimits[] = {
    {"OneTileAtTheTileSize", 998, 998, true, 0, S_OK, 1},
    {"WiderThanLargestViaCreateBitmap", 1001, 1, false, 0, S_OK, 2},
    {"TallerThanLargestViaRows", 1, 1001, true, 0, S_OK, 2},
    {"OddEdgeTiles", 2500, 1500, true, 0, S_OK, 3 * 2},
    {"MoreThanTheDevicesMemoryViaRows", 20, 20, true, 20 * 20 * 4 - 1, E_OUTOFMEMORY, 0},
    {"MoreThanTheDevicesMemoryViaCreateBitmap", 20, 20, false, 20 * 20 * 4 - 1, E_OUTOFMEMORY, 0},
    {"AllTheDevicesMemory", 20, 20, true, UINT64{20} * 20 * 4, S_OK, 1},
};

class GLRenderTargetLimits : public GLRenderTargetTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(GLRenderTargetLimits, LargeBitmapsAreTiledAndTooLargeOnesRefused) {
  const LimitCase& c = GetParam();
  // The limits have to be in place before the bitmap is made, since tiling and the memory check
  // are decided during creation.
  own_->LimitDevice(1000, c.memoryBytes);
  EXPECT_EQ(own_->GetMaximumBitmapSize(), 1000u);
  const TestPattern pattern(c.width, c.height, 4, false);
  _di_ID2D1Bitmap bitmap;
  const HRESULT hr = c.viaRows ? own_->CreateBitmapFromRows(pattern.Rows(), &bitmap)
                               : target_->CreateBitmap({UINT32(c.width), UINT32(c.height)}, pattern.Data(),
                                                       UINT32(pattern.Pitch()), &kOpaque, &bitmap);
  EXPECT_EQ(hr, c.expected);
  // A refusal must leave the pointer null and a success must fill it; stopping here on a mismatch
  // keeps the lines below from using a null bitmap.
  ASSERT_EQ(static_cast<bool>(bitmap), SUCCEEDED(c.expected));
  if (!bitmap) return;
  _di_IGLBitmap tiled;
  ASSERT_EQ(bitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&tiled)), S_OK);
  EXPECT_EQ(tiled->GetTileCount(), c.tiles);
  EXPECT_EQ(tiled->GetPendingTileCount(), 0u) << "rows kept only for the call go up at once";
  EXPECT_EQ(bitmap->GetPixelSize().width, UINT32(c.width));
}

TEST_F(GLRenderTargetTest, MemoryOfReleasedBitmapsCanBeUsedAgain) {
  own_->LimitDevice(0, UINT64{20} * 20 * 4);
  const TestPattern pattern(20, 20, 4, false);
  // The budget of 1600 bytes holds exactly one of these bitmaps. The second is refused while the
  // first is alive, and both pointers release at the end of each pass. The next pass succeeds only
  // if the released bitmap's bytes were returned and the refused one's were not counted.
  for (int i = 0; i < 3; ++i) {
    _di_ID2D1Bitmap bitmap;
    EXPECT_EQ(own_->CreateBitmapFromRows(pattern.Rows(), &bitmap), S_OK) << "bitmap " << i;
    _di_ID2D1Bitmap second;
    EXPECT_EQ(own_->CreateBitmapFromRows(pattern.Rows(), &second), E_OUTOFMEMORY) << "bitmap " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, GLRenderTargetLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// Bitmaps the device cannot hold as asked fail loudly instead of drawing wrongly.
struct RefusedCase {
  const char* name;
  D2D1_SIZE_U size;
  // Bytes from one row to the next. Four pixels of four bytes need 16, so the case with 12 must be
  // refused.
  UINT32 pitch;
  D2D1_BITMAP_PROPERTIES properties;
  HRESULT expected;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefused[] = {
    {"PremultipliedAlpha",
     {4, 4},
     16,
     {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 0, 0},
     D2DERR_UNSUPPORTED_PIXEL_FORMAT},
    {"StraightAlpha",
     {4, 4},
     16,
     {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_STRAIGHT}, 0, 0},
     D2DERR_UNSUPPORTED_PIXEL_FORMAT},
    {"PitchShorterThanARow", {4, 4}, 12, kOpaque, E_INVALIDARG},
    {"EmptySize", {0, 4}, 16, kOpaque, E_INVALIDARG},
};

class GLRenderTargetRefusals : public GLRenderTargetTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(GLRenderTargetRefusals, FailWithNoBitmap) {
  const RefusedCase& c = GetParam();
  // 64 bytes cover 4 rows of 16, the largest size and pitch in the table.
  const std::vector<std::uint8_t> pixels(64, 0x80);
  _di_ID2D1Bitmap bitmap;
  EXPECT_EQ(target_->CreateBitmap(c.size, pixels.data(), c.pitch, &c.properties, &bitmap), c.expected);
  EXPECT_FALSE(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Refusals, GLRenderTargetRefusals, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GLRenderTargetTest, EndDrawWithoutBeginDrawIsTheWrongState) {
  EXPECT_EQ(target_->EndDraw(), D2DERR_WRONG_STATE);
  // A complete frame straight afterwards shows that the stray EndDraw left no error behind.
  target_->BeginDraw();
  target_->Clear(&kWhite);
  EXPECT_EQ(target_->EndDraw(), S_OK);
}

TEST_F(GLRenderTargetTest, DrawingAnotherTargetsBitmapFailsTheFrame) {
  // Both targets are on the same window, so what makes the bitmap foreign is the target that
  // created it, not the window.
  _di_ID2D1HwndRenderTarget other = MakeTarget(*window_);
  const TestPattern pattern(8, 8, 4, false);
  _di_ID2D1Bitmap foreign;
  ASSERT_EQ(other->CreateBitmap({8, 8}, pattern.Data(), UINT32(pattern.Pitch()), &kOpaque, &foreign), S_OK);
  target_->BeginDraw();
  target_->DrawBitmap(foreign);
  EXPECT_EQ(target_->EndDraw(), D2DERR_WRONG_RESOURCE_DOMAIN);
  // The failure belongs to that frame only.
  target_->BeginDraw();
  target_->Clear(&kWhite);
  EXPECT_EQ(target_->EndDraw(), S_OK);
}

TEST_F(GLRenderTargetTest, TransformIsKeptUntilSetAgain) {
  // A pure translation: _31 and _32 hold the x and y offsets. It is set outside a frame and read
  // back after one, so neither BeginDraw, Clear nor EndDraw may reset it.
  const D2D1_MATRIX_3X2_F m{1, 0, 0, 1, 30, -10};
  target_->SetTransform(m);
  target_->BeginDraw();
  target_->Clear(&kWhite);
  EXPECT_EQ(target_->EndDraw(), S_OK);
  D2D1_MATRIX_3X2_F kept{};
  target_->GetTransform(&kept);
  EXPECT_EQ(kept._31, 30.0f);
  EXPECT_EQ(kept._32, -10.0f);
  EXPECT_EQ(kept._11, 1.0f);
  EXPECT_EQ(kept._22, 1.0f);
}

// A bitmap may be released after the target that made it, and a target may be drawn
// with after its window is gone: neither crashes, and the latter asks for a new target.
TEST(GLRenderTargetLifetime, BitmapOutlivesItsTargetAndWindow) {
  // Declared outside the block so that it survives it. At the closing brace locals go in reverse
  // order, the target before the window, leaving the bitmap as the last object alive.
  _di_ID2D1Bitmap bitmap;
  {
    GLTestWindow window(400, 0, 64, 64);
    ASSERT_TRUE(window.Exposed());
    _di_ID2D1HwndRenderTarget target;
    std::string cause;
    ASSERT_EQ(CreateGLHwndRenderTarget(window.Window(), window.PixelSize(), &target, &cause), S_OK) << cause;
    const TestPattern pattern(16, 16, 4, false);
    ASSERT_EQ(target->CreateBitmap({16, 16}, pattern.Data(), UINT32(pattern.Pitch()), &kOpaque, &bitmap), S_OK);
  }
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->GetPixelSize().width, 16u);
  // Releasing here, with target and window already gone, is the step under test; the size above
  // must likewise be answered without them.
  bitmap = nullptr;
}

TEST(GLRenderTargetLifetime, WindowGoneMeansRecreateTheTarget) {
  GLTestWindow window(400, 100, 64, 64);
  ASSERT_TRUE(window.Exposed());
  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  ASSERT_EQ(CreateGLHwndRenderTarget(window.Window(), window.PixelSize(), &target, &cause), S_OK) << cause;
  const TestPattern pattern(16, 16, 4, false);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmap({16, 16}, pattern.Data(), UINT32(pattern.Pitch()), &kOpaque, &bitmap), S_OK);

  // Only the window goes here; target and bitmap are still held, so the whole frame below runs
  // without a surface to draw on.
  window.Destroy();
  target->BeginDraw();
  target->Clear(&kWhite);
  target->DrawBitmap(bitmap);
  EXPECT_EQ(target->EndDraw(), D2DERR_RECREATE_TARGET);
  // Freeing the texture and the context now needs a surface other than the window.
  bitmap = nullptr;
  target = nullptr;
}

TEST(GLRenderTargetCreation, FailsWithACauseForNoWindowOrANonOpenGLWindow) {
  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  EXPECT_TRUE(FAILED(CreateGLHwndRenderTarget(nullptr, {10, 10}, &target, &cause)));
  EXPECT_FALSE(target);
  EXPECT_FALSE(cause.empty());

  // A window whose native window exists with another surface type cannot take a context.
  TestApplication();
  // Emptied so that the search for "OpenGL" below cannot match text left by the first failure.
  cause.clear();
  auto plain = std::make_unique<QWindow>();
  plain->setSurfaceType(QSurface::RasterSurface);
  // Creates the native window at once, which fixes its raster surface type before the target is
  // asked for.
  plain->create();
  EXPECT_EQ(CreateGLHwndRenderTarget(plain.get(), {10, 10}, &target, &cause), E_INVALIDARG);
  EXPECT_FALSE(target);
  EXPECT_NE(cause.find("OpenGL"), std::string::npos) << cause;
}

}  // namespace
