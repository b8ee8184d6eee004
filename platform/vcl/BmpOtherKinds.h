// Inside the forms library only: the BMP kinds TBitmap does not read by hand
// (palettes, run-length, 16-bit, bit fields, version 4 and 5 headers), decoded by the
// backend's own image reader into 32-bit rows.
//
// Linux: Qt's BMP reader (qt/BmpOtherKinds.cpp). Windows: the system's own device-
// independent bitmap code, GDI (win32/BmpOtherKinds.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "BitmapRows.h"
#include "BmpLayout.h"

namespace Vcl {

// Decodes `file`, a BMP file whose headers ReadBmpLayout accepted and whose first
// layout.pixelOffset + layout.pixelBytes bytes are in memory; raises EInvalidGraphic
// when the reader refuses it or makes a picture of another size. The rows, 4 bytes a
// pixel (blue, green, red, unused), are kept alive by their owner.
TBitmapRows DecodeOtherBmp(const BYTE* file, const TBmpLayout& layout);

// The rows a backend's reader decoded: the layout's size, 4 bytes a pixel, top row
// first at `topRow`, `stride` bytes apart, kept alive by `owner`.
inline TBitmapRows DecodedRows(const BYTE* topRow, std::ptrdiff_t stride, const TBmpLayout& layout,
                               std::shared_ptr<const void> owner) {
  TBitmapRows decoded;
  decoded.topRow = topRow;
  decoded.stride = stride;
  decoded.width = layout.width;
  decoded.height = layout.height;
  decoded.bytesPerPixel = 4;
  decoded.owner = std::move(owner);
  return decoded;
}

}  // namespace Vcl
