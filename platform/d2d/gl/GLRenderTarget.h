// Inside the stand-in only: the window render target on OpenGL, and what the drawing
// surface asks of it beyond the drawing API.
//
// Implements: CreateGLHwndRenderTarget, an ID2D1HwndRenderTarget drawing into a
// QWindow with an OpenGL surface, in device pixels, anchored at the window's top-left;
// IGLHwndRenderTarget, which uploads a decoded bitmap's rows in place and tells the
// device's largest bitmap.
// Leaves out: render-target properties (DPI is always the default 96, alpha is
// ignored) and every drawing command the program does not issue.
#pragma once

#include <string>

#include "BitmapRows.h"
#include "D2D1.h"
#include "WinTypes.h"

class QWindow;

// The OpenGL render target's own operations, reached with QueryInterface. Its
// interface id and holder keep the drawing API's names (IID_I..., _di_I...).
struct IGLHwndRenderTarget : ID2D1HwndRenderTarget {
  // Creates a device bitmap from a decoded bitmap's rows (24-bit or 32-bit, either row
  // order), read where they lie, a tile at a time while they outlive this call
  // (BitmapRows.h); E_OUTOFMEMORY when the device has not the memory for it.
  virtual HRESULT CreateBitmapFromRows(const TBitmapRows& rows, ID2D1Bitmap** bitmap) = 0;
  // The largest width or height of one texture of the device, in pixels; bitmaps of
  // any size are made of tiles no larger than this.
  virtual UINT32 GetMaximumBitmapSize() const = 0;
  // Makes the device act as a smaller one, with its largest texture at most
  // `maxBitmapSize` and at most `memoryBytes` for bitmaps (0 leaves either as it is),
  // so that tests can take the paths such a device takes.
  virtual void LimitDevice(UINT32 maxBitmapSize, UINT64 memoryBytes) = 0;
  // Loses the device as a reset of the graphics device would: the OpenGL context and
  // every texture made in it are gone, and the frame being drawn (or else the next one)
  // ends with D2DERR_RECREATE_TARGET. Only for tests of what follows a reset.
  virtual void LoseDevice() = 0;
  // What the last frame (BeginDraw to EndDraw) cost the device: how often it filled
  // the target, how many quads it drew, and how many of those sampled their nearest
  // texels because texels landed one to one on pixels.
  virtual void GetLastFrameStatistics(UINT32* clears, UINT32* draws, UINT32* nearestDraws) const = 0;
  // How many frames the target presented since it was made: `moved` ones, which
  // shifted what was on screen by whole pixels (the frame being the last one moved)
  // and drew and presented only the pixels that left to fill, and `whole` ones, drawn
  // and presented whole. Frames drawn on the processor count as neither.
  virtual void GetPresentationCounts(UINT32* moved, UINT32* whole) const = 0;
  // With `use` false every frame is drawn the plain way, as asked: each clear fills the
  // target and every bitmap is sampled with the filter asked for. On by default; off
  // only to compare the shortcuts with the plain way in tests. Moved frames are a
  // shortcut too.
  virtual void UseShortcuts(BOOL use) = 0;
  // Makes the device's next `times` attempts to make its context current for work that
  // shows nothing (uploads between events) fail, as a driver may refuse for a moment;
  // for tests of what follows.
  virtual void RefuseContext(UINT32 times) = 0;
};

// NOLINTNEXTLINE(readability-identifier-naming)
constexpr IID IID_IGLHwndRenderTarget = {0x5072796E, 0x474C, 0x4854, {0x9A, 0x52, 0x65, 0x6E, 0x64, 0x65, 0x72, 0x54}};

// NOLINTNEXTLINE(readability-identifier-naming)
using _di_IGLHwndRenderTarget = DelphiInterface<IGLHwndRenderTarget>;

// An OpenGL device bitmap's own operations, reached with QueryInterface.
struct IGLBitmap : ID2D1Bitmap {
  // How many tiles (textures) the bitmap is made of.
  virtual UINT32 GetTileCount() const = 0;
  // How many of them are not on the device yet.
  virtual UINT32 GetPendingTileCount() const = 0;
  // How many rows of tile `index`'s texture (tiles run row by row from the top-left)
  // are on the device, counted from the tile's top row; 0 for no such tile.
  virtual UINT32 GetTileRowsUp(UINT32 index) const = 0;
};

// NOLINTNEXTLINE(readability-identifier-naming)
constexpr IID IID_IGLBitmap = {0x5072796E, 0x474C, 0x4254, {0x9A, 0x52, 0x42, 0x69, 0x74, 0x6D, 0x61, 0x70}};

// NOLINTNEXTLINE(readability-identifier-naming)
using _di_IGLBitmap = DelphiInterface<IGLBitmap>;

// Makes every render target created from now on act as a smaller device, as
// LimitDevice does (0, 0 lifts the limits again); for tests of code that makes its
// own render target.
void LimitNewGLDevices(UINT32 maxBitmapSize, UINT64 memoryBytes);

// Makes a render target of `pixelSize` device pixels drawing into `window`, whose
// surface type must be OpenGL (set here if the window has no native window yet).
// On failure returns a failed HRESULT, sets *target to null and, when `cause` is
// given, describes what went wrong there.
HRESULT CreateGLHwndRenderTarget(QWindow* window, D2D1_SIZE_U pixelSize, ID2D1HwndRenderTarget** target,
                                 std::string* cause = nullptr);

// Makes a render target of `pixelSize` device pixels drawing into the GPU surface of
// `window` (Native::GpuSurfaceOf). While the first OpenGL context is still being made
// on another thread (GLContextLoader.h), the target starts without it: its frames are
// drawn on the processor, in the window's paint sessions, until the device has the
// whole of its bitmaps up or must draw a frame itself; only then is the surface made.
HRESULT CreateGLWindowRenderTarget(HWND window, D2D1_SIZE_U pixelSize, ID2D1HwndRenderTarget** target,
                                   std::string* cause = nullptr);
