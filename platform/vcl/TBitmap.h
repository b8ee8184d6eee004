// A picture in memory, decoded from a BMP file.
//
// Implements: TBitmap::LoadFromStream for BMP files, Width, Height, PixelFormat,
// ScanLine (row 0 = top), Empty, and Rows, which tells the device upload where the
// pixels lie. Files with 24- or 32-bit uncompressed rows and the common 40-byte header
// are read by hand: their rows are used where they lie in a stream whose memory
// outlives it (a resource), or copied once otherwise. Every other BMP kind (palettes,
// run-length, 16-bit, version 4 and 5 headers) is decoded by the system's image reader
// (Qt's on Linux, GDI's on Windows) and becomes 32-bit. Any broken file raises
// EInvalidGraphic "Bitmap image is not valid" and leaves the bitmap as it was.
// Leaves out: the Canvas and drawing, writing pixels (borrowed rows are read-only
// memory), SaveToStream, palettes (paletted files become 32-bit), transparency,
// other picture formats, and the TGraphic base class.
#pragma once

#include <memory>

#include "BitmapRows.h"
#include "SysUtils.h"
#include "TObject.h"
#include "TStream.h"

namespace Vcl {

// How many bits one pixel takes in memory.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// An operation on a graphic that cannot be done, such as a row outside the picture.
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};

// A picture whose pixels are in the processor's memory.
class TBitmap : public TObject {
 public:
  VCL_CLASS_NAME(TBitmap)

  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Reads a BMP file from the stream's position, which is left after the file.
  void LoadFromStream(TStream* stream);

  // Width in pixels; 0 when empty.
  int Width() const { return FRows.width; }

  // Height in pixels; 0 when empty.
  int Height() const { return FRows.height; }

  // pf24bit or pf32bit once loaded; pfDevice when empty.
  TPixelFormat PixelFormat() const { return FPixelFormat; }

  // Whether no picture has been loaded.
  bool Empty() const { return FRows.topRow == nullptr; }

  // The first byte of row `row` (0 = top); raises EInvalidGraphicOperation
  // "Scan line index out of range" outside the picture.
  const void* ScanLine(int row) const;

  // Where the pixels lie and what keeps them there, for uploading them to the device
  // without another copy, also after this bitmap is gone.
  TBitmapRows Rows() const { return FRows; }

 private:
  TBitmapRows FRows;  // owns a copied or converted buffer; borrows a resource's pages
  TPixelFormat FPixelFormat = pfDevice;
};

}  // namespace Vcl
