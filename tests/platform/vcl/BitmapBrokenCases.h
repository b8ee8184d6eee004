// The broken BMP files of the bitmap tests: valid files with one fault each, by name.
// The malformed-file tests load each of them; the fuzz targets start from them too.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BitmapFiles.h"

namespace bmp {

using Mutation = std::function<void(Bytes&)>;

// Overwrites the `width` low bytes of a header field or code with `value`; the file keeps its
// length, so the fault lies in what the bytes say. Callers pass 2 for 16-bit fields such as planes
// and bits, and 1 for a single run-length byte.
inline Mutation Set(std::size_t at, std::uint32_t value, int width = 4) {
  // Captured by value: the mutation is stored in the case list and runs long after these
  // parameters are gone.
  return [=](Bytes& b) { bmp::Put(b, at, value, width); };
}

inline Mutation Truncate(std::size_t bytes) {
  // The minimum keeps `resize` from padding a shorter file with zeros, so this can only cut.
  return [=](Bytes& b) { b.resize(std::min(b.size(), bytes)); };
}

// `bytes` must not exceed the file's length, or the unsigned subtraction wraps to a huge size.
// Dropping 12 from the 78 bytes of Base24 leaves 66: the headers and one row. The file size field
// still says 78 unless FixFileSize follows.
inline Mutation DropLast(std::size_t bytes) {
  return [=](Bytes& b) { b.resize(b.size() - bytes); };
}

// Applies `a`, then `b`, and the order counts: DropLast must come before FixFileSize, which writes
// the length it finds at that moment.
inline Mutation Both(const Mutation& a, const Mutation& b) {
  return [=](Bytes& bytes) {
    a(bytes);
    b(bytes);
  };
}

// Sets the file size field to the bytes the file now has.
inline void FixFileSize(Bytes& b) { bmp::Put(b, bmp::kFileSize, static_cast<std::uint32_t>(b.size())); }

struct BrokenCase {
  std::string name;
  // A builder rather than the bytes themselves, so a case can start from a fresh file that no
  // other mutation has touched.
  std::function<Bytes()> base;  // a valid file
  // Changes the bytes in place, so it is given the result of `base`, not a shared copy.
  Mutation breakIt;
};

// Three pixels take 9 bytes, padded to 12 a row, so the file is 54 + 24 = 78 bytes long. The cases
// with 77 and 79 sit one byte either side of that.
inline Bytes Base24() { return bmp::Truecolor24(3, 2); }  // 54 header bytes, 2 rows of 12
// The palette takes 6 * 4 = 24 bytes after the 54 of the headers. A count of 7 would end it at 82,
// four bytes into the pixels.
inline Bytes Base8() { return bmp::Paletted(8); }         // 6-colour palette: pixels at 78
inline Bytes BaseRle8() { return bmp::RunLength(8); }

// It has no positive counterpart in 32 bits, so a reader that negates a top-down height to get the
// row count would overflow on it.
constexpr std::uint32_t kNegative = 0x80000000u;  // the most negative 32-bit number

// The numbers are tied to the layouts of the base files, so a change to a base means working them
// out again. A width of 5 needs rows of 16 bytes, 32 in all where 24 exist; a pixel offset of 55
// leaves 23. 16385 squared is just above 16384 squared, which is 2^28.
inline std::vector<BrokenCase> BrokenCases() {
  // The run-length cases patch codes from offset 78 on. A zero byte starts an escape: followed by
  // 5 it announces five literal pixels, followed by 2 a skip. Values are stored low byte first, so
  // 0x0200 gives the bytes 0, 2, and 0x0301 then means 1 right and 3 up, while 0x0004 means 4
  // right and none up.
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

}  // namespace bmp
