#include "BmpLayout.h"

#include <limits>

#include "SysUtils.h"

namespace Vcl {

namespace {

// Info header sizes: the old core header, the common one, and versions 4 and 5.
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
constexpr std::int64_t kFileHeader = 14;
constexpr std::int64_t kMaxRunLengthPixelsPerByte = 256;

// Little-endian fields of the head; a field past the bytes read means a short file.
class THeadReader {
 public:
  THeadReader(const BYTE* head, std::size_t bytes) : FHead(head), FBytes(bytes) {}

  std::uint32_t U16(std::size_t at) const { return Field(at, 2); }
  std::uint32_t U32(std::size_t at) const { return Field(at, 4); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(Field(at, 4)); }

 private:
  std::uint32_t Field(std::size_t at, std::size_t width) const {
    if (at > FBytes || width > FBytes - at) RaiseInvalidBitmap();
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{FHead[at + i]} << (8 * i);
    return value;
  }

  const BYTE* FHead;
  std::size_t FBytes;
};

bool IsAllowed(std::uint32_t infoSize, int bits, std::uint32_t compression) {
  if (infoSize == kCoreHeader) return compression == BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 24);
  switch (compression) {
    case BI_RGB:
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BI_RLE8:
      return bits == 8;
    case BI_RLE4:
      return bits == 4;
    case BI_BITFIELDS:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

}  // namespace

void RaiseInvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

TBmpLayout ReadBmpLayout(const BYTE* head, std::size_t headBytes, std::int64_t available) {
  const THeadReader h(head, headBytes);
  if (h.U16(0) != 0x4D42) RaiseInvalidBitmap();  // "BM"
  TBmpLayout layout;
  layout.fileBytes = h.U32(2);
  layout.pixelOffset = h.U32(10);
  const std::uint32_t infoSize = h.U32(14);
  if (infoSize != kCoreHeader && infoSize != kInfoHeader && infoSize != kV4Header && infoSize != kV5Header) {
    RaiseInvalidBitmap();
  }
  h.U32(kFileHeader + infoSize - 4);  // the whole info header must be there

  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t imageSize = 0;
  std::int64_t paletteEntry = 4;
  if (infoSize == kCoreHeader) {
    width = h.U16(18);
    height = h.U16(20);
    planes = h.U16(22);
    layout.bitsPerPixel = static_cast<int>(h.U16(24));
    paletteEntry = 3;
  } else {
    width = h.I32(18);
    height = h.I32(22);  // negative: top row first
    planes = h.U16(26);
    layout.bitsPerPixel = static_cast<int>(h.U16(28));
    layout.compression = h.U32(30);
    imageSize = h.U32(34);
    colorsUsed = h.U32(46);
  }
  layout.bottomUp = height > 0;
  height = height < 0 ? -height : height;  // 64-bit: -(-2^31) is fine here
  if (planes != 1 || width <= 0 || height <= 0 || width > std::numeric_limits<std::uint16_t>::max() ||
      height > std::numeric_limits<std::uint16_t>::max() || width * height > kMaxBitmapPixels) {
    RaiseInvalidBitmap();
  }
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  const int bits = layout.bitsPerPixel;
  const bool runLength = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
  if (!IsAllowed(infoSize, bits, layout.compression) || (runLength && !layout.bottomUp)) RaiseInvalidBitmap();

  // What lies between the headers and the pixels: the colour masks that follow a
  // 40-byte header, then the palette of a file with 8 bits per pixel or fewer.
  std::int64_t headersEnd = kFileHeader + infoSize;
  bool standardMasks = false;
  if (infoSize == kInfoHeader && layout.compression == BI_BITFIELDS) {
    standardMasks = h.U32(54) == 0x00FF0000 && h.U32(58) == 0x0000FF00 && h.U32(62) == 0x000000FF;
    headersEnd += 12;
  }
  if (bits <= 8) {
    const std::int64_t maxColors = std::int64_t{1} << bits;
    if (colorsUsed > maxColors) RaiseInvalidBitmap();
    headersEnd += (colorsUsed ? colorsUsed : maxColors) * paletteEntry;
  }

  if (runLength) {
    // Worst case of an honest encoder: two bytes per pixel, plus the end of each row
    // and of the picture. At best a two-byte run covers 255 pixels; a file claiming
    // far more pixels than its codes can cover that way (by skipping most of the
    // picture) is refused, so a few bytes never make a huge allocation.
    layout.pixelBytes = imageSize;
    if (imageSize == 0 || imageSize > 2 * width * height + 2 * height + 2 ||
        width * height > kMaxRunLengthPixelsPerByte * imageSize) {
      RaiseInvalidBitmap();
    }
  } else {
    layout.rowBytes = (width * bits + 31) / 32 * 4;
    layout.pixelBytes = layout.rowBytes * height;
    if (imageSize != 0 && imageSize < layout.pixelBytes) RaiseInvalidBitmap();
  }
  // The pixels follow the headers, the file holds them, and the stream holds the file.
  if (layout.pixelOffset < headersEnd || layout.pixelOffset + layout.pixelBytes > layout.fileBytes ||
      layout.fileBytes > available) {
    RaiseInvalidBitmap();
  }

  layout.rowsAsStored = infoSize == kInfoHeader && ((bits == 24 && layout.compression == BI_RGB) ||
                                                    (bits == 32 && (layout.compression == BI_RGB || standardMasks)));
  return layout;
}

void CheckRunLengthPixels(const BYTE* pixels, const TBmpLayout& layout) {
  const bool fourBit = layout.compression == BI_RLE4;
  const std::int64_t end = layout.pixelBytes;
  std::int64_t at = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;  // rows done, counted from the bottom
  auto need = [&](std::int64_t bytes) {
    if (bytes > end - at) RaiseInvalidBitmap();
  };
  while (y < layout.height) {
    need(2);
    const int count = pixels[at];
    const int code = pixels[at + 1];
    at += 2;
    if (count > 0) {  // a run of `count` pixels
      x += count;
    } else if (code == 0) {  // end of row
      x = 0;
      ++y;
      continue;
    } else if (code == 1) {  // end of picture
      return;
    } else if (code == 2) {  // skip right and up
      need(2);
      x += pixels[at];
      y += pixels[at + 1];
      at += 2;
      if (y >= layout.height && x > 0) RaiseInvalidBitmap();
    } else {  // `code` pixels stored as they are, padded to two bytes
      const std::int64_t bytes = fourBit ? (code + 1) / 2 : code;
      need(bytes + (bytes & 1));
      at += bytes + (bytes & 1);
      x += code;
    }
    if (x > layout.width) RaiseInvalidBitmap();
  }
  // Every row is done; whatever follows (the end-of-picture code, padding) is not read.
}

}  // namespace Vcl
