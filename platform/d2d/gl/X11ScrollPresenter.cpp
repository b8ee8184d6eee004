#include "X11ScrollPresenter.h"

#include <QtGui/qopenglcontext_platform.h>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QWindow>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using CopySubBufferFunction = void (*)(Display*, unsigned long, int, int, int, int);
using QueryExtensionsFunction = const char* (*)(Display*, int);

// What xcb hands back is the caller's to free, with free().
struct TFreeXcb {
  void operator()(void* reply) const {
    std::free(reply);  // NOLINT(cppcoreguidelines-no-malloc): xcb allocates with malloc
  }
};
template <typename T>
using TXcbPointer = std::unique_ptr<T, TFreeXcb>;

bool HasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name)) {
    const bool starts = at == extensions || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// Whether the driver that draws for `context` (current) is one whose partial present is
// known exact: Mesa's software rasterizer (llvmpipe, softpipe) of the 22 series, which
// presents through the X server in request order, exactly the rectangle asked of
// glXCopySubBufferMESA. Mesa 25's presents the whole back buffer instead, older frames'
// pixels and all. A hardware driver presents a whole frame with the Present extension,
// which may complete after the copy of what is on screen has read the window: there a
// moved frame could start from a frame not yet shown. Everywhere else every frame is
// drawn and presented whole.
bool CopiesOnlyTheRectangle(QOpenGLContext* context) {
  QOpenGLFunctions* gl = context->functions();
  const auto* version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER));
  const char* mesa = version ? std::strstr(version, "Mesa ") : nullptr;
  if (!mesa || !renderer) return false;
  const bool software = std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe");
  const int major = std::atoi(mesa + 5);
  return software && major > 0 && major <= 22;
}

}  // namespace

// Qt's display (the one GLX presents on) and our own connection, whose graphics
// context asks for exposure events; the window's exposure events are selected on it
// too, beside Qt's selection (X delivers them to every client that asks).
struct X11ScrollPresenter::TConnection {
  Display* qtDisplay = nullptr;
  xcb_connection_t* own = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  CopySubBufferFunction copySubBuffer = nullptr;

  ~TConnection() {
    if (own) xcb_disconnect(own);
  }
};

std::unique_ptr<X11ScrollPresenter> X11ScrollPresenter::Create(QOpenGLContext* context, QWindow* window) {
  if (!context || !window || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  if (!context->nativeInterface<QNativeInterface::QGLXContext>()) return nullptr;  // EGL on X11
  // Xwayland (its outputs are named so) presents GL frames to the compositor by
  // buffers of their own: after a change of the output's scale the compositor was seen
  // showing the window as it was before some of the moves. There every frame is whole.
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (std::any_of(screens.begin(), screens.end(),
                  [](const QScreen* screen) { return screen->name().startsWith(QLatin1String("XWAYLAND")); }))
    return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return nullptr;
  auto query = reinterpret_cast<QueryExtensionsFunction>(context->getProcAddress("glXQueryExtensionsString"));
  if (!query || !HasExtension(query(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) return nullptr;
  auto copy = reinterpret_cast<CopySubBufferFunction>(context->getProcAddress("glXCopySubBufferMESA"));
  if (!copy || !CopiesOnlyTheRectangle(context)) return nullptr;

  auto connection = std::make_unique<TConnection>();
  connection->qtDisplay = display;
  connection->copySubBuffer = copy;
  connection->own = xcb_connect(DisplayString(display), nullptr);
  if (xcb_connection_has_error(connection->own)) return nullptr;
  connection->window = static_cast<xcb_window_t>(window->winId());
  connection->gc = xcb_generate_id(connection->own);
  const uint32_t exposures = 1;
  xcb_create_gc(connection->own, connection->gc, connection->window, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
  const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(connection->own, connection->window, XCB_CW_EVENT_MASK, &mask);
  std::unique_ptr<X11ScrollPresenter> presenter(new X11ScrollPresenter);
  presenter->x_ = std::move(connection);
  // Nothing shown so far counts: the first frame is drawn whole.
  presenter->Forget();
  return presenter;
}

X11ScrollPresenter::~X11ScrollPresenter() = default;

bool X11ScrollPresenter::Drain(std::vector<TTargetRect>* redraw) {
  xcb_connection_t* c = x_->own;
  bool fine = xcb_connection_has_error(c) == 0;
  while (TXcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    switch (event->response_type & 0x7F) {
      case 0:  // an error: the window is gone, say
      case XCB_EXPOSE:
        fine = false;
        break;
      case XCB_GRAPHICS_EXPOSURE: {
        const auto* e = reinterpret_cast<const xcb_graphics_exposure_event_t*>(event.get());
        if (redraw) redraw->push_back({e->x, e->y, e->x + e->width, e->y + e->height});
        break;
      }
      default:  // NoExpose: the copy filled every pixel it moved
        break;
    }
  }
  return fine;
}

void X11ScrollPresenter::DropPending() {
  if (std::exchange(pendingValid_, false)) xcb_discard_reply(x_->own, pending_);
}

void X11ScrollPresenter::Forget() {
  DropPending();
  xcb_connection_t* c = x_->own;
  // A round trip: every event the server sent us before it is read after it.
  const TXcbPointer<xcb_get_input_focus_reply_t> synced(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  Drain(nullptr);
}

bool X11ScrollPresenter::Shift(int width, int height, int dx, int dy, std::vector<TTargetRect>* redraw) {
  redraw->clear();
  DropPending();
  if (dx == 0 && dy == 0) return false;
  if (std::abs(dx) >= width || std::abs(dy) >= height) return false;
  // The last frame's present reached the server before the copy reads it; the copy
  // goes on a connection of its own, which the server may serve first.
  if (!std::exchange(shownOnServer_, false)) XSync(x_->qtDisplay, False);
  const int w = width - std::abs(dx), h = height - std::abs(dy);
  xcb_connection_t* c = x_->own;
  xcb_copy_area(c, x_->window, x_->window, x_->gc, static_cast<int16_t>(std::max(0, -dx)),
                static_cast<int16_t>(std::max(0, -dy)), static_cast<int16_t>(std::max(0, dx)),
                static_cast<int16_t>(std::max(0, dy)), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
  // Its answer comes after every event the copy caused; the frame draws meanwhile.
  pending_ = xcb_get_input_focus(c).sequence;
  pendingValid_ = true;
  xcb_flush(c);
  shiftedWidth_ = width;
  shiftedHeight_ = height;
  // The columns the move uncovered, then the rows, without those columns.
  if (dx > 0) redraw->push_back({0, 0, dx, height});
  if (dx < 0) redraw->push_back({width + dx, 0, width, height});
  const int left = std::max(0, dx), right = width + std::min(0, dx);
  if (dy > 0) redraw->push_back({left, 0, right, dy});
  if (dy < 0) redraw->push_back({left, height + dy, right, height});
  return true;
}

bool X11ScrollPresenter::Settle(std::vector<TTargetRect>* more) {
  more->clear();
  if (!std::exchange(pendingValid_, false)) return false;
  xcb_connection_t* c = x_->own;
  const TXcbPointer<xcb_get_input_focus_reply_t> synced(
      xcb_get_input_focus_reply(c, xcb_get_input_focus_cookie_t{pending_}, nullptr));
  if (!synced || !Drain(more)) {
    more->clear();
    return false;
  }
  // What the copy could not fill lies within the target; keep it there.
  for (TTargetRect& r : *more) {
    r.left = std::clamp(r.left, 0, shiftedWidth_);
    r.right = std::clamp(r.right, 0, shiftedWidth_);
    r.top = std::clamp(r.top, 0, shiftedHeight_);
    r.bottom = std::clamp(r.bottom, 0, shiftedHeight_);
  }
  more->erase(std::remove_if(more->begin(), more->end(),
                             [](const TTargetRect& r) { return r.right <= r.left || r.bottom <= r.top; }),
              more->end());
  return true;
}

void X11ScrollPresenter::Present(const std::vector<TTargetRect>& rects, int windowHeight) {
  // Each copy flushes the context's drawing first.
  for (const TTargetRect& r : rects)
    x_->copySubBuffer(x_->qtDisplay, x_->window, r.left, windowHeight - r.bottom, r.right - r.left, r.bottom - r.top);
}

void X11ScrollPresenter::Presented() {
  // Every request sent on the display so far has been answered or followed by one that
  // was: the server has carried them out, the present among them.
  Display* d = x_->qtDisplay;
  shownOnServer_ = LastKnownRequestProcessed(d) + 1 == NextRequest(d);
}
