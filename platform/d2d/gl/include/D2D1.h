// The GPU 2D drawing API: value types and the interfaces the program draws through.
//
// Implements: D2D_SIZE_F, D2D_SIZE_U, D2D_POINT_2F, D2D_RECT_F, D2D_MATRIX_3X2_F,
// D2D1_COLOR_F, the bitmap's pixel format and properties, ID2D1Bitmap,
// ID2D1RenderTarget (Clear, SetTransform, DrawBitmap, CreateBitmap, BeginDraw,
// EndDraw) and ID2D1HwndRenderTarget (Resize). The OpenGL implementation lives
// behind TDirect2DCanvas; tests may implement the interfaces to record commands.
// Leaves out: factories, geometries, brushes, text, layers and every other
// drawing command; the program issues only the ones above.
#pragma once

#include "Unknown.h"

struct D2D_SIZE_F {
  FLOAT width;
  FLOAT height;
};

struct D2D_SIZE_U {
  UINT32 width;
  UINT32 height;
};

struct D2D_POINT_2F {
  FLOAT x;
  FLOAT y;
};

struct D2D_RECT_F {
  FLOAT left;
  FLOAT top;
  FLOAT right;
  FLOAT bottom;
};

// A 3x2 affine transform in row-vector convention: a point (x, y) maps to
// (x*_11 + y*_21 + _31, x*_12 + y*_22 + _32).
struct D2D_MATRIX_3X2_F {
  FLOAT _11, _12;
  FLOAT _21, _22;
  FLOAT _31, _32;
};

// Straight (not premultiplied) colour, each channel 0.0 to 1.0.
struct D2D1_COLOR_F {
  FLOAT r;
  FLOAT g;
  FLOAT b;
  FLOAT a;
};

using D2D1_SIZE_F = D2D_SIZE_F;
using D2D1_SIZE_U = D2D_SIZE_U;
using D2D1_POINT_2F = D2D_POINT_2F;
using D2D1_RECT_F = D2D_RECT_F;
using D2D1_MATRIX_3X2_F = D2D_MATRIX_3X2_F;

enum D2D1_BITMAP_INTERPOLATION_MODE : UINT32 {
  D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
  D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1,
};

enum DXGI_FORMAT : UINT32 {
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_B8G8R8A8_UNORM = 87,
};

enum D2D1_ALPHA_MODE : UINT32 {
  D2D1_ALPHA_MODE_UNKNOWN = 0,
  D2D1_ALPHA_MODE_PREMULTIPLIED = 1,
  D2D1_ALPHA_MODE_STRAIGHT = 2,
  D2D1_ALPHA_MODE_IGNORE = 3,
};

struct D2D1_PIXEL_FORMAT {
  DXGI_FORMAT format;
  D2D1_ALPHA_MODE alphaMode;
};

struct D2D1_BITMAP_PROPERTIES {
  D2D1_PIXEL_FORMAT pixelFormat;
  FLOAT dpiX;
  FLOAT dpiY;
};

using D2D1_TAG = std::uint64_t;

// Returned by EndDraw when the device was lost and the target must be made anew.
constexpr HRESULT D2DERR_RECREATE_TARGET = static_cast<HRESULT>(0x8899000Cu);
// Returned by CreateBitmap when the size exceeds the device's largest bitmap.
constexpr HRESULT D2DERR_MAX_TEXTURE_SIZE_EXCEEDED = static_cast<HRESULT>(0x8899000Fu);
// Returned by EndDraw when a command came outside BeginDraw/EndDraw.
constexpr HRESULT D2DERR_WRONG_STATE = static_cast<HRESULT>(0x88990001u);
// Returned by EndDraw when a bitmap made by another render target was drawn.
constexpr HRESULT D2DERR_WRONG_RESOURCE_DOMAIN = static_cast<HRESULT>(0x88990015u);
// Returned by CreateBitmap for a pixel format the target cannot hold.
constexpr HRESULT D2DERR_UNSUPPORTED_PIXEL_FORMAT = static_cast<HRESULT>(0x88982F80u);

// A picture that lives on the graphics device.
struct ID2D1Bitmap : IUnknown {
  // Size in device pixels.
  virtual D2D1_SIZE_U GetPixelSize() const = 0;
  // Size in device-independent units (equal to pixels at the default DPI).
  virtual D2D1_SIZE_F GetSize() const = 0;
  virtual D2D1_PIXEL_FORMAT GetPixelFormat() const = 0;
};

// A surface that drawing commands go to, between BeginDraw and EndDraw.
struct ID2D1RenderTarget : IUnknown {
  // Fills the whole target with a colour, ignoring the current transform.
  virtual void Clear(const D2D1_COLOR_F* clearColor = nullptr) = 0;
  // Sets the transform applied to later drawing commands (world to target pixels).
  virtual void SetTransform(const D2D1_MATRIX_3X2_F* transform) = 0;
  void SetTransform(const D2D1_MATRIX_3X2_F& transform) { SetTransform(&transform); }
  virtual void GetTransform(D2D1_MATRIX_3X2_F* transform) const = 0;
  // Draws a bitmap; with no destination rectangle it is drawn at its own size,
  // top-left at the origin; with no source rectangle all of it is used.
  virtual void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destinationRectangle = nullptr, FLOAT opacity = 1.0f,
                          D2D1_BITMAP_INTERPOLATION_MODE interpolationMode = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                          const D2D1_RECT_F* sourceRectangle = nullptr) = 0;
  // Creates a device bitmap from rows of pixels `pitch` bytes apart, top row first.
  virtual HRESULT CreateBitmap(D2D1_SIZE_U size, const void* srcData, UINT32 pitch,
                               const D2D1_BITMAP_PROPERTIES* bitmapProperties, ID2D1Bitmap** bitmap) = 0;
  virtual void BeginDraw() = 0;
  // Ends the frame; for a window target the frame is on screen when this returns.
  virtual HRESULT EndDraw(D2D1_TAG* tag1 = nullptr, D2D1_TAG* tag2 = nullptr) = 0;
  // Size of the target in device pixels.
  virtual D2D1_SIZE_U GetPixelSize() const = 0;
};

// A render target bound to one window.
struct ID2D1HwndRenderTarget : ID2D1RenderTarget {
  // Changes the target's pixel size to follow its window.
  virtual HRESULT Resize(const D2D1_SIZE_U* pixelSize) = 0;
  HRESULT Resize(const D2D1_SIZE_U& pixelSize) { return Resize(&pixelSize); }
};

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_ID2D1Bitmap = {0xA2296057, 0xEA42, 0x4099, {0x98, 0x3B, 0x53, 0x9F, 0xB6, 0x50, 0x54, 0x26}};
constexpr IID IID_ID2D1RenderTarget = {0x2CD90694, 0x12E2, 0x11DC, {0x9F, 0xED, 0x00, 0x11, 0x43, 0xA0, 0x55, 0xF9}};

#include "InterfaceHolders.h"
