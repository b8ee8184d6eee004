// The drawing surface on Windows: the system's Direct2D.
#include "TDirect2DCanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Win32Windows.h"

namespace Vcl {

namespace {

// The process's one Direct2D factory, made from d2d1.dll when first asked for; it
// stays for the rest of the run, as the library that holds it does.
ID2D1Factory* Factory() {
  static ID2D1Factory* factory = [] {
    // From the system folder only: d2d1.dll is not one of the system's known DLLs, so a
    // plain load would take a copy lying beside the program first.
    HMODULE library = Native::LoadSystemLibrary(L"d2d1.dll");
    if (!library) throw EOSError("Direct2D is not available on this system (d2d1.dll not found)");
    using TCreateFactory = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    auto create =
        reinterpret_cast<TCreateFactory>(reinterpret_cast<void*>(GetProcAddress(library, "D2D1CreateFactory")));
    if (!create) throw EOSError("Direct2D is not available on this system (no D2D1CreateFactory)");
    ID2D1Factory* made = nullptr;
    const HRESULT hr =
        create(D2D1_FACTORY_TYPE_SINGLE_THREADED, IID_ID2D1Factory, nullptr, reinterpret_cast<void**>(&made));
    if (FAILED(hr)) throw EOSError("Could not create the Direct2D factory (" + HResultText(hr) + ")");
    return made;
  }();
  return factory;
}

}  // namespace

_di_ID2D1HwndRenderTarget TDirect2DCanvas::CreateRenderTarget() {
  FTargetHasBitmaps = false;
  RECT client{};
  GetClientRect(FHandle, &client);
  // Any pixel format, DPI 0 x 0 (the system's). The hardware must be of Direct3D 10 or
  // later: older devices (integrated GPUs of some age, some virtual machines) hold
  // bitmaps of 2048 or 4096 pixels a side, smaller than the picture, and on them
  // Direct2D draws in software instead. A surface that fell back to software stays so.
  D2D1_RENDER_TARGET_PROPERTIES properties{};
  properties.type = FSoftware ? D2D1_RENDER_TARGET_TYPE_SOFTWARE : D2D1_RENDER_TARGET_TYPE_DEFAULT;
  properties.pixelFormat = {DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN};
  properties.usage = D2D1_RENDER_TARGET_USAGE_NONE;
  properties.minLevel = FSoftware ? D2D1_FEATURE_LEVEL_DEFAULT : D2D1_FEATURE_LEVEL_10;
  D2D1_HWND_RENDER_TARGET_PROPERTIES windowProperties{};
  windowProperties.hwnd = FHandle;
  windowProperties.pixelSize = {static_cast<UINT32>(client.right > 0 ? client.right : 0),
                                static_cast<UINT32>(client.bottom > 0 ? client.bottom : 0)};
  windowProperties.presentOptions = D2D1_PRESENT_OPTIONS_NONE;
  _di_ID2D1HwndRenderTarget target;
  const HRESULT hr = Factory()->CreateHwndRenderTarget(&properties, &windowProperties, &target);
  if (FAILED(hr)) throw EOSError("Could not create the Direct2D render target (" + HResultText(hr) + ")");
  // Every coordinate the program works in is a device pixel (it is per-monitor DPI
  // aware), and its bitmap has Direct2D's default 96 DPI: at 96 DPI the target's units
  // are device pixels at any screen density, so one picture pixel is one screen pixel
  // and a dragged picture follows the cursor exactly.
  target->SetDpi(96.0f, 96.0f);
  return target;
}

HRESULT TDirect2DCanvas::MakeDeviceBitmap(const TBitmapRows& rows, _di_ID2D1Bitmap& bitmap) {
  const UINT32 width = static_cast<UINT32>(rows.width);
  const UINT32 height = static_cast<UINT32>(rows.height);
  const UINT32 pitch = width * 4;

  // The device takes 32-bit rows only, top row first: blue, green, red, and a fourth
  // byte it ignores. Rows that are so already go as they lie.
  std::unique_ptr<BYTE[]> converted;
  const BYTE* first = rows.topRow;
  if (rows.bytesPerPixel != 4 || rows.stride != static_cast<std::ptrdiff_t>(pitch)) {
    converted.reset(new BYTE[static_cast<size_t>(pitch) * height]);
    for (UINT32 y = 0; y < height; ++y) {
      const BYTE* from = rows.topRow + static_cast<std::ptrdiff_t>(y) * rows.stride;
      BYTE* to = converted.get() + static_cast<size_t>(y) * pitch;
      if (rows.bytesPerPixel == 4) {
        std::memcpy(to, from, pitch);
        continue;
      }
      for (UINT32 x = 0; x < width; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0xFF;
      }
    }
    first = converted.get();
  }

  D2D1_BITMAP_PROPERTIES properties{};
  properties.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
  properties.dpiX = 0.0f;
  properties.dpiY = 0.0f;
  // The buffer is freed when this returns: the device holds its own copy.
  HRESULT hr = RenderTarget()->CreateBitmap(D2D1_SIZE_U{width, height}, first, pitch, &properties, &bitmap);
  // A device whose bitmaps are smaller than this one refuses it (Direct2D says so; some
  // drivers only call the argument invalid). Direct2D's software renderer holds it:
  // the surface makes its target anew in software and tries once more, as long as no
  // bitmap of the surface lives on the target it gives up.
  const bool tooLarge =
      hr == static_cast<HRESULT>(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED) || std::max(width, height) > LargestBitmap();
  if (FAILED(hr) && tooLarge && !FSoftware && !FTargetHasBitmaps) {
    FSoftware = true;
    FRenderTarget = nullptr;
    bitmap = nullptr;
    hr = RenderTarget()->CreateBitmap(D2D1_SIZE_U{width, height}, first, pitch, &properties, &bitmap);
  }
  if (SUCCEEDED(hr) && bitmap) FTargetHasBitmaps = true;
  return hr;
}

UINT32 TDirect2DCanvas::LargestBitmap() { return RenderTarget()->GetMaximumBitmapSize(); }

void TDirect2DCanvas::OwnWindow(bool owned) { Native::SetSurfaceOwned(FHandle, owned); }

}  // namespace Vcl
