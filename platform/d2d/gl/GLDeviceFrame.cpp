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
  MakeFrameWhole();
  if (!frameOnWindow_) {
    shownWhole_ = false;  // what the window shows next is not ours to know
    return MakeCurrent();
  }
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
  windowHeight_ = windowHeight;
  const int viewport[4] = {0, windowHeight - static_cast<int>(size.height), static_cast<int>(size.width),
                           static_cast<int>(size.height)};
  // The context is ours alone, so what it holds from the last frame is still there.
  if (!std::equal(viewport, viewport + 4, viewport_)) {
    gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl->glEnable(GL_SCISSOR_TEST);
    std::copy(viewport, viewport + 4, viewport_);
  }
  if (!fractional_ && !presenterTried_) {
    presenterTried_ = true;
    presenter_ = X11ScrollPresenter::Create(context_, window_);
  }
  return true;
}

void GLDevice::Scissor(const TTargetRect* rect) {
  if (rect)
    Functions()->glScissor(rect->left, windowHeight_ - rect->bottom, rect->right - rect->left,
                           rect->bottom - rect->top);
  else
    Functions()->glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

bool GLDevice::MoveFrame(int dx, int dy) {
  if (!frameOnWindow_ || fractional_ || !presenter_ || !shortcuts_ || !shownWhole_ || FrameMoved()) return false;
  if (frame_.clears != 0 || frame_.draws != 0) return false;  // the frame has begun whole
  if (shownSize_.width != frameSize_.width || shownSize_.height != frameSize_.height || shownHeight_ != windowHeight_)
    return false;
  // The screen may already be moved when this fails (the window was exposed): the
  // frame, drawn whole, covers it.
  if (!presenter_->Shift(static_cast<int>(frameSize_.width), static_cast<int>(frameSize_.height), dx, dy, &redraw_)) {
    redraw_.clear();
    return false;
  }
  frame_.moved = true;
  frame_.redrawn = static_cast<unsigned>(redraw_.size());
  return true;
}

GLDevice::TMoveSettled GLDevice::SettleMove() {
  if (!FrameMoved() || !context_ || !context_->isValid()) return TMoveSettled::Done;
  // The strips are drawn on the driver's threads while the server copies.
  FlushClear();
  Functions()->glFlush();
  std::vector<TTargetRect> more;
  if (!presenter_->Settle(&more)) {
    // The frame, drawn again whole, is one clear and one quad as before.
    MakeFrameWhole();
    frame_.clears = frame_.draws = frame_.nearestDraws = 0;
    return TMoveSettled::Whole;
  }
  if (more.empty()) return TMoveSettled::Done;
  drawnStrips_.insert(drawnStrips_.end(), redraw_.begin(), redraw_.end());
  redraw_ = std::move(more);
  frame_.redrawn += static_cast<unsigned>(redraw_.size());
  return TMoveSettled::DrawAgain;
}

void GLDevice::MakeFrameWhole() {
  if (redraw_.empty()) return;
  redraw_.clear();
  drawnStrips_.clear();
  frame_.moved = false;
  frame_.redrawn = 0;
  Scissor(nullptr);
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
  if (redraw_.empty()) {
    gl->glClear(GL_COLOR_BUFFER_BIT);
  } else {
    for (const TTargetRect& rect : redraw_) {
      Scissor(&rect);
      gl->glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  ++frame_.clears;
}

void GLDevice::Draw(const GLQuad& quad) {
  if (!Drawing()) return;
  FlushClear();
  if (redraw_.empty()) {
    program_->Draw(Functions(), quad, frameSize_);
  } else {
    for (const TTargetRect& rect : redraw_) {
      Scissor(&rect);
      program_->Draw(Functions(), quad, frameSize_);
    }
  }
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
    shownWhole_ = false;
  } else if (frameOnWindow_ && window_ && !fractional_ && Native::ShowsFrames(window_)) {
    if (FrameMoved()) {
      // Only what the frame redrew: the rest of the back buffer is left from older
      // frames, and the screen shows it moved already.
      redraw_.insert(redraw_.end(), drawnStrips_.begin(), drawnStrips_.end());
      presenter_->Present(redraw_, windowHeight_);
      presenter_->Presented();
      Scissor(nullptr);
      redraw_.clear();
      drawnStrips_.clear();
      ++movedFrames_;
    } else {
      // The whole frame covers whatever an exposure left.
      if (presenter_) presenter_->Forget();
      context_->swapBuffers(window_);
      if (presenter_) presenter_->Presented();
      ++wholeFrames_;
    }
    shownWhole_ = true;
    shownSize_ = frameSize_;
    shownHeight_ = windowHeight_;
    Startup::Reached(Startup::TPhase::Frame);
  } else {
    shownWhole_ = false;
    if (MakeCurrent()) Functions()->glFinish();
  }
  if (FrameMoved()) {  // not shown after all
    shownWhole_ = false;
    if (context_->isValid()) Scissor(nullptr);
    redraw_.clear();
    drawnStrips_.clear();
  }
  frameOnWindow_ = false;
  fractional_ = nullptr;
  return context_->isValid();
}
