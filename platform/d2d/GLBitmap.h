// Inside the stand-in only: a device bitmap held in an OpenGL texture.
//
// Implements: ID2D1Bitmap over a texture uploaded once, straight from rows of 24-bit
// or 32-bit blue-green-red pixels in either row order (no copy on the processor), and
// what the render target needs to draw it: its texture, its filter and the texture
// coordinates of a rectangle of the picture.
// Leaves out: CopyFromBitmap/CopyFromMemory and alpha; the picture is opaque.
#pragma once

#include <memory>

#include "BitmapRows.h"
#include "D2D1.h"
#include "GLDevice.h"
#include "InterfacedObject.h"

class GLBitmap final : public TInterfacedObject<ID2D1Bitmap> {
 public:
  // Uploads `rows` into a new texture of `device`. Data may be null for a bitmap of
  // undefined content. dpiX/dpiY give the size in device-independent units (0 means
  // the default 96). Fails with D2DERR_MAX_TEXTURE_SIZE_EXCEEDED, before touching any
  // pixel, when a side is larger than the device's largest texture.
  static HRESULT Create(const std::shared_ptr<GLDevice>& device, const TBitmapRows& rows,
                        FLOAT dpiX, FLOAT dpiY, ID2D1Bitmap** bitmap);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  D2D1_SIZE_U GetPixelSize() const override;
  D2D1_SIZE_F GetSize() const override;
  D2D1_PIXEL_FORMAT GetPixelFormat() const override;

  // The device holding the texture; null once that device is gone.
  std::shared_ptr<GLDevice> Device() const { return device_.lock(); }

  // Binds the texture with the filter for `mode`; `device` is the bitmap's own, and
  // its context must be current.
  void Bind(GLDevice& device, D2D1_BITMAP_INTERPOLATION_MODE mode);

  unsigned Texture() const { return texture_; }

  // Texture coordinates (0..1) of `source`, a rectangle in the bitmap's own units
  // with y down, whichever order the rows were uploaded in.
  D2D1_RECT_F TextureCoordinates(const D2D1_RECT_F& source) const;

 private:
  GLBitmap() = default;
  ~GLBitmap() override;

  std::weak_ptr<GLDevice> device_;
  unsigned texture_ = 0;
  D2D1_SIZE_U pixelSize_{};
  D2D1_SIZE_F size_{};
  bool bottomUp_ = false;  // texture row 0 is the picture's bottom row
  D2D1_BITMAP_INTERPOLATION_MODE filter_ = D2D1_BITMAP_INTERPOLATION_MODE_LINEAR;
};
