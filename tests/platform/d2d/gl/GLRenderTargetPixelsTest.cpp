// The OpenGL render target draws into a real window under the test's own Xvfb; every
// check reads the window's pixels back from the X server right after EndDraw.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "D2D1.h"
#include "GLRenderTarget.h"
#include "GLTestWindow.h"
#include "TestPattern.h"

// Test names print a point as its coordinates rather than its bytes.
void PrintTo(const D2D_POINT_2F& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr D2D1_COLOR_F kClearWhite{1, 1, 1, 1};
constexpr D2D1_MATRIX_3X2_F kIdentity{1, 0, 0, 1, 0, 0};

// How a test bitmap is laid out in memory and handed to the target.
struct Layout {
  const char* name;
  int width;
  int height;
  int bytesPerPixel;
  bool bottomUp;
  bool viaCreateBitmap;  // the drawing API's CreateBitmap (32-bit top-down only), else rows in place
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

const Layout kLayouts[] = {
    {"Bgrx32TopDownCreateBitmap", 600, 400, 4, false, true},
    {"Bgr24BottomUpPadded", 301, 203, 3, true, false},
    {"Bgrx32BottomUp", 600, 400, 4, true, false},
    {"Bgr24TopDownPadded", 301, 203, 3, false, false},
};

_di_ID2D1Bitmap MakeBitmap(ID2D1HwndRenderTarget* target, const Layout& layout, const TestPattern& pattern) {
  _di_ID2D1Bitmap bitmap;
  HRESULT hr;
  if (layout.viaCreateBitmap) {
    const D2D1_BITMAP_PROPERTIES properties{{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}, 0, 0};
    hr = target->CreateBitmap({static_cast<UINT32>(layout.width), static_cast<UINT32>(layout.height)}, pattern.Data(),
                              static_cast<UINT32>(pattern.Pitch()), &properties, &bitmap);
  } else {
    _di_IGLHwndRenderTarget own;
    EXPECT_EQ(target->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own)), S_OK);
    hr = own->CreateBitmapFromRows(pattern.Rows(), &bitmap);
  }
  EXPECT_EQ(hr, S_OK) << layout.name;
  return bitmap;
}

std::uint32_t Expected(const D2D1_MATRIX_3X2_F& m, int width, int height, int x, int y) {
  return PatternAtPixelCentre(m, width, height, x, y);
}

class GLRenderTargetPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = new GLTestWindow(20, 30, kWindowWidth, kWindowHeight); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(window_->Exposed());
    std::string cause;
    ASSERT_EQ(CreateGLHwndRenderTarget(window_->Window(), window_->PixelSize(), &target_, &cause), S_OK) << cause;
  }

  // One frame as the program draws it: white, the transform, the bitmap.
  void DrawFrame(ID2D1Bitmap* bitmap, const D2D1_MATRIX_3X2_F& transform,
                 D2D1_BITMAP_INTERPOLATION_MODE mode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, FLOAT opacity = 1.0f,
                 const D2D1_RECT_F* destination = nullptr, const D2D1_RECT_F* source = nullptr) {
    target_->BeginDraw();
    target_->Clear(&kClearWhite);
    target_->SetTransform(transform);
    target_->DrawBitmap(bitmap, destination, opacity, mode, source);
    ASSERT_EQ(target_->EndDraw(), S_OK);
  }

  std::vector<std::uint32_t> GrabWindow() const { return window_->Grab(kWindowWidth, kWindowHeight); }

  static GLTestWindow* window_;
  _di_ID2D1HwndRenderTarget target_;
};

GLTestWindow* GLRenderTargetPixels::window_ = nullptr;

// Each layout at several whole-pixel offsets: every pixel of the window is either the
// picture pixel that the offset puts there, exactly, or white.
class GLRenderTargetOffsets : public GLRenderTargetPixels,
                              public ::testing::WithParamInterface<std::tuple<Layout, D2D1_POINT_2F>> {};

TEST_P(GLRenderTargetOffsets, EveryPixelIsThePicturePixelAtTheOffsetOrWhite) {
  const auto& [layout, offset] = GetParam();
  const TestPattern pattern(layout.width, layout.height, layout.bytesPerPixel, layout.bottomUp);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, layout, pattern);
  ASSERT_TRUE(bitmap);
  const D2D1_MATRIX_3X2_F m{1, 0, 0, 1, offset.x, offset.y};
  DrawFrame(bitmap, m);
  EXPECT_EQ(ComparePixels(GrabWindow(), kWindowWidth, kWindowHeight,
                          [&m, w = layout.width, h = layout.height](int x, int y) { return Expected(m, w, h, x, y); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndOffsets, GLRenderTargetOffsets,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(D2D1_POINT_2F{0, 0}, D2D1_POINT_2F{30, -10},
                                                              D2D1_POINT_2F{-250, 77}, D2D1_POINT_2F{457, 333})),
                         [](const auto& info) {
                           const D2D1_POINT_2F o = std::get<1>(info.param);
                           auto number = [](float v) {
                             std::string text = std::to_string(std::lround(std::fabs(v)));
                             return v < 0 ? "m" + text : text;
                           };
                           return std::string(std::get<0>(info.param).name) + "_" + number(o.x) + "_" + number(o.y);
                         });

// Transforms beyond a translation follow the row-vector convention (x' = x*_11 + y*_21
// + _31, y' = x*_12 + y*_22 + _32); nearest-neighbour filtering keeps every pixel exact.
struct TransformCase {
  const char* name;
  D2D1_MATRIX_3X2_F transform;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

const TransformCase kTransforms[] = {
    {"ScaleTwoAtTenTwenty", {2, 0, 0, 2, 10, 20}},
    {"QuarterTurn", {0, 1, -1, 0, 203, 0}},
    {"MirroredLeftRight", {-1, 0, 0, 1, 300, 5}},
    // Scales chosen so no target pixel centre falls on a border between picture pixels.
    {"ScaleAboutTheWindowCentre", {3, 0, 0, 2, 320 - 3 * 320, 240 - 2 * 240}},
};

class GLRenderTargetTransforms : public GLRenderTargetPixels, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(GLRenderTargetTransforms, PicturePixelsLandWhereTheTransformPutsThem) {
  const TestPattern pattern(301, 203, 3, true);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, kLayouts[1], pattern);
  ASSERT_TRUE(bitmap);
  const D2D1_MATRIX_3X2_F& m = GetParam().transform;
  DrawFrame(bitmap, m, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
  EXPECT_EQ(ComparePixels(GrabWindow(), kWindowWidth, kWindowHeight,
                          [&](int x, int y) { return Expected(m, 301, 203, x, y); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Transforms, GLRenderTargetTransforms, ::testing::ValuesIn(kTransforms),
                         [](const auto& info) { return std::string(info.param.name); });

// Destination and source rectangles, at the picture's own size so pixels stay exact.
struct RectanglesCase {
  const char* name;
  bool hasDestination;
  D2D1_RECT_F destination;
  bool hasSource;
  D2D1_RECT_F source;
  D2D1_POINT_2F shift;  // target pixel = picture pixel + shift, inside the destination
  D2D1_RECT_F visible;  // target pixels where the picture shows
};

void PrintTo(const RectanglesCase& c, std::ostream* os) { *os << c.name; }

const RectanglesCase kRectangles[] = {
    {"DestinationOnly", true, {40, 30, 341, 233}, false, {}, {40, 30}, {40, 30, 341, 233}},
    {"SourceIntoDestination", true, {5, 5, 105, 55}, true, {10, 20, 110, 70}, {-5, -15}, {5, 5, 105, 55}},
    {"InsideOutDestinationDrawsNothing", true, {341, 30, 40, 233}, false, {}, {0, 0}, {0, 0, 0, 0}},
};

class GLRenderTargetRectangles : public GLRenderTargetPixels, public ::testing::WithParamInterface<RectanglesCase> {};

TEST_P(GLRenderTargetRectangles, DrawTheSourcePartIntoTheDestination) {
  const RectanglesCase& c = GetParam();
  const TestPattern pattern(301, 203, 3, true);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, kLayouts[1], pattern);
  ASSERT_TRUE(bitmap);
  DrawFrame(bitmap, kIdentity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, 1.0f, c.hasDestination ? &c.destination : nullptr,
            c.hasSource ? &c.source : nullptr);
  EXPECT_EQ(ComparePixels(GrabWindow(), kWindowWidth, kWindowHeight,
                          [&](int x, int y) {
                            const bool inside = x >= c.visible.left && x < c.visible.right && y >= c.visible.top &&
                                                y < c.visible.bottom;
                            return inside
                                       ? PatternColor(x - static_cast<int>(c.shift.x), y - static_cast<int>(c.shift.y))
                                       : kWhite;
                          }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Rectangles, GLRenderTargetRectangles, ::testing::ValuesIn(kRectangles),
                         [](const auto& info) { return std::string(info.param.name); });

// Opacity blends the picture over what the frame already holds (white here).
TEST_F(GLRenderTargetPixels, OpacityBlendsOverTheClearColour) {
  const TestPattern pattern(301, 203, 3, true);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, kLayouts[1], pattern);
  ASSERT_TRUE(bitmap);
  for (const float opacity : {0.5f, 0.0f}) {
    DrawFrame(bitmap, kIdentity, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, opacity);
    const std::vector<std::uint32_t> shown = window_->Grab(301, 203);
    int wrong = 0;
    for (int y = 0; y < 203; ++y) {
      for (int x = 0; x < 301; ++x) {
        const std::uint32_t want = PatternColor(x, y);
        const std::uint32_t got = shown[static_cast<std::size_t>(y) * 301 + x];
        for (int shift : {0, 8, 16}) {
          const double blended = ((want >> shift) & 255) * opacity + 255 * (1 - opacity);
          if (std::fabs(static_cast<double>((got >> shift) & 255) - blended) > 1.0) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "opacity " << opacity;
  }
}

// Clear fills the target whatever the transform, and only the target: after the target
// shrinks within a frame, its top-left part is the new colour and the rest is left alone.
TEST_F(GLRenderTargetPixels, ClearFillsTheWholeTargetAndNothingElse) {
  const D2D1_COLOR_F red{1, 0, 0, 1};
  const D2D1_MATRIX_3X2_F far{0.25f, 0, 0, 0.25f, 5000, 5000};
  target_->BeginDraw();
  target_->Clear(&kClearWhite);
  target_->Resize(D2D1_SIZE_U{200, 150});
  target_->SetTransform(far);
  target_->Clear(&red);
  ASSERT_EQ(target_->EndDraw(), S_OK);
  EXPECT_EQ(ComparePixels(GrabWindow(), kWindowWidth, kWindowHeight,
                          [](int x, int y) { return x < 200 && y < 150 ? 0xFF0000u : kWhite; }),
            "");
}

// A target smaller than its window draws at its own size in the window's top-left
// corner: not stretched to the window, not anchored at the bottom.
TEST_F(GLRenderTargetPixels, SmallerTargetIsAnchoredTopLeftAndNotStretched) {
  const TestPattern pattern(301, 203, 3, true);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, kLayouts[1], pattern);
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(target_->Resize(D2D1_SIZE_U{250, 180}), S_OK);
  EXPECT_EQ(target_->GetPixelSize().width, 250u);
  EXPECT_EQ(target_->GetPixelSize().height, 180u);
  const D2D1_MATRIX_3X2_F m{1, 0, 0, 1, -20, 7};
  DrawFrame(bitmap, m);
  EXPECT_EQ(ComparePixels(window_->Grab(250, 180), 250, 180, [&](int x, int y) { return Expected(m, 301, 203, x, y); }),
            "");
}

// The program's picture is 5435 x 3624 pixels, 24-bit, rows bottom first: texture
// coordinates must still land on texel centres at its far edges.
TEST_F(GLRenderTargetPixels, PictureOfTheProgramsSizeIsExactAtItsFarCorners) {
  const Layout layout{"ProgramPicture", 5435, 3624, 3, true, false};
  const TestPattern pattern(layout.width, layout.height, 3, true);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target_, layout, pattern);
  ASSERT_TRUE(bitmap);
  for (const D2D1_POINT_2F offset : {D2D1_POINT_2F{-5435 + 600, -3624 + 400}, D2D1_POINT_2F{-2700, -1800}}) {
    const D2D1_MATRIX_3X2_F m{1, 0, 0, 1, offset.x, offset.y};
    DrawFrame(bitmap, m);
    EXPECT_EQ(
        ComparePixels(GrabWindow(), kWindowWidth, kWindowHeight,
                      [&m, w = layout.width, h = layout.height](int x, int y) { return Expected(m, w, h, x, y); }),
        "")
        << "offset " << offset.x << ", " << offset.y;
  }
}

// After the window grows and the target follows it, the frame fills the new size one
// picture pixel per device pixel.
TEST(GLRenderTargetResize, LargerTargetAfterTheWindowGrowsShowsMoreAndStretchesNothing) {
  GLTestWindow window(700, 40, 320, 240);
  ASSERT_TRUE(window.Exposed());
  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  ASSERT_EQ(CreateGLHwndRenderTarget(window.Window(), window.PixelSize(), &target, &cause), S_OK) << cause;
  EXPECT_EQ(target->GetPixelSize().width, 320u);
  EXPECT_EQ(target->GetPixelSize().height, 240u);

  const TestPattern pattern(600, 400, 4, false);
  _di_ID2D1Bitmap bitmap = MakeBitmap(target, kLayouts[0], pattern);
  ASSERT_TRUE(bitmap);
  const D2D1_MATRIX_3X2_F m{1, 0, 0, 1, 12, 3};
  auto draw = [&] {
    target->BeginDraw();
    target->Clear(&kClearWhite);
    target->SetTransform(m);
    target->DrawBitmap(bitmap);
    return target->EndDraw();
  };
  ASSERT_EQ(draw(), S_OK);

  ASSERT_TRUE(window.Resize(640, 480));
  ASSERT_EQ(target->Resize(window.PixelSize()), S_OK);
  EXPECT_EQ(target->GetPixelSize().width, 640u);
  EXPECT_EQ(target->GetPixelSize().height, 480u);
  ASSERT_EQ(draw(), S_OK);
  EXPECT_EQ(ComparePixels(window.Grab(640, 480), 640, 480, [&](int x, int y) { return Expected(m, 600, 400, x, y); }),
            "");
}

}  // namespace
