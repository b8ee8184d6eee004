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
#include <memory>
#include <string>
#include <vector>

#include "BitmapRows.h"
#include "D2D1.h"

// The pattern's colour (0xRRGGBB) at picture pixel (x, y).
std::uint32_t PatternColor(int x, int y);

// A width x height copy of the pattern in one memory layout.
class TestPattern {
 public:
  // bytesPerPixel 3 or 4; bottomUp stores the bottom row first, as BMP files do.
  TestPattern(int width, int height, int bytesPerPixel, bool bottomUp);

  // Where the rows lie, for uploading during the call they are handed to.
  TBitmapRows Rows() const;

  // The same rows, kept alive by the pattern's storage for as long as anyone holds
  // them (a device bitmap uploading them later).
  TBitmapRows SharedRows() const;

  // How many holders the storage has: 1 while only the pattern keeps it.
  long StorageHolders() const { return bytes_.use_count(); }

  // Bytes from the start of one row in memory to the next.
  std::ptrdiff_t Pitch() const { return pitch_; }

  // The bytes, first row in memory first.
  const std::uint8_t* Data() const { return bytes_->data(); }

 private:
  int width_;
  int height_;
  int bytesPerPixel_;
  bool bottomUp_;
  std::ptrdiff_t pitch_;
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

// 24-bit bottom-up rows of pseudo-random colours, kept alive by the rows themselves: a
// picture in which neighbouring pixels differ a lot, so that any filtering mistake shows.
TBitmapRows NoiseRows(int width, int height, std::uint32_t seed = 12345);

// What a target shows at pixel (x, y) when a width x height pattern is drawn under `m`
// with every target pixel centre landing on a picture pixel centre (or, with
// nearest-neighbour filtering, anywhere inside one): the picture pixel under the centre,
// else white.
std::uint32_t PatternAtPixelCentre(const D2D1_MATRIX_3X2_F& m, int width, int height, int x, int y);

// Compares `actual` (w x h pixels, 0xRRGGBB, row by row) with expected(x, y). Returns
// an empty string when all match, else how many differ and the first few of them.
std::string ComparePixels(const std::vector<std::uint32_t>& actual, int w, int h,
                          const std::function<std::uint32_t(int x, int y)>& expected);
