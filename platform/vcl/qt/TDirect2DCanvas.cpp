#include "TDirect2DCanvas.h"

#include <cstdio>
#include <string>

#include "GLRenderTarget.h"
#include "NativeWindow.h"
#include "TBitmap.h"
#include "Windows.h"

namespace Vcl {

namespace {

String HexCode(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

String SizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

TDirect2DCanvas::TDirect2DCanvas(HWND window) : FHandle(window) {
  FRenderTarget = CreateRenderTarget();
}

TDirect2DCanvas::TDirect2DCanvas(HWND window, _di_ID2D1HwndRenderTarget target)
    : FHandle(window), FRenderTarget(std::move(target)) {}

TDirect2DCanvas::~TDirect2DCanvas() = default;

_di_ID2D1HwndRenderTarget TDirect2DCanvas::CreateRenderTarget() {
  QWindow* surface = Native::GpuSurfaceOf(FHandle);
  if (!surface)
    throw EOSError("Could not create the Direct2D render target: the window has no drawing surface");
  // Client pixels are device pixels, which is what the render target counts in.
  RECT client{};
  GetClientRect(FHandle, &client);
  const D2D1_SIZE_U size{static_cast<UINT32>(client.right > 0 ? client.right : 0),
                         static_cast<UINT32>(client.bottom > 0 ? client.bottom : 0)};
  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  const HRESULT hr = CreateGLHwndRenderTarget(surface, size, &target, &cause);
  if (FAILED(hr))
    throw EOSError("Could not create the Direct2D render target: " + cause + " (" + HexCode(hr) + ")");
  return target;
}

_di_ID2D1RenderTarget TDirect2DCanvas::RenderTarget() {
  if (!FRenderTarget) FRenderTarget = CreateRenderTarget();
  ID2D1HwndRenderTarget* target = FRenderTarget;
  return target;
}

void TDirect2DCanvas::BeginDraw() { RenderTarget()->BeginDraw(); }

void TDirect2DCanvas::EndDraw() {
  if (!FRenderTarget) return;
  // Bitmaps of the lost target stay with their owners; they no longer draw.
  if (FRenderTarget->EndDraw() == D2DERR_RECREATE_TARGET) FRenderTarget = nullptr;
}

_di_ID2D1Bitmap TDirect2DCanvas::CreateBitmap(TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) {
    FLastBitmapResult = E_INVALIDARG;
    FLastBitmapError = "There is no picture to put on the graphics device.";
    return nullptr;
  }
  return CreateBitmapFromRows(bitmap->Rows());
}

_di_ID2D1Bitmap TDirect2DCanvas::CreateBitmapFromRows(const TBitmapRows& rows) {
  _di_IGLHwndRenderTarget target;
  RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target));
  _di_ID2D1Bitmap result;
  FLastBitmapResult = target ? target->CreateBitmapFromRows(rows, &result) : E_NOINTERFACE;
  if (SUCCEEDED(FLastBitmapResult)) {
    FLastBitmapError.clear();
    return result;
  }
  const String picture = SizeText(rows.width, rows.height);
  if (FLastBitmapResult == E_OUTOFMEMORY) {
    FLastBitmapError = "The graphics device has too little memory for the picture of " + picture + ".";
  } else {
    FLastBitmapError = "The graphics device could not take the picture of " + picture + " (" +
                       HexCode(FLastBitmapResult) + ").";
  }
  return nullptr;
}

}  // namespace Vcl
