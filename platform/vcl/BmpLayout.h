// Inside the stand-in only: what a BMP file's headers say about its pixels, checked
// before TBitmap reads a single pixel or allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinTypes.h"

namespace Vcl {

// Where and how one BMP file's pixels lie, in bytes from the file's first byte.
struct TBmpLayout {
  bool rowsAsStored = false;  // 24- or 32-bit rows TBitmap uses as they lie; otherwise the system's reader decodes
  int width = 0;              // pixels
  int height = 0;             // pixels, always positive
  bool bottomUp = false;      // rows stored bottom row first
  int bitsPerPixel = 0;
  std::uint32_t compression = 0;  // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS
  std::int64_t pixelOffset = 0;   // where the stored pixels start
  std::int64_t pixelBytes = 0;    // stored pixel bytes (compressed size for run-length files)
  std::int64_t rowBytes = 0;      // bytes per stored row, padding included; 0 when compressed
  std::int64_t fileBytes = 0;     // the file's size field: where the next thing in the stream starts
};

// The compression kinds; the real window system's headers define them already.
#ifndef BI_RGB
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
#endif

// The largest picture TBitmap accepts, in pixels (1 GB at 32 bits per pixel).
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{16384} * 16384;

// Bytes at the start of a file that hold every header ReadBmpLayout looks at: the
// file header, the largest info header, and the colour masks after the 40-byte one.
constexpr std::size_t kBmpHeadBytes = 14 + 124 + 12;

// Reads and checks the headers in `head`, the file's first min(available,
// kBmpHeadBytes) bytes, against `available`, the bytes the stream holds from the
// file's first byte on; raises EInvalidGraphic for anything that is not a whole,
// consistent BMP file TBitmap can show faithfully.
TBmpLayout ReadBmpLayout(const BYTE* head, std::size_t headBytes, std::int64_t available);

// Walks a run-length file's pixel codes (`pixels` = layout.pixelBytes bytes) and
// raises EInvalidGraphic unless they stay inside the picture and end properly.
void CheckRunLengthPixels(const BYTE* pixels, const TBmpLayout& layout);

// Raises EInvalidGraphic with the platform's message.
[[noreturn]] void RaiseInvalidBitmap();

}  // namespace Vcl
