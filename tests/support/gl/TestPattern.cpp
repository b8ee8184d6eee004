/*
 * Makes test pictures in memory and works out which colours the screen should then show.
 * TestPattern and NoiseRows fill padded rows and describe them as TBitmapRows, while
 * PatternAtPixelCentre maps a screen pixel back to the picture through PatternColor, the same
 * function that filled the rows. ComparePixels sets such expected colours against a grab.
 */
#include "TestPattern.h"

#include <cmath>
#include <cstdio>

std::uint32_t PatternColor(int x, int y) {
  const std::uint32_t r = static_cast<std::uint32_t>(x) & 255;
  const std::uint32_t g = static_cast<std::uint32_t>(y) & 255;
  // Blue holds the high bits of both coordinates: (300, 513) gives red 44, green 1 and blue 1 | 2
  // << 4 = 33, so 0x2C0121.
  const std::uint32_t b = (static_cast<std::uint32_t>(x) >> 8 | (static_cast<std::uint32_t>(y) >> 8) << 4) & 255;
  return r << 16 | g << 8 | b;
}

// The pitch rounds a row up to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, so the pitch is
// 16. Padding and fourth bytes stay 0.
TestPattern::TestPattern(int width, int height, int bytesPerPixel, bool bottomUp)
    : width_(width),
      height_(height),
      bytesPerPixel_(bytesPerPixel),
      bottomUp_(bottomUp),
      pitch_((static_cast<std::ptrdiff_t>(width) * bytesPerPixel + 3) / 4 * 4),
      bytes_(std::make_shared<std::vector<std::uint8_t>>(
          static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height), 0)) {
  for (int y = 0; y < height; ++y) {
    const int memoryRow = bottomUp ? height - 1 - y : y;
    std::uint8_t* row = bytes_->data() + memoryRow * pitch_;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = PatternColor(x, y);
      std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  }
}

TBitmapRows TestPattern::Rows() const {
  TBitmapRows rows;
  // For bottom-up storage the top row is the last one in memory, and a negative stride walks back
  // from it.
  rows.topRow = bottomUp_ ? Data() + (height_ - 1) * pitch_ : Data();
  rows.stride = bottomUp_ ? -pitch_ : pitch_;
  rows.width = width_;
  rows.height = height_;
  rows.bytesPerPixel = bytesPerPixel_;
  return rows;
}

TBitmapRows TestPattern::SharedRows() const {
  TBitmapRows rows = Rows();
  rows.owner = bytes_;
  return rows;
}

TBitmapRows NoiseRows(int width, int height, std::uint32_t seed) {
  const std::ptrdiff_t pitch = (std::ptrdiff_t{width} * 3 + 3) / 4 * 4;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(pitch * height));
  std::uint32_t state = seed;
  for (std::uint8_t& b : *bytes) {
    // A linear congruential generator, so one seed gives the same picture on each run. The top
    // byte is used because the low bits of such a generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  TBitmapRows rows;
  rows.topRow = bytes->data() + (height - 1) * pitch;
  rows.stride = -pitch;
  rows.width = width;
  rows.height = height;
  rows.bytesPerPixel = 3;
  rows.owner = bytes;
  return rows;
}

std::uint32_t PatternAtPixelCentre(const D2D1_MATRIX_3X2_F& m, int width, int height, int x, int y) {
  const double tx = x + 0.5 - m._31;
  const double ty = y + 0.5 - m._32;
  const double det = double(m._11) * m._22 - double(m._21) * m._12;
  // Solves the matrix for the picture point under the pixel centre; `m` must be invertible. With
  // scale 2 and offset 10, target x 13 gives (13.5 - 10) / 2 = 1.75, so picture column 1.
  const double px = (tx * m._22 - ty * m._21) / det;
  const double py = (ty * m._11 - tx * m._12) / det;
  // A cast alone would turn -0.25 into 0 and colour a pixel just outside the picture; floor gives
  // -1, which is white.
  const int ix = static_cast<int>(std::floor(px));
  const int iy = static_cast<int>(std::floor(py));
  if (ix < 0 || iy < 0 || ix >= width || iy >= height) return 0xFFFFFF;
  return PatternColor(ix, iy);
}

std::string ComparePixels(const std::vector<std::uint32_t>& actual, int w, int h,
                          const std::function<std::uint32_t(int x, int y)>& expected) {
  if (actual.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return "the grab holds " + std::to_string(actual.size()) + " pixels, not " + std::to_string(w) + " x " +
           std::to_string(h);
  std::string report;
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t want = expected(x, y);
      const std::uint32_t got = actual[static_cast<std::size_t>(y) * w + x];
      if (got == want) continue;
      // Counts every difference but describes only the first five, which keeps the report short.
      if (++wrong <= 5) {
        char line[96];
        std::snprintf(line, sizeof line, "  at (%d, %d): %06X, expected %06X\n", x, y, got, want);
        report += line;
      }
    }
  }
  if (wrong == 0) return {};
  return std::to_string(wrong) + " of " + std::to_string(w * h) + " pixels differ:\n" + report;
}
