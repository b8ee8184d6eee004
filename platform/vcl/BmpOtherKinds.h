// Inside the forms library only: the BMP kinds TBitmap does not read by hand
// (palettes, run-length, 16-bit, bit fields, version 4 and 5 headers), decoded by the
// backend's own image reader into 32-bit rows.
//
// Linux: Qt's BMP reader (BmpOtherKindsQt.cpp). Windows: the system's own device-
// independent bitmap code, GDI (win32/BmpOtherKindsGdi.cpp).
#pragma once

#include "BitmapRows.h"
#include "BmpLayout.h"

namespace Vcl {

// Decodes `file`, a BMP file whose headers ReadBmpLayout accepted and whose first
// layout.pixelOffset + layout.pixelBytes bytes are in memory; raises EInvalidGraphic
// when the reader refuses it or makes a picture of another size. The rows, 4 bytes a
// pixel (blue, green, red, unused), are kept alive by their owner.
TBitmapRows DecodeOtherBmp(const BYTE* file, const TBmpLayout& layout);

}  // namespace Vcl
