/*
 * Splits a picture into tiles and works out tile coverage in plain integer geometry. The
 * constructor fixes the column and row counts, Owned turns an index into a clamped rectangle, and
 * Texels widens that by the border. RunsNoWaitingTileReads builds on both to find the pixels that
 * waiting tiles' textures do not hold.
 */
#include "TileGrid.h"

#include <algorithm>
#include <cstddef>

// The 2 leaves room for a border texel on both sides: a limit of 512 gives 510.
int TTileGrid::TileSizeFor(int maxTextureSize) { return std::max(1, std::min(kPreferredTileSize, maxTextureSize - 2)); }

TTileGrid::TTileGrid(int width, int height, int tileSize)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), tileSize_(std::max(tileSize, 1)) {
  // Rounds up, so a partial last tile counts: width 2000 with side 1022 gives 3021 / 1022 = 2
  // columns. An empty picture gives 0.
  columns_ = (width_ + tileSize_ - 1) / tileSize_;
  rows_ = (height_ + tileSize_ - 1) / tileSize_;
}

// Needs an index below Count(); an empty grid has no columns and would divide by zero.
TPixelRect TTileGrid::Owned(int index) const {
  const int column = index % columns_;
  const int row = index / columns_;
  TPixelRect r;
  r.left = column * tileSize_;
  r.top = row * tileSize_;
  r.right = std::min(r.left + tileSize_, width_);
  r.bottom = std::min(r.top + tileSize_, height_);
  return r;
}

TPixelRect TTileGrid::Texels(int index) const {
  TPixelRect r = Owned(index);
  r.left = std::max(r.left - 1, 0);
  r.top = std::max(r.top - 1, 0);
  r.right = std::min(r.right + 1, width_);
  r.bottom = std::min(r.bottom + 1, height_);
  return r;
}

bool QuadCoversTarget(const D2D1_RECT_F& d, const D2D1_MATRIX_3X2_F& m, D2D1_SIZE_U target) {
  const FLOAT xs[] = {d.left, d.right, d.left, d.right};
  const FLOAT ys[] = {d.top, d.top, d.bottom, d.bottom};
  FLOAT minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const FLOAT x = xs[i] * m._11 + ys[i] * m._21 + m._31;
    const FLOAT y = xs[i] * m._12 + ys[i] * m._22 + m._32;
    minX = i == 0 ? x : std::min(minX, x);
    maxX = i == 0 ? x : std::max(maxX, x);
    minY = i == 0 ? y : std::min(minY, y);
    maxY = i == 0 ? y : std::max(maxY, y);
  }
  // The bounding box is exact for axis-aligned quads and errs towards drawing a tile
  // for rotated ones, which is safe.
  return maxX > 0 && maxY > 0 && minX < static_cast<FLOAT>(target.width) && minY < static_cast<FLOAT>(target.height);
}

std::vector<TRowRun> RunsNoWaitingTileReads(const TTileGrid& grid, const std::vector<bool>& waiting, int index) {
  const TPixelRect texels = grid.Texels(index);
  const TPixelRect owned = grid.Owned(index);
  const int middle = (owned.left + owned.right) / 2;
  const int width = grid.Owned(grid.Columns() - 1).right;
  // The run around the middle in row y; empty when a waiting tile reads the middle.
  const auto runOf = [&](int y) {
    TRowRun run{y, y + 1, 0, width};
    // If tile index is itself marked waiting, its own texels hold the middle, so every row comes
    // out empty.
    for (int i = 0; i < grid.Count(); ++i) {
      if (!waiting[static_cast<std::size_t>(i)]) continue;
      const TPixelRect other = grid.Texels(i);
      if (y < other.top || y >= other.bottom) continue;
      // With width 2000 and side 1022, tile 1 holds columns from 1021; while it waits, tile 0
      // (middle 511) keeps [0, 1021).
      if (other.right <= middle)
        run.left = std::max(run.left, other.right);
      else if (other.left > middle)
        run.right = std::min(run.right, other.left);
      else
        run.right = run.left;
    }
    return run;
  };
  std::vector<TRowRun> runs;
  for (int y = texels.top; y < texels.bottom; ++y) {
    const TRowRun run = runOf(y);
    if (run.right <= run.left) continue;
    // A skipped row breaks the band, because endRow then no longer equals y.
    if (!runs.empty() && runs.back().endRow == y && runs.back().left == run.left && runs.back().right == run.right)
      runs.back().endRow = y + 1;
    else
      runs.push_back(run);
  }
  return runs;
}
