// The drawing surface of one window, on Windows: a real Direct2D render target.
//
// Implements: construction for a window handle (an ID2D1HwndRenderTarget with the
// default render-target properties, at the window's client size in device pixels,
// made at once, whose units are then set to device pixels; d2d1.dll is loaded when the
// first surface is made), RenderTarget,
// BeginDraw, EndDraw (which presents the frame and drops a lost render target, made
// anew when next asked) and CreateBitmap from a TBitmap: the rows become one 32-bit,
// top-row-first buffer (width x 4 bytes a row, BGRA with alpha ignored) that the
// device bitmap is made from and that is freed at once; and the reason the device
// refused the last bitmap, so the program's owner can tell the user.
// Leaves out: the canvas drawing methods (pens, brushes, text, shapes), render-target
// properties other than the defaults, and binding to a device context.
#pragma once

#include "D2D1.h"
#include "SysUtils.h"
#include "Windows.h"

namespace Vcl {

class TBitmap;

class TDirect2DCanvas {
 public:
  // Creates the render target for `window` at its client size. Raises EOSError naming
  // the cause when Direct2D is missing or makes no render target.
  explicit TDirect2DCanvas(HWND window);
  ~TDirect2DCanvas();
  TDirect2DCanvas(const TDirect2DCanvas&) = delete;
  TDirect2DCanvas& operator=(const TDirect2DCanvas&) = delete;

  // The window's render target; a new one is made (raising EOSError if that fails)
  // after EndDraw found the previous one lost.
  _di_ID2D1RenderTarget RenderTarget();

  // Starts a frame on the render target.
  void BeginDraw();

  // Ends the frame and presents it in the window before returning.
  void EndDraw();

  // A device bitmap of `bitmap`'s size holding its pixels; null, without raising, when
  // the device refuses it (LastBitmapError says why).
  _di_ID2D1Bitmap CreateBitmap(TBitmap* bitmap);

  // The result of the last CreateBitmap: S_OK, or why the device made no bitmap.
  HRESULT LastBitmapResult() const { return FLastBitmapResult; }

  // For the user when the last CreateBitmap made no bitmap, naming the picture's size
  // and, when that was the reason, the device's largest; empty after a success.
  const String& LastBitmapError() const { return FLastBitmapError; }

 private:
  _di_ID2D1HwndRenderTarget CreateRenderTarget();

  HWND FHandle;
  _di_ID2D1HwndRenderTarget FRenderTarget;
  HRESULT FLastBitmapResult = S_OK;
  String FLastBitmapError;
};

}  // namespace Vcl
