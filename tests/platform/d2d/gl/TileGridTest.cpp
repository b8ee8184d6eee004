// Which of a tile's rows no waiting tile reads, so that their pages can go back as soon
// as the tile is up: pure geometry on a grid of 3 x 2 tiles owning 10 x 10 pixels (the
// last column 5 wide), each tile's texture one pixel wider towards each neighbour.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TileGrid.h"

namespace {

constexpr int kWidth = 25;
constexpr int kHeight = 20;

std::string Describe(const std::vector<TRowRun>& runs) {
  std::string text;
  for (const TRowRun& r : runs)
    text += "rows " + std::to_string(r.firstRow) + "-" + std::to_string(r.endRow) + " columns " +
            std::to_string(r.left) + "-" + std::to_string(r.right) + "; ";
  return text;
}

struct Case {
  const char* name;
  int tile;                   // the tile just up
  std::vector<bool> waiting;  // per tile, row by row from the top-left
  std::vector<TRowRun> runs;
};

// Tiles: 0 (0-10, 0-10), 1 (10-20, 0-10), 2 (20-25, 0-10), 3 .. 5 below them (rows 10-20).
// Tile 0's texels: columns 0-11, rows 0-11; tile 1's: 9-21, 0-11; tile 4's: 9-21, 9-20.
const Case kCases[] = {
    {"every other tile waits: the run stops where a neighbour's texture begins, and the row "
     "the tile below reads goes nowhere",
     0,
     {false, true, true, true, true, true},
     {{0, 9, 0, 9}}},
    {"the tile below is up: the rows it shares go too, up to the waiting tiles' texels",
     0,
     {false, true, true, false, true, true},
     {{0, 11, 0, 9}}},
    {"the last tile up: every row, every column", 1, {false, false, false, false, false, false}, {{0, 11, 0, kWidth}}},
    {"a middle tile between two up: the run spans the row of tiles; the tile below reads "
     "rows 9 and 10 at the middle",
     1,
     {false, false, false, true, true, true},
     {{0, 9, 0, kWidth}}},
    {"a tile of the lower row between two waiting ones: their textures bound the run in "
     "every row",
     4,
     {false, false, true, true, false, true},
     {{9, 20, 11, 19}}},
    {"the same with the right one up: the run widens below the rows the waiting tile above "
     "right reads",
     4,
     {false, false, true, true, false, false},
     {{9, 11, 11, 19}, {11, 20, 11, kWidth}}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TileRuns : public ::testing::TestWithParam<Case> {};

TEST_P(TileRuns, AreWhatNoWaitingTileReads) {
  const Case& c = GetParam();
  const TTileGrid grid(kWidth, kHeight, 10);
  ASSERT_EQ(grid.Count(), 6);
  const std::vector<TRowRun> runs = RunsNoWaitingTileReads(grid, c.waiting, c.tile);
  EXPECT_EQ(runs, c.runs) << c.name << ": " << Describe(runs);
  // Whatever the case, no run holds a pixel a waiting tile's texture holds.
  for (const TRowRun& run : runs)
    for (int i = 0; i < grid.Count(); ++i) {
      if (!c.waiting[static_cast<std::size_t>(i)]) continue;
      const TPixelRect t = grid.Texels(i);
      const bool overlaps = run.firstRow < t.bottom && t.top < run.endRow && run.left < t.right && t.left < run.right;
      EXPECT_FALSE(overlaps) << c.name << ": tile " << i << " reads part of " << Describe({run});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TileRuns, ::testing::ValuesIn(kCases));

}  // namespace
