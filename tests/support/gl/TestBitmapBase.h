// A device bitmap of 64 x 32 pixels that holds no pixels, for tests that only pass a
// bitmap around: the OpenGL stand-in's counted bitmap interface.
#pragma once

#include "D2D1.h"
#include "InterfacedObject.h"

class TestBitmapBase : public TInterfacedObject<ID2D1Bitmap> {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  D2D1_SIZE_U GetPixelSize() const override { return {64, 32}; }
  D2D1_SIZE_F GetSize() const override { return {64, 32}; }
  D2D1_PIXEL_FORMAT GetPixelFormat() const override { return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}; }
};
