// A window's GPU surface at the output's fractional scale on Wayland (FractionalSurface.h).
#include "FractionalSurface.h"

// Only the Wayland side of EGL: its X11 side would bring Xlib's macros into Qt's headers.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <QtGui/qopenglcontext_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

#include "WaylandGlobals.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace {

Q_LOGGING_CATEGORY(lcSurface, "pryn.surface", QtWarningMsg)

using Wayland::kScaleDenominator;

QWindow* TopLevelOf(QWindow* window) {
  while (window && window->parent()) window = window->parent();
  return window;
}

}  // namespace

struct TFractionalSurface::TWayland : Wayland::TGlobals, Wayland::TOwnSurface {
  QPointer<QWindow> gpu;  // Qt's GPU surface, whose place this surface takes
  QPointer<QWindow> top;  // its top-level window, whose surface is this one's parent
  // The own surface (TOwnSurface) is made under the top-level window's (Make), and
  // unmade before that goes (Unmake).
  wl_egl_window* eglWindow = nullptr;
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  EGLConfig eglConfig = nullptr;

  int preferred = 0;  // the compositor's preferred scale for the surface, 120ths; 0 unknown
  // Qt's window's scale as last seen, 120ths (0 before), and whether frames stay on Qt's
  // surface after Qt's window took another scale, until the compositor's preferred
  // scale or the screen's differs from the one then (ScaleToUse).
  int qtSeen = 0;
  bool heldForQt = false;
  int heldPreferred = 0;
  int heldScreen = 0;
  int used = 0;  // the scale frames are drawn at here, 120ths; 0 while they go to Qt's surface
  int x = 0, y = 0, width = 0, height = 0;  // last placed, logical pixels
  bool placed = false;

  std::unique_ptr<QObject> watch;  // the top-level window's event filter
  QTimer poll;                     // reads what the compositor said to our objects

  static void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* wl = static_cast<TWayland*>(data);
    wl->preferred = static_cast<int>(scale);
    qCDebug(lcSurface, "the compositor prefers scale %u/%d for the GPU surface", scale, kScaleDenominator);
  }

  static constexpr wp_fractional_scale_v1_listener kFractional{PreferredScale};
};

std::unique_ptr<TFractionalSurface> TFractionalSurface::Create(QWindow* gpuSurface, std::function<void()> changed) {
  if (!gpuSurface || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
  auto* display = static_cast<wl_display*>(Wayland::QtResource("wl_display", nullptr));
  if (!display) return nullptr;
  std::unique_ptr<TFractionalSurface> made(new TFractionalSurface);
  made->changed_ = std::move(changed);
  made->wl_ = std::make_unique<TWayland>();
  TWayland& wl = *made->wl_;
  wl.gpu = gpuSurface;
  wl.top = TopLevelOf(gpuSurface);
  wl.Bind(display);
  if (!wl.compositor || !wl.subcompositor || !wl.viewporter || !QtLeavesScaleToUs(wl.scales != nullptr)) {
    qCDebug(lcSurface, "the GPU surface stays Qt's");
    return nullptr;
  }
  TFractionalSurface* raw = made.get();
  wl.watch = std::make_unique<Wayland::TTopLevelWatch>([raw] { raw->Unmake(); }, [raw] { raw->Make(); });
  if (wl.top) wl.top->installEventFilter(wl.watch.get());
  QObject::connect(&wl.poll, &QTimer::timeout, [raw] { raw->Dispatch(); });
  wl.poll.start(100);
  made->Make();
  return made;
}

TFractionalSurface::~TFractionalSurface() {
  if (!wl_) return;
  TWayland& wl = *wl_;
  wl.poll.stop();
  if (wl.top) wl.top->removeEventFilter(wl.watch.get());
  Unmake();
}

double TFractionalSurface::Scale() const { return wl_ ? wl_->used / static_cast<double>(kScaleDenominator) : 0; }

int TFractionalSurface::ToDevice(int logical) const {
  // Half away from zero, as the compositor rounds a surface's size.
  const int scale = wl_ ? wl_->used : 0;
  const int scaled = logical * scale;
  return (scaled >= 0 ? scaled + kScaleDenominator / 2 : scaled - kScaleDenominator / 2) / kScaleDenominator;
}

void TFractionalSurface::Make() {
  TWayland& wl = *wl_;
  if (wl.surface || !wl.top || !wl.top->isVisible() || !wl.top->handle()) return;
  auto* parent = static_cast<wl_surface*>(Wayland::QtResource("surface", wl.top));
  if (!parent) return;
  wl.MakeUnder(wl, parent, &TWayland::kFractional, &wl);
  wl.placed = false;
  Place();
  wl_surface_commit(wl.surface);
  // The subsurface joins the window's surface with that surface's next commit.
  wl_surface_commit(parent);
  wl_display_roundtrip_queue(wl.display, wl.queue);
  UpdateScale();
}

void TFractionalSurface::DropBuffer() {
  TWayland& wl = *wl_;
  if (wl.eglSurface != EGL_NO_SURFACE) {
    // The device's context must not stay current on a surface that is gone; Qt is told
    // too, so that the context is made current again before it is next used.
    if (eglGetCurrentSurface(EGL_DRAW) == wl.eglSurface) {
      if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
      eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(wl.eglDisplay, wl.eglSurface);
    wl.eglSurface = EGL_NO_SURFACE;
  }
  if (wl.eglWindow) wl_egl_window_destroy(wl.eglWindow);
  wl.eglWindow = nullptr;
  bufferWidth_ = bufferHeight_ = 0;
}

void TFractionalSurface::Unmake() {
  TWayland& wl = *wl_;
  DropBuffer();
  const bool wasMade = wl.TOwnSurface::Unmake();
  wl.preferred = 0;
  if (wasMade) wl_display_flush(wl.display);
  UpdateScale();
}

void TFractionalSurface::Dispatch() {
  TWayland& wl = *wl_;
  if (!wl.surface) Make();  // once the window shows; Make reads the scale itself
  if (wl.surface) wl_display_dispatch_queue_pending(wl.display, wl.queue);
  UpdateScale();
}

void TFractionalSurface::UpdateScale() {
  TWayland& wl = *wl_;
  const int used = ScaleToUse();
  if (used == wl.used) return;
  wl.used = used;
  if (used == 0 && wl.surface) {
    // Qt's surface shows again: this one goes off the screen until it is used again.
    DropBuffer();
    wl_surface_attach(wl.surface, nullptr, 0, 0);
    wl_surface_commit(wl.surface);
    wl_display_flush(wl.display);
  }
  qCDebug(lcSurface, "frames of the GPU surface go to %s", used ? "the fractional surface" : "Qt's surface");
  if (changed_) QMetaObject::invokeMethod(qApp, changed_, Qt::QueuedConnection);
}

bool TFractionalSurface::QtLeavesScaleToUs(bool fractionalOffered) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // From Qt 6.6 on, Qt's own windows take the compositor's fractional scale where it is
  // offered, and follow every change of it: the GPU surface's own surface draws there.
  return !fractionalOffered;
#else
  // Qt 6.4 draws its windows at whole scales only, at the one each was made with.
  static_cast<void>(fractionalOffered);
  return true;
#endif
}

int TFractionalSurface::ScaleToUse() {
  TWayland& wl = *wl_;
  if (!wl.gpu || !wl.top) return 0;
  // Qt's own surface draws at the scale its window was made with, or moved to another
  // output with.
  const int qt = static_cast<int>(std::lround(wl.gpu->devicePixelRatio() * kScaleDenominator));
  const int screen =
      wl.top->screen() ? static_cast<int>(std::lround(wl.top->screen()->devicePixelRatio() * kScaleDenominator)) : 0;
  // Where Qt's window took another scale, it moved to another output: what the
  // compositor said before is of the old place, and Qt's surface serves until it says
  // something new or the screen's scale changes. Not where the window's screen is at
  // another scale than Qt's window: Qt 6.4 leaves a window on its old screen when the
  // output it moved to is new to it, and its widgets, the panel among them, keep that
  // screen's ratio, so Qt's surface cannot show the panel's frames as drawn.
  if (wl.qtSeen != 0 && qt != wl.qtSeen) {
    wl.heldPreferred = wl.preferred;
    wl.heldScreen = screen;
    wl.heldForQt = true;
  }
  wl.qtSeen = qt;
  if (wl.heldForQt && (wl.preferred != wl.heldPreferred || screen != wl.heldScreen)) wl.heldForQt = false;
  if (!wl.surface || (wl.heldForQt && screen == qt)) return 0;
  // The scale the compositor prefers for this surface, or else that of the window's
  // screen, which is the output's own whole scale on Wayland; frames go to Qt's surface
  // where that is the one wanted and the panel's own, as elsewhere.
  const int wanted = wl.preferred != 0 ? wl.preferred : screen;
  return wanted > 0 && (wanted != qt || screen != qt) ? wanted : 0;
}

void TFractionalSurface::FollowScale() {
  if (wl_) UpdateScale();
}

void TFractionalSurface::Place() {
  TWayland& wl = *wl_;
  if (!wl.surface || !wl.gpu || !wl.top) return;
  // The GPU surface's place on the top-level window's surface: its position in the
  // window, and the window's own decorations where Qt draws them.
  QPoint at;
  for (const QWindow* w = wl.gpu; w && w != wl.top; w = w->parent()) at += w->position();
  at += QPoint(wl.top->frameMargins().left(), wl.top->frameMargins().top());
  const int width = std::max(1, wl.gpu->width()), height = std::max(1, wl.gpu->height());
  if (!wl.placed || at.x() != wl.x || at.y() != wl.y) {
    wl_subsurface_set_position(wl.subsurface, at.x(), at.y());
    // Over Qt's GPU surface, whatever Qt did with the stacking since.
    if (auto* gpu = static_cast<wl_surface*>(Wayland::QtResource("surface", wl.gpu)))
      wl_subsurface_place_above(wl.subsurface, gpu);
    if (wl.placed) wl_surface_commit(wl.parent);  // a position is the parent's state
  }
  if (!wl.placed || width != wl.width || height != wl.height) wp_viewport_set_destination(wl.viewport, width, height);
  if (!wl.placed || at.x() != wl.x || at.y() != wl.y || width != wl.width || height != wl.height)
    qCDebug(lcSurface, "the GPU surface's place: %d, %d, %d x %d logical pixels, %d x %d device pixels", at.x(), at.y(),
            width, height, ToDevice(width), ToDevice(height));
  wl.x = at.x();
  wl.y = at.y();
  wl.width = width;
  wl.height = height;
  wl.placed = true;
}

bool TFractionalSurface::MakeCurrent(QOpenGLContext* context) {
  TWayland& wl = *wl_;
  if (!wl.surface || wl.used == 0 || !wl.gpu) return false;
  auto* egl = context->nativeInterface<QNativeInterface::QEGLContext>();
  if (!egl) return false;
  Place();
  const int width = ToDevice(wl.width), height = ToDevice(wl.height);
  if (!wl.eglWindow) {
    wl.eglWindow = wl_egl_window_create(wl.surface, width, height);
  } else if (width != bufferWidth_ || height != bufferHeight_) {
    wl_egl_window_resize(wl.eglWindow, width, height, 0, 0);
  }
  if (!wl.eglWindow) return false;
  bufferWidth_ = width;
  bufferHeight_ = height;
  if (wl.eglSurface != EGL_NO_SURFACE && (wl.eglDisplay != egl->display() || wl.eglConfig != egl->config())) {
    if (eglGetCurrentSurface(EGL_DRAW) == wl.eglSurface)
      eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(wl.eglDisplay, wl.eglSurface);
    wl.eglSurface = EGL_NO_SURFACE;
  }
  const bool fresh = wl.eglSurface == EGL_NO_SURFACE;
  if (fresh) {
    wl.eglDisplay = egl->display();
    wl.eglConfig = egl->config();
    wl.eglSurface = eglCreateWindowSurface(wl.eglDisplay, wl.eglConfig,
                                           reinterpret_cast<EGLNativeWindowType>(wl.eglWindow), nullptr);
    if (wl.eglSurface == EGL_NO_SURFACE) {
      qCWarning(lcSurface, "EGL made no surface for the GPU surface (error 0x%x)", eglGetError());
      return false;
    }
  }
  if (!eglMakeCurrent(wl.eglDisplay, wl.eglSurface, wl.eglSurface, egl->nativeContext())) return false;
  // A pan frame is presented at once, not at the display's next refresh.
  if (fresh) eglSwapInterval(wl.eglDisplay, 0);
  return true;
}

bool TFractionalSurface::Present() {
  TWayland& wl = *wl_;
  if (wl.eglSurface == EGL_NO_SURFACE) return false;
  return eglSwapBuffers(wl.eglDisplay, wl.eglSurface) == EGL_TRUE;
}
