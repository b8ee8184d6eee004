// Inside the stand-in only: the one shader program the OpenGL render target draws
// every bitmap with, and the unit quad it draws.
//
// Implements: compiling and linking the program (the info log is handed back when
// either fails), one textured quad under a 3x2 transform into a target of a given
// pixel size, with opacity, and freeing the GL objects.
// Leaves out: every other primitive; a frame of the program is a clear and one quad.
#pragma once

#include <memory>
#include <string>

#include "D2D1.h"

class QOpenGLFunctions;

// One quad to draw: where it goes, which part of the texture it shows, and how.
struct GLQuad {
  unsigned texture = 0;
  D2D1_RECT_F destination{};         // world units (before the transform)
  D2D1_RECT_F textureCoordinates{};  // 0..1; left/top is the destination's top-left corner
  D2D1_MATRIX_3X2_F transform{};     // world units to target pixels, y down
  FLOAT opacity = 1.0f;
  bool nearest = false;  // the texture samples its nearest texel
};

class GLQuadProgram {
 public:
  // Builds the program and the quad's vertex buffer in the current context; `gles`
  // picks the GLSL dialect. Returns null with the compiler's or linker's log in
  // `error` when the device rejects the shaders.
  static std::unique_ptr<GLQuadProgram> Create(QOpenGLFunctions* gl, bool gles, std::string* error);

  // Draws `quad` into a viewport of `targetSize` pixels, with its texture bound to
  // unit 0; the context must be current. State that is already as the quad needs it
  // (program, vertex buffer, blending, target size) is not set again.
  void Draw(QOpenGLFunctions* gl, const GLQuad& quad, D2D1_SIZE_U targetSize);

  // Deletes the program and the buffer; the context must be current.
  void Free(QOpenGLFunctions* gl);

 private:
  GLQuadProgram() = default;

  unsigned program_ = 0;
  unsigned vertexBuffer_ = 0;
  int destination_ = -1;
  int textureCoordinates_ = -1;
  int rowX_ = -1;
  int rowY_ = -1;
  int targetSize_ = -1;
  int opacity_ = -1;
  int sampler_ = -1;
  // What the context holds from the last draw; it is this program's alone.
  bool bound_ = false;  // program, vertex buffer and attribute array
  bool blending_ = false;
  D2D1_SIZE_U lastTargetSize_{};
  FLOAT lastOpacity_ = -1.0f;
};
