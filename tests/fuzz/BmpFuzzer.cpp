// Fuzz target: any bytes as a BMP file. They are read through a memory stream into a
// TBitmap twice, once with rows borrowed from memory that outlives the stream and once
// copied, and every accepted bitmap's device rows are read to their last byte. The
// only allowed outcomes are a bitmap of the size the headers state, or EInvalidGraphic
// "Bitmap image is not valid" with the bitmap left empty; anything else aborts, and
// AddressSanitizer stops any read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "TBitmap.h"
#include "TStream.h"

namespace {

// A memory stream over the fuzzer's bytes, without a copy, so that a read past their
// end is a read past the allocation.
class TInputStream : public Vcl::TCustomMemoryStream {
 public:
  TInputStream(const std::uint8_t* data, std::size_t size, bool lasting) : FLasting(lasting) {
    SetPointer(const_cast<std::uint8_t*>(data), static_cast<std::int64_t>(size));
  }
  int Write(const void*, int) override { return 0; }
  bool MemoryOutlivesStream() const override { return FLasting; }

 private:
  bool FLasting;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "BMP fuzz target: %s\n", what);
  std::abort();
}

std::uint32_t Field(const std::uint8_t* data, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint32_t{data[at + i]} << (8 * i);
  return value;
}

// Width and height as the headers state them (height without its sign).
void StatedSize(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height) {
  if (size < 26) Fail("a file too short for its size fields was accepted");
  if (Field(data, 14, 4) == 12) {
    width = Field(data, 18, 2);
    height = Field(data, 20, 2);
    return;
  }
  width = static_cast<std::int32_t>(Field(data, 18, 4));
  height = static_cast<std::int32_t>(Field(data, 22, 4));
  if (height < 0) height = -height;
}

// The step that makes the device rows, without a device: every byte of every row.
void ReadDeviceRows(const Vcl::TBitmap& bitmap) {
  const TBitmapRows rows = bitmap.Rows();
  if (rows.width != bitmap.Width() || rows.height != bitmap.Height() || rows.topRow == nullptr) {
    Fail("the rows disagree with the bitmap");
  }
  if (rows.bytesPerPixel != 3 && rows.bytesPerPixel != 4) Fail("rows of neither 3 nor 4 bytes per pixel");
  const std::ptrdiff_t rowBytes = std::ptrdiff_t{rows.width} * rows.bytesPerPixel;
  if ((rows.stride < 0 ? -rows.stride : rows.stride) < rowBytes) Fail("rows overlap");
  unsigned sum = 0;
  for (int y = 0; y < rows.height; ++y) {
    const BYTE* row = rows.topRow + y * rows.stride;
    if (bitmap.ScanLine(y) != row) Fail("ScanLine disagrees with the rows");
    for (std::ptrdiff_t i = 0; i < rowBytes; ++i) sum += row[i];
  }
  volatile unsigned sink = sum;
  (void)sink;
}

void LoadOnce(const std::uint8_t* data, std::size_t size, bool lasting) {
  TInputStream stream(data, size, lasting);
  Vcl::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(&stream);
  } catch (const Vcl::EInvalidGraphic& e) {
    if (e.Message != "Bitmap image is not valid") Fail("EInvalidGraphic with another message");
    if (!bitmap.Empty()) Fail("a failed load left a picture");
    return;
  }
  std::int64_t width = 0;
  std::int64_t height = 0;
  StatedSize(data, size, width, height);
  if (bitmap.Width() != width || bitmap.Height() != height) Fail("the bitmap's size is not the stated one");
  if (stream.Position() > stream.Size()) Fail("the stream was left past its end");
  ReadDeviceRows(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Any other exception escapes and aborts the run as an uncaught one.
  LoadOnce(data, size, true);
  LoadOnce(data, size, false);
  return 0;
}
