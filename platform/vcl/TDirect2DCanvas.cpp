#include "TDirect2DCanvas.h"

#include <cstdio>
#include <string>
#include <utility>

#include "TBitmap.h"

namespace Vcl {

namespace {

String SizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

String HResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

TDirect2DCanvas::TDirect2DCanvas(HWND window) : FHandle(window) {
  FRenderTarget = CreateRenderTarget();
  OwnWindow(true);
}

TDirect2DCanvas::TDirect2DCanvas(HWND window, _di_ID2D1HwndRenderTarget target)
    : FHandle(window), FRenderTarget(std::move(target)) {
  OwnWindow(true);
}

TDirect2DCanvas::~TDirect2DCanvas() { OwnWindow(false); }

_di_ID2D1RenderTarget TDirect2DCanvas::RenderTarget() {
  if (!FRenderTarget) FRenderTarget = CreateRenderTarget();
  ID2D1HwndRenderTarget* target = FRenderTarget;
  return target;
}

void TDirect2DCanvas::BeginDraw() { RenderTarget()->BeginDraw(); }

void TDirect2DCanvas::EndDraw() {
  if (!FRenderTarget) return;
  // Bitmaps of the lost target no longer draw: their owners see RenderTargetLost and
  // make them again on the next target. D2DERR_RECREATE_TARGET is the one failure
  // Direct2D asks a program to act on; the others (a frame ended that never began, a
  // drawing command given bad values) cannot come from the panel's fixed frame, and the
  // next frame is drawn afresh anyway.
  if (FRenderTarget->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) FRenderTarget = nullptr;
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
  _di_ID2D1Bitmap result;
  FLastBitmapResult = MakeDeviceBitmap(rows, result);
  if (SUCCEEDED(FLastBitmapResult) && result) {
    FLastBitmapError.clear();
    return result;
  }
  const String picture = SizeText(rows.width, rows.height);
  if (FLastBitmapResult == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
    // The device was lost while the bitmap went up: the target goes, as after a frame
    // that found it lost, and the owner makes it and its bitmaps again.
    FRenderTarget = nullptr;
    FLastBitmapError = "The graphics device was lost while the picture of " + picture + " went up.";
  } else if (FLastBitmapResult == static_cast<HRESULT>(E_OUTOFMEMORY)) {
    FLastBitmapError = "The graphics device has too little memory for the picture of " + picture + ".";
  } else if (FLastBitmapResult == static_cast<HRESULT>(D2DERR_MAX_TEXTURE_SIZE_EXCEEDED)) {
    const UINT32 largest = LargestBitmap();
    FLastBitmapError = "The picture is " + picture + ", larger than the graphics device can hold (at most " +
                       SizeText(largest, largest) + ").";
  } else {
    FLastBitmapError =
        "The graphics device could not take the picture of " + picture + " (" + HResultText(FLastBitmapResult) + ").";
  }
  return nullptr;
}

}  // namespace Vcl
