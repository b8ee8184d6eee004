// Inside the forms library only: the BMP kinds TBitmap does not read by hand
// (palettes, run-length, 16-bit, bit fields, version 4 and 5 headers), decoded by the
// backend's own image reader into 32-bit rows.
//
// Linux: Qt's BMP reader (BmpOtherKindsQt.cpp). Windows: the system's own device-
// independent bitmap code, GDI (win32/BmpOtherKindsGdi.cpp).
#pragma once

#include <memory>

#include "BitmapRows.h"
#include "BmpLayout.h"

namespace Vcl {

// Pixels decoded by the backend, with what owns them.
struct TDecodedPixels {
  std::shared_ptr<const void> pixels;  // keeps the rows alive
  TBitmapRows rows;                    // 4 bytes per pixel: blue, green, red, unused
};

// Decodes `file`, a BMP file whose headers ReadBmpLayout accepted and whose first
// layout.pixelOffset + layout.pixelBytes bytes are in memory; raises EInvalidGraphic
// when the reader refuses it or makes a picture of another size.
TDecodedPixels DecodeOtherBmp(const BYTE* file, const TBmpLayout& layout);

}  // namespace Vcl
