// Frames drawn on the processor before the device is up: exactly the pixels the device
// draws where texels land one to one on pixels, and refused (inexact) everywhere else.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "ProcessorFrame.h"
#include "TestPattern.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr D2D1_COLOR_F kWhite{1, 1, 1, 1};

// The frame as a widget would show it: painted onto an image of `ratio` device pixels
// per logical pixel, whose device pixels are read back.
std::vector<std::uint32_t> Painted(TProcessorFrame& frame, double ratio = 1.0) {
  QImage shown(kWidth, kHeight, QImage::Format_RGB32);
  shown.fill(Qt::black);
  shown.setDevicePixelRatio(ratio);
  {
    QPainter painter(&shown);
    painter.scale(1.0 / ratio, 1.0 / ratio);  // as the window procedure paints, in device pixels
    frame.PaintWith(painter, ratio);
  }
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(shown.pixel(x, y) & 0xFFFFFF);
  return pixels;
}

struct Rows {
  const char* name;
  int width, height, bytesPerPixel;
  bool bottomUp;
};

void PrintTo(const Rows& rows, std::ostream* os) { *os << rows.name; }

struct Placement {
  const char* name;
  D2D1_MATRIX_3X2_F transform;
  double ratio;  // of the widget the frame is painted on
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class ProcessorFrameExact : public ::testing::TestWithParam<std::tuple<Rows, Placement>> {};

// Every pixel is the picture's pixel that the whole-pixel offset puts there, or white:
// the same check the device's frames pass.
TEST_P(ProcessorFrameExact, EveryPixelIsThePicturePixelAtTheOffsetOrWhite) {
  const Rows rows = std::get<0>(GetParam());
  const Placement placement = std::get<1>(GetParam());
  const TestPattern pattern(rows.width, rows.height, rows.bytesPerPixel, rows.bottomUp);
  TProcessorFrame frame;
  frame.Begin({kWidth, kHeight});
  frame.Clear(kWhite);
  const D2D1_RECT_F whole{0, 0, static_cast<FLOAT>(rows.width), static_cast<FLOAT>(rows.height)};
  const TPixelRect shown =
      frame.Draw(pattern.Rows(), {whole.right, whole.bottom}, whole, whole, placement.transform, 1);
  ASSERT_TRUE(frame.Exact());
  const D2D1_MATRIX_3X2_F& m = placement.transform;
  EXPECT_EQ(ComparePixels(Painted(frame, placement.ratio), kWidth, kHeight,
                          [&](int x, int y) { return PatternAtPixelCentre(m, rows.width, rows.height, x, y); }),
            "");
  // The part of the picture shown, which the device puts up first.
  EXPECT_EQ(shown.left, std::max(0, static_cast<int>(-m._31)));
  EXPECT_EQ(shown.top, std::max(0, static_cast<int>(-m._32)));
  EXPECT_EQ(shown.right, std::min(rows.width, kWidth - static_cast<int>(m._31)));
  EXPECT_EQ(shown.bottom, std::min(rows.height, kHeight - static_cast<int>(m._32)));
}

const Rows kRows[] = {
    {"Bgr24BottomUpPadded", 301, 203, 3, true},
    {"Bgrx32TopDown", 400, 300, 4, false},
    {"Bgr24TopDownLarger", 1000, 700, 3, false},
};

const Placement kPlacements[] = {
    {"AtTheOrigin", {1, 0, 0, 1, 0, 0}, 1.0},
    {"RightAndDown", {1, 0, 0, 1, 30, 17}, 1.0},
    {"PartlyOffTheTopLeft", {1, 0, 0, 1, -250, -77}, 1.0},
    {"InTheBottomRightCorner", {1, 0, 0, 1, 300, 230}, 1.0},
    {"LeftAndDownAtRatioTwo", {1, 0, 0, 1, -45, 12}, 2.0},
};

INSTANTIATE_TEST_SUITE_P(RowsAndPlacements, ProcessorFrameExact,
                         ::testing::Combine(::testing::ValuesIn(kRows), ::testing::ValuesIn(kPlacements)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// What the processor cannot draw pixel for pixel as the device does is left to the
// device: the frame says so and shows nothing of the picture.
TEST(ProcessorFrame, AnythingButTexelsOnWholePixelsIsLeftToTheDevice) {
  const TestPattern pattern(64, 48, 3, true);
  const D2D1_RECT_F whole{0, 0, 64, 48};
  const D2D1_SIZE_F size{64, 48};
  struct Case {
    const char* name;
    D2D1_MATRIX_3X2_F transform;
    D2D1_RECT_F destination, source;
    D2D1_SIZE_F size;  // of the bitmap in its own units
    FLOAT opacity;
  } const cases[] = {
      {"Scaled", {2, 0, 0, 2, 0, 0}, whole, whole, size, 1},
      {"QuarterTurn", {0, 1, -1, 0, 48, 0}, whole, whole, size, 1},
      {"Mirrored", {-1, 0, 0, 1, 64, 0}, whole, whole, size, 1},
      {"HalfPixelOffset", {1, 0, 0, 1, 0.5f, 0}, whole, whole, size, 1},
      {"SeeThrough", {1, 0, 0, 1, 0, 0}, whole, whole, size, 0.5f},
      {"StretchedDestination", {1, 0, 0, 1, 0, 0}, {0, 0, 128, 48}, whole, size, 1},
      {"SourceEndsInsideAPixel", {1, 0, 0, 1, 0, 0}, {0, 0, 31.5f, 48}, {0, 0, 31.5f, 48}, size, 1},
      {"OtherDensity", {1, 0, 0, 1, 0, 0}, {0, 0, 32, 24}, {0, 0, 32, 24}, {32, 24}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProcessorFrame frame;
    frame.Begin({kWidth, kHeight});
    frame.Clear(kWhite);
    const TPixelRect shown = frame.Draw(pattern.Rows(), c.size, c.destination, c.source, c.transform, c.opacity);
    EXPECT_FALSE(frame.Exact());
    EXPECT_EQ(shown.right - shown.left, 0);
  }
  // Rows that are gone (every tile up and the rows given back) cannot be drawn either.
  TProcessorFrame frame;
  frame.Begin({kWidth, kHeight});
  frame.Draw(TBitmapRows{}, size, whole, whole, {1, 0, 0, 1, 0, 0}, 1);
  EXPECT_FALSE(frame.Exact());
}

// The clear waits for the draw, as on the device: a picture over every pixel makes it
// needless, one over part of the frame leaves it around the picture; and each frame
// starts anew.
TEST(ProcessorFrame, AClearIsSkippedOnlyUnderAPictureThatCoversEveryPixel) {
  const TestPattern pattern(kWidth + 20, kHeight + 20, 3, true);
  const D2D1_RECT_F whole{0, 0, kWidth + 20, kHeight + 20};
  TProcessorFrame frame;
  for (const D2D1_MATRIX_3X2_F& m : {D2D1_MATRIX_3X2_F{1, 0, 0, 1, -10, -10}, D2D1_MATRIX_3X2_F{1, 0, 0, 1, 5, 0}}) {
    frame.Begin({kWidth, kHeight});
    frame.Clear(D2D1_COLOR_F{0, 0.5f, 1, 1});
    frame.Draw(pattern.Rows(), {whole.right, whole.bottom}, whole, whole, m, 1);
    const bool covers = m._31 <= 0;
    EXPECT_EQ(ComparePixels(Painted(frame), kWidth, kHeight,
                            [&](int x, int y) {
                              return x < m._31 ? 0x0080FFu : PatternColor(x - static_cast<int>(m._31), y + 10 * covers);
                            }),
              "");
    EXPECT_EQ(frame.Statistics().clears, covers ? 0u : 1u);
    EXPECT_EQ(frame.Statistics().draws, 1u);
  }
  // A frame with nothing drawn is the clear's colour, rounded as the device rounds it.
  frame.Begin({kWidth, kHeight});
  frame.Clear(D2D1_COLOR_F{0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(Painted(frame)[0], 0x336699u);
}

}  // namespace
