// Writes the BMP fuzz target's seed files into the folder given: one small valid file
// of every kind TBitmap reads, and every broken file of the malformed-file tests.
// Usage: make_bmp_seeds DIR (the files in tests/fuzz/corpus/bmp were made by it).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BitmapBrokenCases.h"
#include "BitmapFiles.h"

namespace {

using bmp::Bytes;

// Paletted run-length codes that use every kind of code: runs, a literal (absolute)
// stretch, a skip, the ends of rows and the end of the picture; 3 x 2 pixels.
Bytes RunLengthAllCodes(int bits) {
  bmp::Header header{.bits = bits, .compression = bits == 8 ? bmp::kRle8 : bmp::kRle4, .palette = bmp::Palette()};
  Bytes codes;
  if (bits == 8) {
    codes = {0, 3, 1, 2, 3, 0,  // literal of 3 pixels, padded to an even count of bytes
             0, 0,              // end of the bottom row
             0, 2, 1, 0,        // skip one pixel right
             2, 4,              // a run of 2
             0, 1};             // end of the picture
  } else {
    codes = {0, 3,    0x12, 0x30,  // literal of 3 pixels in two bytes
             0, 0,                 // end of the bottom row
             0, 2,    1,    0,     // skip one pixel right
             2, 0x45,              // a run of 2, alternating
             0, 1};                // end of the picture
  }
  return bmp::File(header, codes);
}

// The paletted reference colours in 16-bit 5-6-5 rows with bit-field masks.
Bytes Highcolor565() {
  bmp::Header header{.bits = 16, .compression = bmp::kBitfields, .masks = {0xF800, 0x07E0, 0x001F}};
  return bmp::File(header, bmp::Rows(3, 2, 16, [](Bytes& row, int y) {
                     for (int x = 0; x < 3; ++x) {
                       const bmp::Bgr c = bmp::Palette()[bmp::Index(x, y, 6)];
                       const int v = (c[2] >> 3) << 11 | (c[1] >> 2) << 5 | (c[0] >> 3);
                       row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
                     }
                   }));
}

// The reference picture in 24-bit rows behind the old 12-byte core header.
Bytes Core24() {
  bmp::Header header{.infoSize = 12};
  return bmp::File(header, bmp::Rows(3, 2, 24, [](Bytes& row, int y) {
                     for (int x = 0; x < 3; ++x) {
                       const bmp::Bgr c = bmp::Color(x, y);
                       row.insert(row.end(), c.begin(), c.end());
                     }
                   }));
}

std::vector<std::pair<std::string, Bytes>> ValidFiles() {
  return {
      {"core_1bit", bmp::Paletted(1, 12)},
      {"core_4bit", bmp::Paletted(4, 12)},
      {"core_8bit", bmp::Paletted(8, 12)},
      {"core_24bit", Core24()},
      {"1bit", bmp::Paletted(1)},
      {"4bit", bmp::Paletted(4)},
      {"8bit", bmp::Paletted(8)},
      {"16bit_555", bmp::Highcolor16()},
      {"16bit_bitfields_565", Highcolor565()},
      {"24bit", bmp::Truecolor24(3, 2)},
      {"24bit_top_down", bmp::Truecolor24(3, -2)},
      {"32bit", bmp::Truecolor32(bmp::kRgb)},
      {"32bit_top_down", bmp::Truecolor32(bmp::kRgb, {}, -2)},
      {"32bit_bitfields", bmp::Truecolor32(bmp::kBitfields, {0xFF0000, 0xFF00, 0xFF})},
      {"32bit_bitfields_swapped", bmp::Truecolor32Swapped()},
      {"32bit_v4_bitfields_alpha", bmp::Truecolor32(bmp::kBitfields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 2, 108)},
      {"24bit_v4", bmp::Truecolor24Header(108)},
      {"24bit_v5", bmp::Truecolor24Header(124)},
      {"rle8", bmp::RunLength(8)},
      {"rle4", bmp::RunLength(4)},
      {"rle8_all_codes", RunLengthAllCodes(8)},
      {"rle4_all_codes", RunLengthAllCodes(4)},
  };
}

bool Write(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  int written = 0;
  for (const auto& [name, bytes] : ValidFiles()) {
    if (!Write(dir + "/valid_" + name + ".bmp", bytes)) return 1;
    ++written;
  }
  for (const bmp::BrokenCase& c : bmp::BrokenCases()) {
    Bytes bytes = c.base();
    c.breakIt(bytes);
    if (!Write(dir + "/broken_" + c.name + ".bmp", bytes)) return 1;
    ++written;
  }
  std::printf("%d seed files in %s\n", written, dir.c_str());
  return 0;
}
