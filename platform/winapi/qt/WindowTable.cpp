// The window system's windows on Qt widgets: their records, making and destroying
// them, and dispatching messages to their procedures.
#include "WindowTable.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

TWindowSystem& WindowSystem() {
  static TWindowSystem system;
  return system;
}

namespace WindowTable {

bool Alive(HWND w) { return WindowSystem().windows.count(w) != 0; }

HWND Register(Native::TWindowProc proc) {
  auto* w = new TNativeWindow;
  w->proc = std::move(proc);
  WindowSystem().windows.insert(w);
  return w;
}

void Track(HWND w, QWidget* widget, WidgetSlot slot) {
  w->*slot = widget;
  QObject::connect(widget, &QObject::destroyed, [w, slot] {
    if (Alive(w)) w->*slot = nullptr;
  });
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> tops;
  for (HWND w : WindowSystem().windows)
    if (w->widget && w->widget->isWindow()) tops.push_back(w);
  return tops;
}

std::vector<HWND> WindowsInside(const QWidget* top) {
  std::vector<HWND> inside;
  for (HWND w : WindowSystem().windows)
    if (w->widget && w->widget != top && w->widget->window() == top) inside.push_back(w);
  return inside;
}

bool Dispatch(HWND w, TMessage& message) {
  TWindowSystem& system = WindowSystem();
  const bool outer = w->defaultReached;
  w->defaultReached = false;
  const HWND outerWindow = std::exchange(system.dispatching, w);
  try {
    w->proc(message);
  } catch (...) {
    if (system.exceptionHandler) {
      system.exceptionHandler(std::current_exception());
    } else {
      std::fprintf(stderr, "Unhandled exception in a window procedure\n");
    }
  }
  system.dispatching = outerWindow;
  if (!Alive(w)) return false;
  const bool reached = w->defaultReached;
  w->defaultReached = outer;
  return reached;
}

double RatioOf(const QWidget* widget) { return widget ? widget->devicePixelRatioF() : Native::ScreenPixelRatio(); }

int ToDevice(double logical, double ratio) { return static_cast<int>(std::floor(logical * ratio + 0.5)); }

double FractionalScale(HWND w) {
  if (!Alive(w)) return 0;
  if (w->fractional && w->fractional->Scale() > 0) return w->fractional->Scale();
  return w->processorSurface ? w->processorSurface->Scale() : 0;
}

void ClientSize(HWND w, int* width, int* height) {
  const QWidget* widget = Alive(w) ? w->widget : nullptr;
  if (widget && w->fractional && w->fractional->Scale() > 0) {
    // As large as the fractional surface's buffer.
    *width = w->fractional->ToDevice(widget->width());
    *height = w->fractional->ToDevice(widget->height());
    return;
  }
  if (widget && w->processorSurface && w->processorSurface->Scale() > 0) {
    // As large as the buffers of the processor's frames.
    *width = w->processorSurface->ToDevice(widget->width());
    *height = w->processorSurface->ToDevice(widget->height());
    return;
  }
  const double r = RatioOf(widget);
  *width = widget ? ToDevice(widget->width(), r) : 0;
  *height = widget ? ToDevice(widget->height(), r) : 0;
}

}  // namespace WindowTable

namespace Native {

using namespace WindowTable;

HWND MakePlainWindow(HWND parent, TWindowProc proc) {
  EnsureApplication();
  HWND w = Register(std::move(proc));
  Track(w, NewPlainWidget(w, parent ? parent->widget : nullptr), &TNativeWindow::widget);
  return w;
}

HWND AdoptWidget(QWidget* widget, HWND parent, TWindowProc proc) {
  EnsureApplication();
  HWND w = Register(std::move(proc));
  w->adopted = true;
  Track(w, widget, &TNativeWindow::widget);
  if (parent) widget->setParent(parent->widget);
  QObject* bridge = NewWidgetBridge(w);
  bridge->setParent(widget);
  widget->installEventFilter(bridge);
  widget->setMouseTracking(true);
  return w;
}

void UnmakeWindow(HWND w) {
  if (!Alive(w)) return;
  TWindowSystem& system = WindowSystem();
  // Qt deletes the child widgets with this one; their windows go too, innermost first.
  std::vector<HWND> inside;
  for (HWND other : system.windows)
    if (other != w && other->widget && w->widget && w->widget->isAncestorOf(other->widget)) inside.push_back(other);
  const auto depth = [](const QWidget* widget) {
    int d = 0;
    for (; widget; widget = widget->parentWidget()) ++d;
    return d;
  };
  std::stable_sort(inside.begin(), inside.end(), [&](HWND a, HWND b) { return depth(a->widget) > depth(b->widget); });
  for (HWND child : inside) UnmakeWindow(child);
  system.windows.erase(w);
  ForgetInput(w);
  w->processorSurface.reset();
  w->fractional.reset();  // before Qt's surfaces
  delete w->container;    // takes the surface with it
  delete w->widget;
  delete w;
}

bool IsLiveWindow(HWND w) { return Alive(w); }

bool DispatchNow(HWND w, TMessage& message) { return Alive(w) && Dispatch(w, message); }

void NoteDefaultReached(HWND w) {
  // No handle: the window being made, whose message is the one in dispatch.
  if (!w) w = WindowSystem().dispatching;
  if (Alive(w)) w->defaultReached = true;
}

void SetDispatchExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  WindowSystem().exceptionHandler = std::move(handler);
}

QWidget* WidgetOf(HWND w) { return Alive(w) ? w->widget : nullptr; }

QWindow* GpuSurfaceOf(HWND w) {
  if (!Alive(w) || !w->widget) return nullptr;
  if (!w->surface) {
    w->surface = NewGpuSurface(w);
    QObject::connect(w->surface, &QObject::destroyed, [w] {
      if (Alive(w)) w->surface = nullptr;
    });
    Track(w, QWidget::createWindowContainer(w->surface, w->widget), &TNativeWindow::container);
    w->container->setGeometry(w->widget->rect());
    w->container->setMouseTracking(true);
    // The surface never takes the keyboard (WindowWidgets.cpp), and neither does its
    // container. A Wayland compositor may still hand the keyboard focus to the surface
    // on a click; the container would then take the focus from whichever widget had
    // it, so it is not told. The surface hands keys on to its top-level window.
    w->container->setFocusPolicy(Qt::NoFocus);
    QObject::disconnect(qApp, &QGuiApplication::focusWindowChanged, w->container, nullptr);
    // Newer Qt versions also give the container the focus whenever the surface becomes
    // the focus window, and keys would then go nowhere: the focus goes straight back to
    // the widget of the window that had it last.
    QObject::connect(qApp, &QApplication::focusChanged, w->container,
                     [w, last = QPointer<QWidget>(w->widget->window()->focusWidget())](QWidget*, QWidget* now) mutable {
                       if (!Alive(w) || !now) return;
                       if (now != w->container) {
                         if (now->window() == w->container->window()) last = now;
                         return;
                       }
                       QMetaObject::invokeMethod(
                           w->container,
                           [w, back = last] {
                             if (Alive(w) && back && QApplication::focusWidget() == w->container)
                               back->setFocus(Qt::OtherFocusReason);
                           },
                           Qt::QueuedConnection);
                     });
    w->container->show();
    w->fractional = TFractionalSurface::Create(w->surface, [w] {
      if (Alive(w)) SurfaceScaleChanged(w);
    });
    // From now on the window's client area is the surface's (GetSurfaceClientSize),
    // which at a fractional ratio can be a device pixel larger than the size its control
    // was laid out at, the size a target made before the surface (while the first
    // context was still being made) has: the window hears of it, once the making of the
    // target or frame that asked for the surface is over, and paints again, so that no
    // row or column of the surface is left undrawn.
    QMetaObject::invokeMethod(
        w->container,
        [w] {
          if (Alive(w)) SurfaceScaleChanged(w);
        },
        Qt::QueuedConnection);
  }
  return w->surface;
}

TFractionalSurface* FractionalSurfaceOf(const QWindow* surface) {
  for (HWND w : WindowSystem().windows)
    if (w->surface == surface && surface)
      return w->fractional && w->fractional->Scale() > 0 ? w->fractional.get() : nullptr;
  return nullptr;
}

QSurfaceFormat GpuSurfaceFormat() {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  // A pan frame is presented at once, not at the display's next refresh.
  format.setSwapInterval(0);
  return format;
}

bool ShowsFrames(const QWindow* surface) {
  if (surface->isExposed()) return true;
  if (!surface->isVisible() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  const QWindow* top = surface;
  while (top->parent()) top = top->parent();
  return top != surface && top->isExposed();
}

bool GetSurfaceClientSize(HWND w, int* width, int* height) {
  // The surface covers the window's widget exactly, in logical pixels (GpuSurfaceOf),
  // as does the surface of the frames drawn on the processor before it.
  if (!Alive(w) || !w->widget) return false;
  if (!w->surface && !(w->processorSurface && w->processorSurface->Scale() > 0)) return false;
  ClientSize(w, width, height);
  return true;
}

void ClientSizeOf(HWND w, int* width, int* height) { ClientSize(w, width, height); }

double PixelRatio(HWND w) {
  const double fractional = FractionalScale(w);
  return fractional > 0 ? fractional : RatioOf(Alive(w) ? w->widget : nullptr);
}

double ScreenPixelRatio() {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

QPainter* PainterOf(HWND w) { return Alive(w) ? w->painter : nullptr; }

LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  DispatchNow(w, message);
  return message.Result;
}

}  // namespace Native
