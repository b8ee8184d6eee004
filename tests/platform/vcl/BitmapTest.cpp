// TBitmap reading valid BMP files: exact pixels for every kind it reads, rows used in
// place only when the stream's memory outlives the stream, and the stream position.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "BitmapFiles.h"
#include "TBitmap.h"
#include "TStream.h"

namespace {

using bmp::Bgr;
using bmp::Bytes;
using Vcl::TBitmap;

// Writing leaves the position at the end, so it is set back to 0 for LoadFromStream, which reads
// from the current position. The caller owns the stream and can destroy it before the bitmap, as
// the decoding test does.
std::unique_ptr<Vcl::TMemoryStream> MemoryStreamOf(const Bytes& bytes) {
  auto stream = std::make_unique<Vcl::TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

// What of a decoded pixel a file determines: all of it, or for 16-bit files the top
// five bits of each channel. Five bits widen to eight either as the top bits (31
// becomes 248, Qt's reader) or with them repeated below (31 becomes 255, Wine's GDI).
using Significant = Bgr (*)(Bgr);
Bgr AllBits(Bgr c) { return c; }
// Masking with 0xF8 drops the three low bits, so 248 and 255 both become 248 and either way of
// widening passes.
Bgr TopFiveBits(Bgr c) {
  for (auto& channel : c) channel &= 0xF8;
  return c;
}

// Only the pixel read goes through `significant`; `expected` must already give reduced colours, or
// a 16-bit case would compare 248 with 255. The size is asserted first so that no row outside the
// picture is asked for. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectPicture(const TBitmap& bitmap, int width, int height, const std::function<Bgr(int, int)>& expected,
                   Significant significant = AllBits) {
  ASSERT_EQ(bitmap.Width(), width);
  ASSERT_EQ(bitmap.Height(), height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(significant(bmp::PixelAt(bitmap, x, y)), expected(x, y)) << "at " << x << "," << y;
  }
}

// One valid file and what TBitmap must make of it.
struct ValidCase {
  std::string name;
  std::function<Bytes()> file;
  Vcl::TPixelFormat format;
  bool rowsAsStored;  // read by hand rather than by the system's reader
  std::function<Bgr(int, int)> expected;
  Significant significant = AllBits;
};

Bgr Reference(int x, int y) { return bmp::Color(x, y); }
// The modulus has to match the palette Paletted gives the file: 6 colours for 4 and 8 bits, 2 for
// 1 bit. At (2, 1) the index is 5 % 6 = 5 here, but 5 % 2 = 1 in PaletteOf2.
Bgr PaletteOf6(int x, int y) { return bmp::Palette()[bmp::Index(x, y, 6)]; }
Bgr PaletteOf2(int x, int y) { return bmp::Palette()[bmp::Index(x, y, 2)]; }
// The palette's colours as five bits a channel hold them.
Bgr PaletteOf6In5Bits(int x, int y) { return TopFiveBits(PaletteOf6(x, y)); }

// In the order red, green, blue. On a little-endian 32-bit pixel they describe the bytes blue,
// green, red that Truecolor32 stores, so these rows can be used as they stand.
const std::vector<std::uint32_t> kStandardMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};

// A negative height changes only the order in which rows are stored, so both directions expect the
// same picture. Cases that are decoded expect pf32bit whatever the depth of the file, even for
// 24-bit rows behind a version-4 or version-5 header.
std::vector<ValidCase> ValidCases() {
  return {
      {"Bottom_up_24_bit", [] { return bmp::Truecolor24(3, 2); }, Vcl::pf24bit, true, Reference},
      {"Top_down_24_bit", [] { return bmp::Truecolor24(3, -2); }, Vcl::pf24bit, true, Reference},
      {"Bottom_up_32_bit", [] { return bmp::Truecolor32(bmp::kRgb); }, Vcl::pf32bit, true, Reference},
      {"Top_down_32_bit", [] { return bmp::Truecolor32(bmp::kRgb, {}, -2); }, Vcl::pf32bit, true, Reference},
      {"Standard_masks_32_bit", [] { return bmp::Truecolor32(bmp::kBitfields, kStandardMasks); }, Vcl::pf32bit, true,
       Reference},
      {"Swapped_masks_32_bit", bmp::Truecolor32Swapped, Vcl::pf32bit, false, Reference},
      {"Version_4_header_24_bit", [] { return bmp::Truecolor24Header(108); }, Vcl::pf32bit, false, Reference},
      {"Version_5_header_24_bit", [] { return bmp::Truecolor24Header(124); }, Vcl::pf32bit, false, Reference},
      {"Palette_8_bit", [] { return bmp::Paletted(8); }, Vcl::pf32bit, false, PaletteOf6},
      {"Palette_4_bit", [] { return bmp::Paletted(4); }, Vcl::pf32bit, false, PaletteOf6},
      {"Palette_1_bit", [] { return bmp::Paletted(1); }, Vcl::pf32bit, false, PaletteOf2},
      {"Core_header_palette_8_bit", [] { return bmp::Paletted(8, 12); }, Vcl::pf32bit, false, PaletteOf6},
      {"Run_length_8_bit", [] { return bmp::RunLength(8); }, Vcl::pf32bit, false, PaletteOf6},
      {"Run_length_4_bit", [] { return bmp::RunLength(4); }, Vcl::pf32bit, false, PaletteOf6},
      {"Highcolor_16_bit", bmp::Highcolor16, Vcl::pf32bit, false, PaletteOf6In5Bits, TopFiveBits},
  };
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ValidCase.
void PrintTo(const ValidCase& c, std::ostream* out) { *out << c.name; }

class BitmapValidFile : public testing::TestWithParam<ValidCase> {};

TEST_P(BitmapValidFile, DecodesExactPixelsFromEveryKindOfStream) {
  const ValidCase& c = GetParam();
  const Bytes file = c.file();
  const int bytesPerPixel = c.format == Vcl::pf24bit ? 3 : 4;

  {
    SCOPED_TRACE("memory stream the bitmap may not borrow from");
    TBitmap bitmap;
    auto stream = MemoryStreamOf(file);
    bitmap.LoadFromStream(stream.get());
    EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(file.size()));
    const auto* memory = static_cast<const BYTE*>(stream->Memory());
    const TBitmapRows rows = bitmap.Rows();
    // The buffer is a half-open range. In a bottom-up file the top row is stored last but still
    // inside it, so checking this one pointer serves both directions.
    EXPECT_FALSE(rows.topRow >= memory && rows.topRow < memory + file.size()) << "rows must be copied";
    EXPECT_TRUE(rows.owner) << "the copy lives as long as someone holds the rows";
    EXPECT_FALSE(rows.inProgramImage);
    stream.reset();  // the copied rows outlive the stream
    EXPECT_EQ(bitmap.PixelFormat(), c.format);
    EXPECT_EQ(rows.bytesPerPixel, bytesPerPixel);
    ExpectPicture(bitmap, 3, 2, c.expected, c.significant);
  }
  {
    SCOPED_TRACE("memory that outlives the stream");
    TBitmap bitmap;
    // This stream points into `file` without copying it, so `file` has to outlive the stream and
    // the bitmap; it is declared outside the block for all three parts.
    bmp::LastingMemoryStream stream(file);
    bitmap.LoadFromStream(&stream);
    const TBitmapRows rows = bitmap.Rows();
    const bool inPlace = rows.topRow >= file.data() && rows.topRow < file.data() + file.size();
    EXPECT_EQ(inPlace, c.rowsAsStored);
    // Borrowed memory that is not the program's own is only promised while the stream
    // lasts; a decoded copy keeps itself.
    EXPECT_EQ(rows.Outlive(), !c.rowsAsStored);
    EXPECT_FALSE(rows.inProgramImage);
    ExpectPicture(bitmap, 3, 2, c.expected, c.significant);
  }
  {
    SCOPED_TRACE("stream that is not over memory");
    TBitmap bitmap;
    // With at most 5 bytes a read, even the 14-byte file header needs three reads or more.
    bmp::TrickleStream stream(file);
    bitmap.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(file.size()));
    ExpectPicture(bitmap, 3, 2, c.expected, c.significant);
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, BitmapValidFile, testing::ValuesIn(ValidCases()),
                         [](const testing::TestParamInfo<ValidCase>& info) { return info.param.name; });

// The rows TBitmap borrows lie in the file as stored: bottom-up files have their top
// row last and a negative stride, and the padding is skipped.
TEST(BitmapRows, BorrowedRowsPointIntoTheStoredRows) {
  // Widths 1 to 6 meet every amount of padding: 3, 6 and 9 bytes of pixels are padded by 1, 2 and
  // 3 to reach a multiple of four, 12 bytes by none, and then 15 and 18 by 1 and 2.
  for (int width = 1; width <= 6; ++width) {
    for (int height : {3, -3}) {
      SCOPED_TRACE("width " + std::to_string(width) + ", height " + std::to_string(height));
      const Bytes file = bmp::Truecolor24(width, height);
      bmp::LastingMemoryStream stream(file);
      TBitmap bitmap;
      bitmap.LoadFromStream(&stream);

      const auto rowBytes = static_cast<std::ptrdiff_t>(bmp::RowBytes(width, 24));
      // The pixels follow the 14-byte file header and the 40-byte info header, with no palette or
      // masks between.
      const BYTE* pixels = file.data() + 54;
      const TBitmapRows rows = bitmap.Rows();
      EXPECT_EQ(rows.stride, height > 0 ? -rowBytes : rowBytes);
      // With three rows stored bottom first, the top one starts two rows in. At width 1 a row
      // takes 4 bytes, so topRow is pixels + 8 and the stride -4.
      EXPECT_EQ(rows.topRow, height > 0 ? pixels + 2 * rowBytes : pixels);
      EXPECT_EQ(rows.bytesPerPixel, 3);
      for (int y = 0; y < 3; ++y) EXPECT_EQ(bitmap.ScanLine(y), rows.topRow + y * rows.stride);
      ExpectPicture(bitmap, width, 3, Reference);
    }
  }
}

// Both files are read in turn from one stream with foreign bytes around them. The first takes 54 +
// 2 * 12 = 78 bytes and ends at 81; the second takes 54 + 24 + 2 * 4 = 86 and ends at 167, just
// before the '!'.
TEST(BitmapStream, ReadsFromThePositionAndStopsAtTheFilesEnd) {
  const Bytes first = bmp::Truecolor24(3, 2);
  const Bytes second = bmp::Paletted(8);
  Bytes joined = {'x', 'y', 'z'};
  joined.insert(joined.end(), first.begin(), first.end());
  joined.insert(joined.end(), second.begin(), second.end());
  joined.push_back('!');

  auto stream = MemoryStreamOf(joined);
  stream->SetPosition(3);
  TBitmap a;
  a.LoadFromStream(stream.get());
  EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(3 + first.size()));
  TBitmap b;
  b.LoadFromStream(stream.get());
  EXPECT_EQ(stream->Position(), static_cast<std::int64_t>(joined.size() - 1));
  ExpectPicture(a, 3, 2, Reference);
  ExpectPicture(b, 3, 2, PaletteOf6);
}

TEST(BitmapState, EmptyUntilLoadedAndReplacedByTheNextLoad) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  EXPECT_EQ(bitmap.PixelFormat(), Vcl::pfDevice);

  // The first picture differs from the second in width, height and pixel format, so anything kept
  // from it would show.
  auto wide = MemoryStreamOf(bmp::Truecolor24(5, 4));
  bitmap.LoadFromStream(wide.get());
  auto paletted = MemoryStreamOf(bmp::Paletted(8));
  bitmap.LoadFromStream(paletted.get());
  EXPECT_FALSE(bitmap.Empty());
  EXPECT_EQ(bitmap.PixelFormat(), Vcl::pf32bit);
  ExpectPicture(bitmap, 3, 2, PaletteOf6);
}

TEST(BitmapState, ScanLineOutsideThePictureRaises) {
  TBitmap bitmap;
  EXPECT_THROW(bitmap.ScanLine(0), Vcl::EInvalidGraphicOperation);
  auto stream = MemoryStreamOf(bmp::Truecolor24(3, 2));
  bitmap.LoadFromStream(stream.get());
  // Rows 0 and 1 exist, so -1 and 2 are the nearest indexes outside on either side. The exception
  // is caught by hand because its message is compared too.
  for (int row : {-1, 2, 1000}) {
    try {
      bitmap.ScanLine(row);
      ADD_FAILURE() << "row " << row << " was accepted";
    } catch (const Vcl::EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message, "Scan line index out of range");
    }
  }
}

}  // namespace
