// Inside the stand-in only: the OpenGL context behind one window's render target.
//
// Implements: creating a context for a window with an OpenGL surface, making it
// current, framing a target of a given pixel size anchored at the window's top-left,
// clearing it, drawing quads, presenting the frame, and the textures made in the
// context (all freed while the context is current, at the latest when it goes away).
// Leaves out: sharing between contexts; a texture belongs to the one device that made it.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "D2D1.h"
#include "GLQuadProgram.h"

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFunctions;
class QWindow;

class GLDevice {
 public:
  // Creates the context for `window` (its surface type must be OpenGL) and the
  // drawing program. Returns null with the cause in `error` when it cannot.
  static std::shared_ptr<GLDevice> Create(QWindow* window, std::string* error);
  ~GLDevice();
  GLDevice(const GLDevice&) = delete;
  GLDevice& operator=(const GLDevice&) = delete;

  // Makes the context current on the window; false when the context was lost or the
  // window is gone.
  bool MakeCurrent();

  // Makes the context current and aims drawing at a target of `size` device pixels
  // whose top-left is the window's top-left; false as MakeCurrent.
  bool BeginFrame(D2D1_SIZE_U size);

  // Fills the whole target framed by BeginFrame.
  void Clear(const D2D1_COLOR_F& color);

  // Draws one quad into the target framed by BeginFrame.
  void Draw(const GLQuad& quad);

  // Shows the frame in the window (nothing to show while it is not exposed) and
  // returns once it is there; false when the context was lost.
  bool Present();

  // The largest texture width or height the device accepts, in pixels.
  int MaxTextureSize() const { return maxTextureSize_; }

  // Whether rows may be uploaded with a stride of their own (GL_UNPACK_ROW_LENGTH).
  bool SupportsRowLength() const { return supportsRowLength_; }

  // The context's functions; valid while the context is current.
  QOpenGLFunctions* Functions() const;

  // Creates an empty texture the device will free if its owner does not; the
  // context must be current.
  unsigned CreateTexture();

  // Frees a texture made by CreateTexture, making the context current for it if
  // needed; does nothing for a texture already freed with the context.
  void DeleteTexture(unsigned texture);

 private:
  GLDevice() = default;
  // Makes the context current on the window or, once that is gone, on a small
  // offscreen surface, so GL objects can still be freed.
  bool MakeCurrentForCleanup();
  // Frees every GL object while the context is still there.
  void FreeAll();

  QOpenGLContext* context_ = nullptr;
  QWindow* window_ = nullptr;  // null once the window is destroyed
  QOffscreenSurface* offscreen_ = nullptr;
  std::unique_ptr<GLQuadProgram> program_;
  std::unordered_set<unsigned> textures_;
  D2D1_SIZE_U frameSize_{};
  int maxTextureSize_ = 0;
  bool supportsRowLength_ = false;
};
