// The drawing surface of one window: its render target on the graphics device, and
// device bitmaps made from decoded bitmaps.
//
// Implements: construction for a window handle (the render target is made at once, at
// the window's client size in device pixels, with the default properties and its
// units set to device pixels), RenderTarget, BeginDraw, EndDraw (which presents the
// frame and drops a lost render target, made anew when next asked; RenderTargetLost
// tells the owner, whose bitmaps went with it) and CreateBitmap
// from a TBitmap; the reason the device refused the last bitmap, so the program's
// owner can tell the user. On Linux the render target is our OpenGL one and the
// bitmap's rows go up where they lie, a tile at a time; on Windows it is the system's
// Direct2D (d2d1.dll, loaded when the first surface is made) and the rows become one
// 32-bit, top-row-first buffer (BGRA, alpha ignored) that is freed at once; hardware
// below Direct3D 10, or a device that refuses a bitmap larger than it holds, gives way
// to Direct2D's software renderer.
// Leaves out: the canvas drawing methods (pens, brushes, text, shapes), render-target
// properties other than the defaults, and binding to a device context.
#pragma once

#include "BitmapRows.h"
#include "D2D1.h"
#include "SysUtils.h"
#include "Windows.h"

namespace Vcl {

class TBitmap;

// A result code as messages to the user show it: "0x8899000C".
String HResultText(HRESULT hr);

class TDirect2DCanvas {
 public:
  // Binds to `window`'s GPU surface and creates the render target at the window's
  // current client size in device pixels. Raises EOSError naming the cause when no
  // render target can be made.
  explicit TDirect2DCanvas(HWND window);
  // Binds to `window` with a render target made elsewhere, such as one that records
  // the commands it is given.
  TDirect2DCanvas(HWND window, _di_ID2D1HwndRenderTarget target);
  ~TDirect2DCanvas();
  TDirect2DCanvas(const TDirect2DCanvas&) = delete;
  TDirect2DCanvas& operator=(const TDirect2DCanvas&) = delete;

  // The window's render target; a new one is made (raising EOSError if that fails)
  // after EndDraw found the previous one lost.
  _di_ID2D1RenderTarget RenderTarget();

  // Whether the last EndDraw, or a CreateBitmap, found the render target lost (the
  // graphics device was reset or removed): the target and every bitmap made on it are
  // gone. A new target is made when next asked for; bitmaps must be made again on it.
  bool RenderTargetLost() const { return !FRenderTarget; }

  // Starts a frame on the render target.
  void BeginDraw();

  // Ends the frame and presents it in the window before returning.
  void EndDraw();

  // A device bitmap of `bitmap`'s size holding its pixels; null, without raising, when
  // the device refuses it (LastBitmapError says why).
  _di_ID2D1Bitmap CreateBitmap(TBitmap* bitmap);

  // As CreateBitmap, from rows of a decoded bitmap.
  _di_ID2D1Bitmap CreateBitmapFromRows(const TBitmapRows& rows);

  // The result of the last CreateBitmap: S_OK, or why the device made no bitmap
  // (E_OUTOFMEMORY when it has not the memory for the picture,
  // D2DERR_MAX_TEXTURE_SIZE_EXCEEDED when the picture is larger than it can hold).
  HRESULT LastBitmapResult() const { return FLastBitmapResult; }

  // Whether the surface gave way to the system's software renderer (Windows: after the
  // device refused a bitmap larger than it holds); false on Linux.
  bool DrawsInSoftware() const { return FSoftware; }

  // For the user when the last CreateBitmap made no bitmap, naming the picture's size
  // and why (and the device's largest, when that was the reason); empty after a success.
  const String& LastBitmapError() const { return FLastBitmapError; }

 private:
  // The system's side: making the window's render target (raising EOSError naming the
  // cause), making a device bitmap from rows, and the device's largest bitmap.
  _di_ID2D1HwndRenderTarget CreateRenderTarget();
  HRESULT MakeDeviceBitmap(const TBitmapRows& rows, _di_ID2D1Bitmap& bitmap);
  UINT32 LargestBitmap();
  // Tells the window system whether a drawing surface owns the window (Windows: the
  // forms library then leaves its painting to the surface's owner).
  void OwnWindow(bool owned);

  HWND FHandle;
  _di_ID2D1HwndRenderTarget FRenderTarget;
  // Windows: the target is Direct2D's software renderer, after the device refused a
  // bitmap larger than it holds; and whether a bitmap was made on the current target.
  bool FSoftware = false;
  bool FTargetHasBitmaps = false;
  HRESULT FLastBitmapResult = S_OK;
  String FLastBitmapError;
};

}  // namespace Vcl
