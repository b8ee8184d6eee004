// The drawing surface on Linux: our OpenGL render target in the window's GPU surface.
#include "TDirect2DCanvas.h"

#include <string>

#include "GLRenderTarget.h"
#include "QtWindows.h"

namespace Vcl {

_di_ID2D1HwndRenderTarget TDirect2DCanvas::CreateRenderTarget() {
  if (!Native::WidgetOf(FHandle))
    throw EOSError("Could not create the Direct2D render target: the window has no drawing surface");
  // Client pixels are device pixels, which is what the render target counts in.
  RECT client{};
  GetClientRect(FHandle, &client);
  const D2D1_SIZE_U size{static_cast<UINT32>(client.right > 0 ? client.right : 0),
                         static_cast<UINT32>(client.bottom > 0 ? client.bottom : 0)};
  _di_ID2D1HwndRenderTarget target;
  std::string cause;
  const HRESULT hr = CreateGLWindowRenderTarget(FHandle, size, &target, &cause);
  if (FAILED(hr))
    throw EOSError("Could not create the Direct2D render target: " + cause + " (" + HResultText(hr) + ")");
  return target;
}

HRESULT TDirect2DCanvas::MakeDeviceBitmap(const TBitmapRows& rows, _di_ID2D1Bitmap& bitmap) {
  // The rows go up where they lie, a tile at a time while they outlive this call.
  _di_IGLHwndRenderTarget target;
  RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target));
  return target ? target->CreateBitmapFromRows(rows, &bitmap) : E_NOINTERFACE;
}

UINT32 TDirect2DCanvas::LargestBitmap() {
  _di_IGLHwndRenderTarget target;
  RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target));
  return target ? target->GetMaximumBitmapSize() : 0;
}

// The window's GPU surface shows above whatever the widget paints: nothing to tell.
void TDirect2DCanvas::OwnWindow(bool) {}

}  // namespace Vcl
