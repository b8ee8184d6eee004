// Inside the stand-in only: how a device bitmap is cut into tiles, each small enough
// for one texture of the device, and which tiles a drawing command covers.
//
// Every tile owns a rectangle of the picture; its texture holds that rectangle plus
// one texel of each neighbour where there is one, so that linear filtering across a
// tile's edge reads the same texels it would read in one big texture. Pure geometry,
// in picture pixels (x right, y down); nothing here touches the device.
#pragma once

#include <vector>

#include "D2D1.h"

// A rectangle of whole picture pixels, right and bottom exclusive.
struct TPixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class TTileGrid {
 public:
  // The side of the square of picture pixels a tile owns, by default, so that a tile
  // and its border make a 1024 x 1024 texture. Measured on a software rasteriser:
  // a window is then covered by one to four tiles, and a frame draws as few quads, with
  // the driver's memory per frame no larger than for one big texture; tiles of 256 or
  // 512 made frames of 9 to 16 quads and cost the driver 2 to 5 times the memory per
  // frame, while their only gain, a cheaper texture to make, is had by making textures
  // between drags (GLBitmap).
  static constexpr int kPreferredTileSize = 1022;

  // The tile side to use on a device whose largest texture is `maxTextureSize` texels:
  // the preferred one, or smaller so that a tile and its border fit.
  static int TileSizeFor(int maxTextureSize);

  TTileGrid() = default;
  // Cuts a width x height picture into tiles owning tileSize x tileSize pixels (less
  // at the right and bottom edges).
  TTileGrid(int width, int height, int tileSize);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Count() const { return columns_ * rows_; }

  // The picture pixels tile `index` owns (tiles run row by row from the top-left).
  TPixelRect Owned(int index) const;

  // The picture pixels tile `index`'s texture holds: its own and a border of one pixel
  // towards each neighbour.
  TPixelRect Texels(int index) const;

 private:
  int width_ = 0;
  int height_ = 0;
  int tileSize_ = 1;
  int columns_ = 0;
  int rows_ = 0;
};

// Whether the quad `destination` (world units) drawn under `transform` covers any of a
// target of `target` pixels.
bool QuadCoversTarget(const D2D1_RECT_F& destination, const D2D1_MATRIX_3X2_F& transform, D2D1_SIZE_U target);

// Rows [firstRow, endRow) of the picture, columns [left, right) of each.
struct TRowRun {
  int firstRow = 0;
  int endRow = 0;
  int left = 0;
  int right = 0;

  bool operator==(const TRowRun&) const = default;
};

// What of tile `index`'s rows no waiting tile reads: its texels' rows in bands from the
// top, each with the run of columns around the tile's middle that no tile marked in
// `waiting` (one flag per tile) holds in its texture there. A tile's texture holds one
// row and column of each neighbour, so a waiting neighbour keeps the run from its own
// edge on, and a band that a waiting tile below or above reads at the middle is left
// out; neighbours up already widen the run.
std::vector<TRowRun> RunsNoWaitingTileReads(const TTileGrid& grid, const std::vector<bool>& waiting, int index);
