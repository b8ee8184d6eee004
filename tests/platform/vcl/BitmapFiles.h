// BMP files built in memory for the bitmap tests: every kind TBitmap reads, from a
// small reference picture whose colours each test knows, and the streams to read
// them through.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "TBitmap.h"
#include "TStream.h"

namespace bmp {

using Bytes = std::vector<std::uint8_t>;
using Bgr = std::array<std::uint8_t, 3>;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;

// Byte offsets of the header fields the tests change.
enum Field : std::size_t {
  kFileSize = 2,
  kPixelOffset = 10,
  kInfoSize = 14,
  kWidth = 18,
  kHeight = 22,
  kPlanes = 26,
  kBits = 28,
  kCompression = 30,
  kImageSize = 34,
  kColorsUsed = 46,
};

inline void Put(Bytes& b, std::size_t at, std::uint32_t value, int width = 4) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void Append(Bytes& b, std::uint32_t value, int width) {
  b.resize(b.size() + width);
  Put(b, b.size() - width, value, width);
}

// The reference picture's colour at (x, y), y = 0 the top row; no two pixels alike.
inline Bgr Color(int x, int y) {
  return {static_cast<std::uint8_t>(10 + 40 * x + y), static_cast<std::uint8_t>(100 + 50 * y + x),
          static_cast<std::uint8_t>(250 - 30 * x - 7 * y)};
}

// Six palette colours whose channels are 0 or 255, exact in every BMP pixel format.
inline const std::vector<Bgr>& Palette() {
  static const std::vector<Bgr> colors = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},
                                          {0, 255, 255}, {255, 255, 0}, {255, 0, 255}};
  return colors;
}

// The palette index of the paletted reference picture at (x, y), y = 0 the top row.
inline int Index(int x, int y, int colors) { return (x + 3 * y) % colors; }

// How a file describes itself; the pixel bytes are given separately.
struct Header {
  int width = 3;
  int height = 2;  // negative: top row stored first
  int bits = 24;
  std::uint32_t compression = kRgb;
  std::uint32_t infoSize = 40;
  std::vector<Bgr> palette{};
  std::vector<std::uint32_t> masks{};  // red, green, blue (and alpha in a version-4 header)
};

inline std::size_t RowBytes(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }

// Writes the headers, masks and palette of `header`, then `pixels`.
inline Bytes File(const Header& header, const Bytes& pixels) {
  Bytes b = {'B', 'M'};
  Append(b, 0, 4);  // file size, set below
  Append(b, 0, 4);
  Append(b, 0, 4);  // pixel offset, set below
  Append(b, header.infoSize, 4);
  if (header.infoSize == 12) {
    Append(b, header.width, 2);
    Append(b, header.height, 2);
    Append(b, 1, 2);
    Append(b, header.bits, 2);
  } else {
    Append(b, header.width, 4);
    Append(b, static_cast<std::uint32_t>(header.height), 4);
    Append(b, 1, 2);
    Append(b, header.bits, 2);
    Append(b, header.compression, 4);
    Append(b, static_cast<std::uint32_t>(pixels.size()), 4);
    Append(b, 2835, 4);
    Append(b, 2835, 4);
    Append(b, static_cast<std::uint32_t>(header.palette.size()), 4);
    Append(b, 0, 4);
    const std::size_t infoEnd = 14 + header.infoSize;
    if (header.infoSize > 40) {
      for (std::size_t i = 0; i < header.masks.size(); ++i) Append(b, header.masks[i], 4);
      b.resize(infoEnd, 0);
      Put(b, 14 + 56, 0x73524742);  // colour space "sRGB"
    } else {
      for (std::uint32_t mask : header.masks) Append(b, mask, 4);
    }
  }
  // The old core header has no colour count: its palette is always full.
  std::vector<Bgr> palette = header.palette;
  if (header.infoSize == 12 && header.bits <= 8) palette.resize(std::size_t{1} << header.bits, Bgr{});
  for (const Bgr& c : palette) {
    b.insert(b.end(), c.begin(), c.end());
    if (header.infoSize != 12) b.push_back(0);
  }
  Put(b, kPixelOffset, static_cast<std::uint32_t>(b.size()));
  b.insert(b.end(), pixels.begin(), pixels.end());
  Put(b, kFileSize, static_cast<std::uint32_t>(b.size()));
  return b;
}

// Stored rows of a picture `width` x |height| with `bytesPerPixel` bytes from `pixel`,
// bottom row first unless height is negative; padding bytes are 0xEE so that a reader
// that shows them is caught.
template <class PixelFn>
Bytes Rows(int width, int height, int bits, PixelFn pixel) {
  const int rows = height < 0 ? -height : height;
  Bytes out;
  for (int stored = 0; stored < rows; ++stored) {
    const int y = height < 0 ? stored : rows - 1 - stored;
    Bytes row;
    pixel(row, y);
    row.resize(RowBytes(width, bits), 0xEE);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The reference picture in 24-bit rows.
inline Bytes Truecolor24(int width = 3, int height = 2) {
  Header header{.width = width, .height = height};
  return File(header, Rows(width, height, 24, [&](Bytes& row, int y) {
                for (int x = 0; x < width; ++x) {
                  const Bgr c = Color(x, y);
                  row.insert(row.end(), c.begin(), c.end());
                }
              }));
}

// The reference picture in 32-bit rows, uncompressed or with the standard masks
// (`masks`); the unused fourth byte is 0x7F.
inline Bytes Truecolor32(std::uint32_t compression, std::vector<std::uint32_t> masks = {}, int height = 2,
                         std::uint32_t infoSize = 40) {
  Header header{
      .height = height, .bits = 32, .compression = compression, .infoSize = infoSize, .masks = std::move(masks)};
  return File(header, Rows(3, height, 32, [&](Bytes& row, int y) {
                for (int x = 0; x < 3; ++x) {
                  const Bgr c = Color(x, y);
                  row.insert(row.end(), {c[0], c[1], c[2], 0x7F});
                }
              }));
}

// The reference picture with red and blue swapped in memory: 32-bit with masks that
// say so, which only Qt's reader handles.
inline Bytes Truecolor32Swapped() {
  Header header{.bits = 32, .compression = kBitfields, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}};
  return File(header, Rows(3, 2, 32, [&](Bytes& row, int y) {
                for (int x = 0; x < 3; ++x) {
                  const Bgr c = Color(x, y);
                  row.insert(row.end(), {c[2], c[1], c[0], 0});
                }
              }));
}

// The paletted reference picture with 1, 4 or 8 bits per pixel, uncompressed.
inline Bytes Paletted(int bits, std::uint32_t infoSize = 40) {
  const int colors = bits == 1 ? 2 : 6;
  Header header{
      .bits = bits, .infoSize = infoSize, .palette = std::vector<Bgr>(Palette().begin(), Palette().begin() + colors)};
  return File(header, Rows(3, 2, bits, [&](Bytes& row, int y) {
                std::uint32_t acc = 0;
                int filled = 0;
                for (int x = 0; x < 3; ++x) {
                  acc = (acc << bits) | Index(x, y, colors);
                  filled += bits;
                  if (filled == 8) {
                    row.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    filled = 0;
                  }
                }
                if (filled) row.push_back(static_cast<std::uint8_t>(acc << (8 - filled)));
              }));
}

// The paletted reference picture, run-length coded with 8 or 4 bits per pixel: one run
// per pixel, the end of each row, and the end of the picture.
inline Bytes RunLength(int bits) {
  Header header{.bits = bits, .compression = bits == 8 ? kRle8 : kRle4, .palette = Palette()};
  Bytes codes;
  for (int y = 1; y >= 0; --y) {
    for (int x = 0; x < 3; ++x) {
      const auto i = static_cast<std::uint8_t>(Index(x, y, 6));
      codes.insert(codes.end(), {1, static_cast<std::uint8_t>(bits == 8 ? i : i << 4 | i)});
    }
    codes.insert(codes.end(), {0, 0});
  }
  codes.insert(codes.end(), {0, 1});
  return File(header, codes);
}

// The paletted reference picture's colours in 16-bit 5-5-5 rows.
inline Bytes Highcolor16() {
  Header header{.bits = 16};
  return File(header, Rows(3, 2, 16, [&](Bytes& row, int y) {
                for (int x = 0; x < 3; ++x) {
                  const Bgr c = Palette()[Index(x, y, 6)];
                  const int v = (c[2] >> 3) << 10 | (c[1] >> 3) << 5 | (c[0] >> 3);
                  row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
                }
              }));
}

// The reference picture in 24-bit rows behind a version-4 (108) or version-5 (124) header.
inline Bytes Truecolor24Header(std::uint32_t infoSize) {
  Header header{.infoSize = infoSize};
  return File(header, Rows(3, 2, 24, [&](Bytes& row, int y) {
                for (int x = 0; x < 3; ++x) {
                  const Bgr c = Color(x, y);
                  row.insert(row.end(), c.begin(), c.end());
                }
              }));
}

// The colour TBitmap shows at (x, y), y = 0 the top row.
inline Bgr PixelAt(const Vcl::TBitmap& bitmap, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
  const int step = bitmap.Rows().bytesPerPixel;
  const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * step;
  return {row[at], row[at + 1], row[at + 2]};
}

// A stream over memory that it says outlives it, as a resource's does.
class LastingMemoryStream : public Vcl::TCustomMemoryStream {
 public:
  explicit LastingMemoryStream(const Bytes& bytes) {
    SetPointer(const_cast<std::uint8_t*>(bytes.data()), static_cast<std::int64_t>(bytes.size()));
  }
  int Write(const void*, int) override { return 0; }
  bool MemoryOutlivesStream() const override { return true; }
};

// A stream that is not over memory and hands out at most 5 bytes a read, to check
// that readers loop.
class TrickleStream : public Vcl::TStream {
 public:
  explicit TrickleStream(Bytes bytes) : FBytes(std::move(bytes)) {}
  int Read(void* buffer, int count) override {
    const auto left = static_cast<std::int64_t>(FBytes.size()) - FPosition;
    const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>({count, 5, left})));
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
  }
  int Write(const void*, int) override { return 0; }
  std::int64_t Seek(std::int64_t offset, Vcl::TSeekOrigin origin) override {
    FPosition = (origin == Vcl::soBeginning ? 0
                 : origin == Vcl::soCurrent ? FPosition
                                            : static_cast<std::int64_t>(FBytes.size())) +
                offset;
    return FPosition;
  }

 private:
  Bytes FBytes;
  std::int64_t FPosition = 0;
};

}  // namespace bmp
