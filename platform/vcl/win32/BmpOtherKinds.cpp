#include <windows.h>

#include <cstring>
#include <memory>

#include "BmpOtherKinds.h"

namespace Vcl {

namespace {

// A 32-bit, top-row-first DIB section selected into a memory device context, freed
// with it.
class TDibTarget {
 public:
  TDibTarget(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // negative: top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &FBits, nullptr, 0);
    FDC = CreateCompatibleDC(nullptr);
    if (FBitmap && FDC) FOld = SelectObject(FDC, FBitmap);
  }
  ~TDibTarget() {
    if (FDC) {
      if (FOld) SelectObject(FDC, FOld);
      DeleteDC(FDC);
    }
    if (FBitmap) DeleteObject(FBitmap);
  }
  TDibTarget(const TDibTarget&) = delete;
  TDibTarget& operator=(const TDibTarget&) = delete;

  bool Ready() const { return FOld != nullptr && FBits != nullptr; }
  HDC DC() const { return FDC; }
  const void* Bits() const { return FBits; }

 private:
  HBITMAP FBitmap = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
};

}  // namespace

TBitmapRows DecodeOtherBmp(const BYTE* file, const TBmpLayout& layout) {
  TDibTarget target(layout.width, layout.height);
  if (!target.Ready()) RaiseInvalidBitmap();
  // The info header (with its colour masks or palette after it) follows the 14-byte
  // file header; ReadBmpLayout has checked that all of it lies before the pixels.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(file + 14);
  const int lines =
      SetDIBitsToDevice(target.DC(), 0, 0, static_cast<DWORD>(layout.width), static_cast<DWORD>(layout.height), 0, 0, 0,
                        static_cast<UINT>(layout.height), file + layout.pixelOffset, info, DIB_RGB_COLORS);
  GdiFlush();
  if (lines <= 0) RaiseInvalidBitmap();

  const std::size_t stride = static_cast<std::size_t>(layout.width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(layout.height);
  auto pixels = std::make_shared_for_overwrite<BYTE[]>(bytes);
  std::memcpy(pixels.get(), target.Bits(), bytes);

  const BYTE* topRow = pixels.get();
  return DecodedRows(topRow, static_cast<std::ptrdiff_t>(stride), layout, std::move(pixels));
}

}  // namespace Vcl
