// A test picture in which every pixel differs from every other, in the row layouts a
// device bitmap is made from, and the check of screen pixels against it.
//
// Implements: the pattern's colour at any picture pixel (red = x mod 256, green =
// y mod 256, blue = x / 256 + 16 * (y / 256), unique up to 4096 x 4096), rows of it as
// 32-bit or 24-bit blue-green-red pixels, top row or bottom row first, padded to
// 4 bytes, and a comparison that names the first pixels that differ.
// Leaves out: alpha; the fourth byte of a 32-bit pixel is 0, which must be ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BitmapRows.h"

// The pattern's colour (0xRRGGBB) at picture pixel (x, y).
std::uint32_t PatternColor(int x, int y);

// A width x height copy of the pattern in one memory layout.
class TestPattern {
 public:
  // bytesPerPixel 3 or 4; bottomUp stores the bottom row first, as BMP files do.
  TestPattern(int width, int height, int bytesPerPixel, bool bottomUp);

  // Where the rows lie, for uploading.
  TBitmapRows Rows() const;

  // Bytes from the start of one row in memory to the next.
  std::ptrdiff_t Pitch() const { return pitch_; }

  // The bytes, first row in memory first.
  const std::uint8_t* Data() const { return bytes_.data(); }

 private:
  int width_;
  int height_;
  int bytesPerPixel_;
  bool bottomUp_;
  std::ptrdiff_t pitch_;
  std::vector<std::uint8_t> bytes_;
};

// Compares `actual` (w x h pixels, 0xRRGGBB, row by row) with expected(x, y). Returns
// an empty string when all match, else how many differ and the first few of them.
std::string ComparePixels(const std::vector<std::uint32_t>& actual, int w, int h,
                          const std::function<std::uint32_t(int x, int y)>& expected);
