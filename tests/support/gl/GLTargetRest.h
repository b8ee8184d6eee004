// The OpenGL stand-in's part of the tests' window render target (RecordingTargetBase.h):
// its interface has the commands a frame issues and the pixel size, nothing more.
#pragma once

#include "D2D1.h"

class GLTargetRest : public ID2D1HwndRenderTarget {
 public:
  D2D1_SIZE_U GetPixelSize() const override { return size_; }

 protected:
  // No interface identifier but the render targets' own.
  static bool AnswersAlsoFor(REFIID) { return false; }
  // The stand-in has no command a frame must not issue; the seam's contract has it.
  virtual void Unexpected(const char* name) = 0;

  D2D1_SIZE_U size_{};
};
