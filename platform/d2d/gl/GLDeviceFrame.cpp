// A device's frames: framing the target in the window's surface (or the fractional
// surface over it), clearing, drawing quads and presenting.
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>
#include <QtMath>

#include <algorithm>

#include "FractionalSurface.h"
#include "GLDevice.h"
#include "QtWindows.h"
#include "StartupPhases.h"

bool GLDevice::BeginFrame(D2D1_SIZE_U size) {
  if (!MoveToSurface() || !window_->handle() || !context_->isValid()) return false;
  // Framed again within a frame (the target resized): a clear asked for fills the
  // target as it was then.
  if (frameOnWindow_)
    FlushClear();
  else
    frame_ = {};
  frameSize_ = size;
  frameOnWindow_ = Native::ShowsFrames(window_);
  fractional_ = nullptr;
  if (!frameOnWindow_) return MakeCurrent();
  if (TFractionalSurface* fractional = Native::FractionalSurfaceOf(window_)) {
    // Qt is told of the context first, so that its functions are the context's.
    if (!MakeCurrent() || !fractional->MakeCurrent(context_)) return false;
    fractional_ = fractional;
  } else if (!context_->makeCurrent(window_)) {
    return false;
  }

  QOpenGLFunctions* gl = Functions();
  gl->glBindFramebuffer(GL_FRAMEBUFFER, fractional_ ? 0 : context_->defaultFramebufferObject());
  // GL counts window rows from the bottom; the target's top row is the window's top
  // row, so a target smaller than the window is anchored top-left, never stretched.
  const int windowHeight =
      fractional_ ? fractional_->BufferHeight() : qRound(window_->height() * window_->devicePixelRatio());
  const int viewport[4] = {0, windowHeight - static_cast<int>(size.height), static_cast<int>(size.width),
                           static_cast<int>(size.height)};
  // The context is ours alone, so what it holds from the last frame is still there.
  if (!std::equal(viewport, viewport + 4, viewport_)) {
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glEnable(GL_SCISSOR_TEST);
    std::copy(viewport, viewport + 4, viewport_);
  }
  return true;
}

void GLDevice::Clear(const D2D1_COLOR_F& color) {
  if (!frameOnWindow_) return;
  clearColor_ = color;
  clearPending_ = true;
}

void GLDevice::FlushClear() {
  if (!clearPending_) return;
  clearPending_ = false;
  QOpenGLFunctions* gl = Functions();
  const D2D1_COLOR_F& c = clearColor_;
  const D2D1_COLOR_F& last = lastClearColor_;
  if (c.r != last.r || c.g != last.g || c.b != last.b || c.a != last.a) {
    gl->glClearColor(c.r, c.g, c.b, c.a);
    lastClearColor_ = c;
  }
  gl->glClear(GL_COLOR_BUFFER_BIT);
  ++frame_.clears;
}

void GLDevice::Draw(const GLQuad& quad) {
  if (!Drawing()) return;
  FlushClear();
  program_->Draw(Functions(), quad, frameSize_);
  ++frame_.draws;
  if (quad.nearest) ++frame_.nearestDraws;
}

bool GLDevice::Present() {
  if (!context_ || !context_->isValid()) return false;
  if (frameOnWindow_) FlushClear();
  clearPending_ = false;
  lastFrame_ = frame_;
  if (frameOnWindow_ && window_ && fractional_ && fractional_ == Native::FractionalSurfaceOf(window_)) {
    fractional_->Present();
    Startup::Reached(Startup::TPhase::Frame);
  } else if (frameOnWindow_ && window_ && !fractional_ && Native::ShowsFrames(window_)) {
    context_->swapBuffers(window_);
    Startup::Reached(Startup::TPhase::Frame);
  } else if (MakeCurrent())
    Functions()->glFinish();
  frameOnWindow_ = false;
  fractional_ = nullptr;
  return context_->isValid();
}
