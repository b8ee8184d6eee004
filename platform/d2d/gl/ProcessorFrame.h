// Inside the stand-in only: a frame of the render target drawn on the processor, for
// the frames that come before the device is up (GLDevice::CreateForWindow).
//
// Implements: a clear, and bitmaps drawn from their rows where texels land one to one
// on whole device pixels (no scaling, rotation or fractional offset, fully opaque):
// there the device's every filter gives exactly the texel, so these frames are the
// pixels the device would draw. Anything else makes the frame inexact, and the device
// draws it instead.
#pragma once

#include <memory>

#include "BitmapRows.h"
#include "D2D1.h"
#include "GLDevice.h"
#include "TileGrid.h"

class QPainter;

class TProcessorFrame {
 public:
  TProcessorFrame();
  ~TProcessorFrame();
  TProcessorFrame(const TProcessorFrame&) = delete;
  TProcessorFrame& operator=(const TProcessorFrame&) = delete;

  // Starts a frame of `size` device pixels.
  void Begin(D2D1_SIZE_U size);

  // Fills the whole frame with `color`; as on the device, the fill waits for the next
  // draw or the frame's end, and a draw that covers every pixel makes it needless.
  void Clear(const D2D1_COLOR_F& color);

  // Draws the part `source` (the bitmap's own units) of the bitmap held in `rows`, of
  // `size` units, into `destination` (world units) under `transform`. Returns the part
  // of the bitmap shown, in its pixels, or an empty rectangle when it shows nothing or
  // the frame became inexact.
  TPixelRect Draw(const TBitmapRows& rows, D2D1_SIZE_F size, const D2D1_RECT_F& destination, const D2D1_RECT_F& source,
                  const D2D1_MATRIX_3X2_F& transform, FLOAT opacity);

  // Marks the frame as one the processor cannot draw exactly.
  void MakeInexact() { exact_ = false; }
  bool Exact() const { return exact_; }

  // Ends the frame and paints it with `painter`, which paints a widget whose device
  // pixels are `ratio` times its logical ones; the frame's top-left at the widget's.
  void PaintWith(QPainter& painter, double ratio);

  // Ends the frame and presents it on the window's own surface for the processor's
  // frames (Native::PresentProcessorFrame); false where the window has none.
  bool PresentOnOwnSurface(HWND window);

  // Lets go of the frame's pixels, once frames are drawn elsewhere.
  void Release();

  // What the frame cost, counted as the device counts its frames.
  const GLDevice::FrameStatistics& Statistics() const { return statistics_; }

 private:
  void FlushClear();

  struct TPixels;                    // the frame's pixels, a Qt image
  std::unique_ptr<TPixels> pixels_;  // 32-bit, x-red-green-blue
  bool exact_ = true;
  bool clearPending_ = false;
  unsigned clearColor_ = 0;  // a QRgb
  GLDevice::FrameStatistics statistics_;
};
