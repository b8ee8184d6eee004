// A device's context: made, or adopted from the start-up thread (GLContextLoader.h),
// connected to the window's GPU surface, made current, and the textures made in it.
#include "GLDevice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <algorithm>

#include "GLContextLoader.h"
#include "QtWindows.h"
#include "StartupPhases.h"
#include "Windows.h"

namespace {

// The version asked for is the oldest that runs the shaders (GLSL 1.20 or ES 1.00),
// which every driver gives us.
QSurfaceFormat ContextFormat(QSurfaceFormat format) {
  format.setVersion(2, 0);
  if (format.renderableType() != QSurfaceFormat::OpenGLES) format.setProfile(QSurfaceFormat::NoProfile);
  return format;
}

}  // namespace

bool GLDevice::MakeContext(const QSurfaceFormat& surfaceFormat, TParts* parts, std::string* error) {
  auto context = std::make_unique<QOpenGLContext>();
  QSurfaceFormat format = ContextFormat(surfaceFormat);
  // Asks to be told of a GPU reset (or of video memory lost over a suspend): the
  // context then reports itself invalid, and frames fail as for any lost context, so
  // that the program makes a new render target. A driver that cannot tell gets a
  // context without it.
  format.setOption(QSurfaceFormat::ResetNotification);
  context->setFormat(format);
  if (!context->create()) {
    format.setOption(QSurfaceFormat::ResetNotification, false);
    context->setFormat(format);
    if (!context->create()) {
      *error = "no OpenGL context could be created for the window";
      return false;
    }
  }
  parts->context = std::move(context);
  return true;
}

bool GLDevice::MakeProgram(TParts* parts, std::string* error) {
  QOpenGLContext* context = parts->context.get();
  if (!parts->offscreen) parts->offscreen = std::make_unique<QOffscreenSurface>();
  if (!parts->offscreen->isValid()) {
    parts->offscreen->setFormat(context->format());
    parts->offscreen->create();
  }
  if (!context->makeCurrent(parts->offscreen.get())) {
    *error = "the OpenGL context could not be made current";
    return false;
  }
  QOpenGLFunctions* gl = context->functions();
  gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &parts->maxTextureSize);
  parts->supportsRowLength = !context->isOpenGLES() || context->format().majorVersion() >= 3;
  parts->program = GLQuadProgram::Create(gl, context->isOpenGLES(), error);
  return parts->program != nullptr;
}

std::shared_ptr<GLDevice> GLDevice::Create(QWindow* window, std::string* error) {
  std::shared_ptr<GLDevice> device(new GLDevice);
  TParts parts;
  // The context made on the other thread, if it fits this window and nobody took it.
  const bool taken = window->requestedFormat() == Native::GpuSurfaceFormat() && GLContextLoader::Take(&parts);
  // Otherwise one of the window's own format as made (a Wayland window's may carry
  // alpha it did not ask for, and a context must match it).
  if (!taken && !MakeContext(window->format(), &parts, error)) return nullptr;
  if (!device->Adopt(std::move(parts), error)) return nullptr;
  device->ShowIn(window);
  return device;
}

std::shared_ptr<GLDevice> GLDevice::CreateForWindow(HWND window) {
  std::shared_ptr<GLDevice> device(new GLDevice);
  device->hwnd_ = window;
  // Takes the context as soon as the other thread has it, so that the picture can go
  // up between events while the frames are still drawn on the processor.
  // Should there be no context to take, the next frame is drawn by the device, fails,
  // and makes the program ask for a new render target, which tells why.
  GLContextLoader::WhenDone([weak = std::weak_ptr<GLDevice>(device), window] {
    if (auto d = weak.lock(); d && !d->Connect()) InvalidateRect(window, nullptr, FALSE);
  });
  return device;
}

bool GLDevice::Adopt(TParts parts, std::string* error) {
  connected_ = true;
  const bool made = parts.program || MakeProgram(&parts, error);
  context_ = parts.context.release();
  offscreen_ = parts.offscreen.release();
  GLDevice* raw = this;
  // GL objects go while the context can still be made current; the context is ours,
  // so this runs from the destructor at the latest.
  QObject::connect(
      context_, &QOpenGLContext::aboutToBeDestroyed, context_, [raw] { raw->FreeAll(); }, Qt::DirectConnection);
  if (!made) return false;
  program_ = std::move(parts.program);
  maxTextureSize_ = parts.maxTextureSize;
  supportsRowLength_ = parts.supportsRowLength;
  Startup::Reached(Startup::TPhase::Device);
  return true;
}

void GLDevice::ShowIn(QWindow* window) {
  window_ = window;
  onSurface_ = true;
  QObject::connect(window, &QObject::destroyed, context_, [this] { window_ = nullptr; });
}

bool GLDevice::Lost() const { return connected_ && (!context_ || !context_->isValid()); }

bool GLDevice::CanConnectNow() const { return connected_ || GLContextLoader::Done(); }

bool GLDevice::Connect() {
  if (connected_) return context_ && context_->isValid();
  TParts parts;
  std::string error;
  const bool taken = GLContextLoader::Take(&parts);
  if (!taken && !MakeContext(Native::GpuSurfaceFormat(), &parts, &error)) {
    connected_ = true;
    return false;
  }
  // A device that could not get going counts as lost: the program makes a new render
  // target, and that one, made at once, tells why.
  if (!Adopt(std::move(parts), &error)) {
    delete context_;
    context_ = nullptr;
    return false;
  }
  return true;
}

bool GLDevice::MoveToSurface() {
  if (onSurface_) return window_ != nullptr;
  if (!Connect()) return false;
  QWindow* window = Native::GpuSurfaceOf(hwnd_);
  if (!window) return false;
  if (!window->handle()) window->create();
  if (!window->handle()) return false;
  ShowIn(window);
  return true;
}

GLDevice::~GLDevice() {
  delete context_;  // FreeAll runs first, from aboutToBeDestroyed
  delete offscreen_;
}

QOpenGLFunctions* GLDevice::Functions() const { return context_->functions(); }

bool GLDevice::MakeCurrent() {
  if (!Connect()) return false;
  if (refusals_ > 0) {
    --refusals_;
    return false;
  }
  if (QOpenGLContext::currentContext() == context_) return true;
  return context_->makeCurrent(offscreen_);
}

unsigned GLDevice::CreateTexture() {
  GLuint texture = 0;
  Functions()->glGenTextures(1, &texture);
  textures_.insert(texture);
  return texture;
}

void GLDevice::DeleteTexture(unsigned texture) {
  if (textures_.erase(texture) == 0) return;
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  QSurface* previousSurface = previous ? previous->surface() : nullptr;
  if (!MakeCurrent()) return;  // lost: the texture went with the context
  GLuint id = texture;
  Functions()->glDeleteTextures(1, &id);
  if (previous && previous != context_) previous->makeCurrent(previousSurface);
}

void GLDevice::FreeAll() {
  if (MakeCurrent()) {
    QOpenGLFunctions* gl = Functions();
    for (GLuint texture : textures_) gl->glDeleteTextures(1, &texture);
    if (program_) program_->Free(gl);
  }
  textures_.clear();
  program_.reset();
}
