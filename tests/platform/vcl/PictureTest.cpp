// The picture the program shows: the embedded resource is the generated file, its
// header is exactly as the program expects, TBitmap decodes it without copying its
// rows, and its content makes every shift of the view visible.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Resources.h"
#include "TBitmap.h"
#include "TResourceStream.h"

namespace {

// Two views of the same picture are compared throughout: the resource bytes that Picture returns
// from the running program, and either the generated file on disk, the header values expected here
// or the rows TBitmap hands out. Tests that index into the bytes first assert the full size, since
// Field and FilePixel do no bounds checks of their own. The sizes depend on each other: a row is 3
// * 5435 = 16305 bytes, padded to a multiple of 4 as 16308, and 3624 such rows after the 54 header
// bytes make 59100246.
constexpr int kWidth = 5435;
constexpr int kHeight = 3624;
constexpr std::size_t kRowBytes = 16308;
constexpr std::size_t kFileBytes = 59100246;
constexpr std::size_t kPixelOffset = 54;

// The embedded picture's bytes and size.
std::string_view Picture() {
  // A missing resource becomes an empty view, so the callers' size assertion fails before they
  // touch a byte.
  HRSRC resource = FindResource(HInstance, "PRYNIMG", RT_RCDATA);
  if (!resource) return {};
  // The view points straight at the resource in the loaded module, so nothing is copied or freed,
  // and pointers taken from separate calls can be compared.
  return {static_cast<const char*>(LockResource(LoadResource(HInstance, resource))),
          SizeofResource(HInstance, resource)};
}

// Reads a little-endian number of up to 4 bytes. The cast to uint8_t keeps a byte of 0x80 or more
// from being sign-extended over the higher bits. For the width at offset 18, the bytes 59, 21, 0,
// 0 give 59 + 21 * 256 = 5435.
std::uint32_t Field(std::string_view file, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint32_t{static_cast<std::uint8_t>(file[at + i])} << (8 * i);
  return value;
}

// The stored bytes of the pixel at (x, y), y = 0 the top row, read straight from the file.
const std::uint8_t* FilePixel(std::string_view file, int x, int y) {
  // Rows are stored bottom first, so y = 0 is stored row 3623 and y = 3623 starts right at offset
  // 54.
  return reinterpret_cast<const std::uint8_t*>(file.data()) + kPixelOffset +
         std::ptrdiff_t{kHeight - 1 - y} * kRowBytes + std::ptrdiff_t{3} * x;
}

TEST(PictureResource, IsTheGeneratedFileByteForByte) {
  const std::string_view picture = Picture();
  ASSERT_EQ(picture.size(), kFileBytes);
  std::FILE* file = std::fopen(PRYN_PICTURE, "rb");
  ASSERT_NE(file, nullptr) << PRYN_PICTURE;
  std::vector<char> chunk(1 << 20);
  std::size_t at = 0;
  // The position advances only after the body, so it is the offset of the chunk being compared;
  // the size check must precede memcmp, or a longer file would read past the resource.
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0; at += got) {
    ASSERT_LE(at + got, picture.size());
    ASSERT_EQ(std::memcmp(chunk.data(), picture.data() + at, got), 0) << "differs in the MB at " << at;
  }
  std::fclose(file);
  // Catches a file that ends early, which the loop alone would accept as a matching prefix.
  EXPECT_EQ(at, kFileBytes);
}

TEST(PictureResource, IsStoredInLanguage1042) {
  // FindResourceEx takes the type before the name, the reverse of FindResource. It is used here
  // because it looks for one given language, so the second lookup shows that the picture isn't
  // stored under 1033 as well.
  EXPECT_NE(FindResourceEx(HInstance, RT_RCDATA, "PRYNIMG", 1042), nullptr);
  EXPECT_EQ(FindResourceEx(HInstance, RT_RCDATA, "PRYNIMG", 1033), nullptr);
}

TEST(PictureResource, HeaderHoldsExactlyTheExpectedFields) {
  const std::string_view picture = Picture();
  ASSERT_EQ(picture.size(), kFileBytes);
  EXPECT_EQ(picture.substr(0, 2), "BM");
  struct HeaderField {
    const char* name;
    std::size_t at;
    int width;
    std::uint32_t value;
  };
  // The first 14 bytes are the file header and the next 40 the info header, which puts the pixels
  // at 54. The image size is the file size less those 54 bytes, and the positive height means
  // bottom-up rows.
  const HeaderField fields[] = {
      {"file size", 2, 4, 59100246},   {"reserved", 6, 2, 0},
      {"reserved", 8, 2, 0},           {"pixel offset", 10, 4, 54},
      {"header size", 14, 4, 40},      {"width", 18, 4, 5435},
      {"height", 22, 4, 3624},         {"planes", 26, 2, 1},
      {"bits per pixel", 28, 2, 24},   {"compression", 30, 4, 0},
      {"image size", 34, 4, 59100192}, {"x resolution", 38, 4, 2835},
      {"y resolution", 42, 4, 2835},   {"colours used", 46, 4, 0},
      {"important colours", 50, 4, 0},
  };
  for (const HeaderField& f : fields) EXPECT_EQ(Field(picture, f.at, f.width), f.value) << f.name;
}

TEST(PictureResource, RowPaddingIsZero) {
  const std::string_view picture = Picture();
  ASSERT_EQ(picture.size(), kFileBytes);
  for (int stored = 0; stored < kHeight; ++stored) {
    const std::string_view pad =
        picture.substr(kPixelOffset + static_cast<std::size_t>(stored) * kRowBytes + std::size_t{3} * kWidth, 3);
    // The length is given explicitly because a view built from the literal alone would stop at the
    // first zero and be empty.
    ASSERT_EQ(pad, std::string_view("\0\0\0", 3)) << "stored row " << stored;
  }
}

TEST(PictureBitmap, DecodesWithRowsBorrowedFromTheResource) {
  const std::string_view picture = Picture();
  ASSERT_EQ(picture.size(), kFileBytes);
  Vcl::TBitmap bitmap;
  {
    // The stream lives only in this inner block, so everything checked below is read after it is
    // gone.
    Vcl::TResourceStream stream(HInstance, "PRYNIMG", RT_RCDATA);
    bitmap.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(kFileBytes));
  }
  ASSERT_EQ(bitmap.Width(), kWidth);
  ASSERT_EQ(bitmap.Height(), kHeight);
  EXPECT_EQ(bitmap.PixelFormat(), Vcl::pf24bit);

  const TBitmapRows rows = bitmap.Rows();
  const auto* first = reinterpret_cast<const BYTE*>(picture.data());
  EXPECT_EQ(rows.topRow, first + kPixelOffset + (kHeight - 1) * kRowBytes) << "the top row is stored last, in place";
  // Going down one row on screen means going back 16308 bytes in the file, hence a top row near
  // the end and a negative stride.
  EXPECT_EQ(rows.stride, -static_cast<std::ptrdiff_t>(kRowBytes));
  EXPECT_EQ(rows.bytesPerPixel, 3);
  EXPECT_TRUE(rows.inProgramImage) << "the rows outlive the bitmap as pages of the executable";
  EXPECT_FALSE(rows.owner);

  // Corners, edges and points in between, against the file's bytes.
  const int xs[] = {0, 1, 99, 100, 2717, 5000, 5433, kWidth - 1};
  const int ys[] = {0, 1, 499, 500, 1812, 3000, 3622, kHeight - 1};
  for (int y : ys) {
    const auto* row = static_cast<const BYTE*>(bitmap.ScanLine(y));
    for (int x : xs)
      EXPECT_EQ(std::memcmp(row + std::ptrdiff_t{3} * x, FilePixel(picture, x, y), 3), 0) << x << "," << y;
  }
}

// Tests compare screenshots with the picture at an expected offset; that only proves
// something if no 100 x 100 cell looks like another and moving any cell by one pixel
// changes what it shows.
TEST(PictureContent, NoTwoCellsAlikeAndEveryOnePixelShiftShows) {
  const std::string_view picture = Picture();
  ASSERT_EQ(picture.size(), kFileBytes);
  constexpr int kCell = 100;
  std::set<std::size_t> seen;
  int cells = 0;
  // The extra 1 leaves room for the comparison one pixel right and down. The last cell starts at
  // 3500 down and 5300 across, which gives 36 rows of 54 cells; the strips left over at the right
  // and bottom aren't checked.
  for (int top = 0; top + kCell + 1 <= kHeight; top += kCell) {
    for (int left = 0; left + kCell + 1 <= kWidth; left += kCell) {
      std::string cell;
      bool shiftRightShows = false;
      bool shiftDownShows = false;
      for (int y = top; y < top + kCell; ++y) {
        const auto* here = FilePixel(picture, left, y);
        cell.append(reinterpret_cast<const char*>(here), std::size_t{3} * kCell);
        shiftRightShows =
            shiftRightShows || std::memcmp(here, FilePixel(picture, left + 1, y), std::size_t{3} * kCell) != 0;
        shiftDownShows =
            shiftDownShows || std::memcmp(here, FilePixel(picture, left, y + 1), std::size_t{3} * kCell) != 0;
      }
      EXPECT_TRUE(shiftRightShows && shiftDownShows) << "cell at " << left << "," << top;
      // Keeping hashes avoids holding some 58 MB of cells. Different hashes prove different cells,
      // while a chance collision could only fail the test, not hide a duplicate.
      EXPECT_TRUE(seen.insert(std::hash<std::string>{}(cell)).second) << "cell at " << left << "," << top;
      ++cells;
    }
  }
  EXPECT_EQ(cells, 54 * 36);
}

}  // namespace
