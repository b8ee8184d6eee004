/*
 * Shows a frameless OpenGL QWindow, keeps it with an X screen connection, and reads its pixels
 * back from the root window at the client area's origin. Destroy() empties window_; after it
 * Exposed() is false, and PixelSize(), Resize() and Grab() must not be called.
 */
#include "GLTestWindow.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QWindow>

#include "Screen.h"
#include "TestApplication.h"

GLTestWindow::GLTestWindow(int x, int y, int width, int height, bool gles) {
  TestApplication();
  window_ = std::make_unique<QWindow>();
  // Surface type and format are set before showing, because the native window is created from
  // them.
  window_->setSurfaceType(QSurface::OpenGLSurface);
  if (gles) {
    QSurfaceFormat format = window_->requestedFormat();
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    window_->setFormat(format);
  }
  window_->setFlags(Qt::FramelessWindowHint);
  window_->setGeometry(x, y, width, height);
  ShowAndWaitExposed(*window_);
  screen_ = std::make_unique<XScreen>();
}

GLTestWindow::~GLTestWindow() = default;

bool GLTestWindow::Exposed() const { return window_ && window_->isExposed(); }

D2D1_SIZE_U GLTestWindow::PixelSize() const {
  const qreal ratio = window_->devicePixelRatio();
  // Rounded, since a fractional scale need not give whole pixels: 101 units at 1.5 are 151.5, so
  // 152.
  return {static_cast<UINT32>(qRound(window_->width() * ratio)),
          static_cast<UINT32>(qRound(window_->height() * ratio))};
}

bool GLTestWindow::Resize(int width, int height) {
  window_->resize(width, height);
  return ProcessEventsUntil(
      [&] { return window_->width() == width && window_->height() == height && window_->isExposed(); });
}

std::vector<std::uint32_t> GLTestWindow::Grab(int w, int h) const {
  const RootPoint origin = screen_->ClientOrigin(window_->winId());
  return screen_->GrabRoot(origin.x, origin.y, w, h);
}

void GLTestWindow::Destroy() { window_.reset(); }
