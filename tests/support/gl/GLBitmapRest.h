// The OpenGL stand-in's part of the tests' device bitmap (TestBitmapBase.h): its size and
// pixel format.
#pragma once

#include "D2D1.h"

class GLBitmapRest : public ID2D1Bitmap {
 public:
  D2D1_SIZE_U GetPixelSize() const override { return {64, 32}; }
  D2D1_SIZE_F GetSize() const override { return {64, 32}; }
  D2D1_PIXEL_FORMAT GetPixelFormat() const override { return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}; }

 protected:
  // No interface identifier but the bitmap's own.
  static bool AnswersAlsoFor(REFIID) { return false; }
};
