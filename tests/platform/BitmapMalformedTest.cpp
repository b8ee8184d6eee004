// TBitmap meeting broken BMP files: each raises EInvalidGraphic "Bitmap image is not
// valid" from every kind of stream and leaves the bitmap as it was; none crashes,
// reads outside the file or allocates for pixels that are not there (the sanitizer
// build runs these too).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "BitmapFiles.h"
#include "TBitmap.h"
#include "TStream.h"

namespace {

using bmp::Bytes;
using Vcl::TBitmap;

enum class StreamKind { Memory, LastingMemory, Trickle };

// Loads `file` through a stream of `kind` into `bitmap`.
void Load(TBitmap& bitmap, const Bytes& file, StreamKind kind) {
  switch (kind) {
    case StreamKind::Memory: {
      Vcl::TMemoryStream stream;
      stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
      stream.SetPosition(0);
      bitmap.LoadFromStream(&stream);
      return;
    }
    case StreamKind::LastingMemory: {
      bmp::LastingMemoryStream stream(file);
      bitmap.LoadFromStream(&stream);
      return;
    }
    case StreamKind::Trickle: {
      bmp::TrickleStream stream(file);
      bitmap.LoadFromStream(&stream);
      return;
    }
  }
}

// Whether loading `file` raises exactly the platform's invalid-graphic error.
testing::AssertionResult RaisesInvalidGraphic(const Bytes& file, StreamKind kind) {
  TBitmap bitmap;
  try {
    Load(bitmap, file, kind);
  } catch (const Vcl::EInvalidGraphic& e) {
    if (e.Message != "Bitmap image is not valid") return testing::AssertionFailure() << "message: " << e.Message;
    if (!bitmap.Empty()) return testing::AssertionFailure() << "the failed load changed the bitmap";
    return testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return testing::AssertionFailure() << "raised another error: " << e.what();
  }
  return testing::AssertionFailure() << "loaded a " << bitmap.Width() << " x " << bitmap.Height() << " picture";
}

using Mutation = std::function<void(Bytes&)>;

Mutation Set(std::size_t at, std::uint32_t value, int width = 4) {
  return [=](Bytes& b) { bmp::Put(b, at, value, width); };
}

Mutation Truncate(std::size_t bytes) {
  return [=](Bytes& b) { b.resize(std::min(b.size(), bytes)); };
}

Mutation DropLast(std::size_t bytes) {
  return [=](Bytes& b) { b.resize(b.size() - bytes); };
}

Mutation Both(Mutation a, Mutation b) {
  return [=](Bytes& bytes) {
    a(bytes);
    b(bytes);
  };
}

// Sets the file size field to the bytes the file now has.
void FixFileSize(Bytes& b) { bmp::Put(b, bmp::kFileSize, static_cast<std::uint32_t>(b.size())); }

struct BrokenCase {
  std::string name;
  std::function<Bytes()> base;  // a valid file
  Mutation breakIt;
};

Bytes Base24() { return bmp::Truecolor24(3, 2); }  // 54 header bytes, 2 rows of 12
Bytes Base8() { return bmp::Paletted(8); }         // 6-colour palette: pixels at 78
Bytes BaseRle8() { return bmp::RunLength(8); }

constexpr std::uint32_t kNegative = 0x80000000u;  // the most negative 32-bit number

std::vector<BrokenCase> BrokenCases() {
  using namespace bmp;
  return {
      // Too short to hold the headers.
      {"Empty", Base24, Truncate(0)},
      {"One_byte", Base24, Truncate(1)},
      {"Half_a_file_header", Base24, Truncate(13)},
      {"No_info_header", Base24, Truncate(14)},
      {"Half_an_info_header", Base24, Truncate(30)},
      {"Info_header_without_last_byte", Base24, Truncate(53)},
      // Not a BMP file, or a header kind there is none of.
      {"Signature_BA", Base24, Set(0, 'B' | 'A' << 8, 2)},
      {"Signature_swapped", Base24, Set(0, 'M' | 'B' << 8, 2)},
      {"Info_size_0", Base24, Set(kInfoSize, 0)},
      {"Info_size_39", Base24, Set(kInfoSize, 39)},
      {"Info_size_41", Base24, Set(kInfoSize, 41)},
      {"Info_size_OS2_64", Base24, Set(kInfoSize, 64)},
      {"Info_size_past_the_file", Base24, Set(kInfoSize, 124)},
      {"Info_size_huge", Base24, Set(kInfoSize, 0xFFFFFFFF)},
      // Sizes.
      {"Width_0", Base24, Set(kWidth, 0)},
      {"Width_negative", Base24, Set(kWidth, 0xFFFFFFFD)},
      {"Width_most_negative", Base24, Set(kWidth, kNegative)},
      {"Width_huge", Base24, Set(kWidth, 0x7FFFFFFF)},
      {"Height_0", Base24, Set(kHeight, 0)},
      {"Height_most_negative", Base24, Set(kHeight, kNegative)},
      {"Height_huge", Base24, Set(kHeight, 0x7FFFFFFF)},
      {"Height_huge_top_down", Base24, Set(kHeight, static_cast<std::uint32_t>(-70000))},
      {"Pixel_count_over_the_limit", Base24, Both(Set(kWidth, 16385), Set(kHeight, 16385))},
      {"Both_sides_65535", Base24, Both(Set(kWidth, 65535), Set(kHeight, 65535))},
      {"Large_picture_with_no_pixels", Base24, Both(Set(kWidth, 16384), Set(kHeight, 16384))},
      {"Taller_than_its_pixels", Base24, Set(kHeight, 3)},
      {"Wider_than_its_pixels", Base24, Set(kWidth, 5)},
      // Pixel formats.
      {"Planes_0", Base24, Set(kPlanes, 0, 2)},
      {"Planes_2", Base24, Set(kPlanes, 2, 2)},
      {"Bits_0", Base24, Set(kBits, 0, 2)},
      {"Bits_2", Base24, Set(kBits, 2, 2)},
      {"Bits_23", Base24, Set(kBits, 23, 2)},
      {"Bits_48", Base24, Set(kBits, 48, 2)},
      {"Bits_65535", Base24, Set(kBits, 65535, 2)},
      {"Compression_jpeg", Base24, Set(kCompression, 4)},
      {"Compression_png", Base24, Set(kCompression, 5)},
      {"Compression_alpha_bitfields", Base24, Set(kCompression, 6)},
      {"Compression_huge", Base24, Set(kCompression, 0xFFFFFFFF)},
      {"Run_length_with_24_bits", Base24, Set(kCompression, kRle8)},
      {"Bitfields_with_24_bits", Base24, Set(kCompression, kBitfields)},
      {"Core_header_with_16_bits", [] { return Paletted(8, 12); }, Set(24, 16, 2)},
      // Where the pixels are, and how long the file is.
      {"Pixel_offset_0", Base24, Set(kPixelOffset, 0)},
      {"Pixel_offset_inside_the_header", Base24, Set(kPixelOffset, 53)},
      {"Pixel_offset_past_the_file", Base24, Set(kPixelOffset, 79)},
      {"Pixel_offset_huge", Base24, Set(kPixelOffset, 0xFFFFFFFF)},
      {"Pixel_offset_leaving_the_last_row_short", Base24, Set(kPixelOffset, 55)},
      {"File_size_0", Base24, Set(kFileSize, 0)},
      {"File_size_one_short", Base24, Set(kFileSize, 77)},
      {"File_size_past_the_stream", Base24, Set(kFileSize, 79)},
      {"File_size_huge", Base24, Set(kFileSize, 0xFFFFFFFF)},
      {"Last_pixel_byte_missing", Base24, DropLast(1)},
      {"Last_row_missing", Base24, DropLast(12)},
      {"Last_row_missing_with_matching_file_size", Base24, Both(DropLast(12), FixFileSize)},
      {"Image_size_short_of_the_rows", Base24, Set(kImageSize, 23)},
      // Palettes.
      {"More_colours_than_8_bits_hold", Base8, Set(kColorsUsed, 257)},
      {"Palette_running_into_the_pixels", Base8, Set(kColorsUsed, 7)},
      {"Paletted_pixels_missing", Base8, Both(DropLast(8), FixFileSize)},
      // Run-length codes.
      {"Run_length_top_down", BaseRle8, Set(kHeight, static_cast<std::uint32_t>(-2))},
      {"Run_length_few_codes_for_a_huge_picture", BaseRle8, Set(kHeight, 10000)},
      {"Run_length_image_size_0", BaseRle8, Set(kImageSize, 0)},
      {"Run_length_image_size_past_the_file", BaseRle8, Set(kImageSize, 19)},
      {"Run_length_codes_cut_short", BaseRle8, Set(kImageSize, 9)},
      {"Run_length_run_past_the_row", BaseRle8, Set(78, 4, 1)},
      {"Run_length_literal_past_the_row", BaseRle8, Both(Set(78, 0, 1), Set(79, 5, 1))},
      {"Run_length_literal_past_the_codes", BaseRle8, Both(Set(88, 0, 1), Set(89, 200, 1))},
      {"Run_length_skip_past_the_top", BaseRle8, Both(Set(78, 0x0200, 2), Set(80, 0x0301, 2))},
      {"Run_length_skip_past_the_row", BaseRle8, Both(Set(78, 0x0200, 2), Set(80, 0x0004, 2))},
  };
}

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BitmapBrokenFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BitmapBrokenFile, RaisesInvalidGraphicFromEveryKindOfStream) {
  Bytes file = GetParam().base();
  // The valid file loads, so the failure below is the mutation's doing.
  ASSERT_NO_THROW({
    TBitmap bitmap;
    Load(bitmap, file, StreamKind::Memory);
  });
  GetParam().breakIt(file);
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::Memory));
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::LastingMemory));
  EXPECT_TRUE(RaisesInvalidGraphic(file, StreamKind::Trickle));
}

INSTANTIATE_TEST_SUITE_P(Mutations, BitmapBrokenFile, testing::ValuesIn(BrokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// Every valid kind, cut off anywhere before its end.
TEST(BitmapCutShort, EveryPrefixOfEveryKindIsRejected) {
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"24-bit", bmp::Truecolor24(3, 2)},  {"32-bit", bmp::Truecolor32(bmp::kRgb)},
      {"8-bit", bmp::Paletted(8)},         {"1-bit", bmp::Paletted(1)},
      {"run-length 8", bmp::RunLength(8)}, {"run-length 4", bmp::RunLength(4)},
      {"16-bit", bmp::Highcolor16()},      {"version 5", bmp::Truecolor24Header(124)},
  };
  for (const auto& [name, file] : files) {
    for (std::size_t size = 0; size < file.size(); ++size) {
      const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      EXPECT_TRUE(RaisesInvalidGraphic(prefix, StreamKind::LastingMemory)) << name << " cut to " << size;
    }
  }
}

// A previous picture survives a failed load.
TEST(BitmapFailedLoad, KeepsThePicture) {
  TBitmap bitmap;
  Load(bitmap, bmp::Truecolor24(3, 2), StreamKind::Memory);
  Bytes broken = bmp::Truecolor24(5, 4);
  broken.resize(broken.size() - 1);
  EXPECT_THROW(Load(bitmap, broken, StreamKind::Memory), Vcl::EInvalidGraphic);
  ASSERT_EQ(bitmap.Width(), 3);
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bmp::PixelAt(bitmap, 2, 1), bmp::Color(2, 1));
}

// Random damage to valid files: whatever the bytes, the outcome is a picture whose
// every row can be read, or the platform's error; never another error or a crash.
TEST(BitmapRandomDamage, EndsInAPictureOrThePlatformsError) {
  const std::vector<Bytes> files = {bmp::Truecolor24(3, 2), bmp::Truecolor32(bmp::kBitfields, {0xFF0000, 0xFF00, 0xFF}),
                                    bmp::Paletted(8),       bmp::Paletted(4),
                                    bmp::RunLength(8),      bmp::RunLength(4),
                                    bmp::Highcolor16(),     bmp::Truecolor24Header(108)};
  std::mt19937 random(20241215);
  int loaded = 0;
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes file = files[round % files.size()];
    const int damage = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < damage; ++i) {
      // Mostly the headers, where the decisions are made.
      const std::size_t at = random() % 3 ? random() % std::min<std::size_t>(file.size(), 70) : random() % file.size();
      file[at] = static_cast<std::uint8_t>(random() % 3 ? random() : file[at] ^ (1u << (random() % 8)));
    }
    TBitmap bitmap;
    try {
      Load(bitmap, file, round % 2 ? StreamKind::LastingMemory : StreamKind::Trickle);
    } catch (const Vcl::EInvalidGraphic& e) {
      ASSERT_EQ(e.Message, "Bitmap image is not valid");
      ++rejected;
      continue;
    }
    ++loaded;
    ASSERT_GT(bitmap.Width(), 0);
    ASSERT_GT(bitmap.Height(), 0);
    // Read every byte of every row: the sanitizer build catches any row outside the file.
    unsigned sum = 0;
    const int rowBytes = bitmap.Width() * bitmap.Rows().bytesPerPixel;
    for (int y = 0; y < bitmap.Height(); ++y) {
      const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
      for (int i = 0; i < rowBytes; ++i) sum += row[i];
    }
    volatile unsigned sink = sum;
    (void)sink;
  }
  // Both outcomes occur, so the damage neither always nor never breaks the files.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(rejected, 0);
}

}  // namespace
