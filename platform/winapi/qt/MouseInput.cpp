// Mouse input on the window system: mouse messages from Qt's mouse events, the mouse
// capture, move merging and double clicks.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <cmath>
#include <utility>

#include "WindowEvents.h"

using namespace WindowTable;

namespace {

// Hands the pending move, if any, to its window now.
void FlushMove() {
  if (!WindowSystem().move.window) return;
  const HWND w = std::exchange(WindowSystem().move.window, nullptr);
  TMessage message = WindowSystem().move.message;
  if (Alive(w)) Dispatch(w, message);
}

// Makes `message` the pending move; it goes to the window once the events queued now
// have been read, unless a button message comes first and takes it along.
void QueueMove(HWND w, const TMessage& message) {
  if (WindowSystem().move.window && WindowSystem().move.window != w) FlushMove();
  WindowSystem().move.window = w;
  WindowSystem().move.message = message;
  if (WindowSystem().move.posted) return;
  WindowSystem().move.posted = true;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        WindowSystem().move.posted = false;
        FlushMove();
      },
      Qt::QueuedConnection);
}

// Whether two windows are in the same top-level window.
bool SameTopLevel(HWND a, HWND b) {
  return Alive(a) && Alive(b) && a->widget && b->widget && a->widget->window() == b->widget->window();
}

// The window that hears the mouse: the one holding the capture, wherever the pointer
// is, as on the window system; else `w`, the one Qt gave the event to. `at` (logical
// pixels of w's client area) becomes a position in the holder's. Qt keeps a button's
// input with the window it went down in on X11; on Wayland the compositor decides,
// and KWin hands the pointer from one surface of a window to the next under a held
// button (from the picture's GPU surface to the window's own beside it).
HWND CaptureHolderFor(HWND w, QPointF* at) {
  const HWND holder = WindowSystem().capture;
  if (!holder || holder == w || !Alive(holder) || !holder->widget || !Alive(w) || !w->widget) return w;
  const QWidget* from = w->widget;
  const QWidget* to = holder->widget;
  *at = SameTopLevel(w, holder) ? to->mapFrom(to->window(), from->mapTo(from->window(), *at))
                                : to->mapFromGlobal(from->mapToGlobal(*at));
  return holder;
}

// The pointer left `w`, which holds the capture. Under a held button the window system
// never takes the pointer from the window holding it, and Qt keeps it there on X11; on
// Wayland the pointer leaves one surface for another of the same window under KWin
// (see CaptureHolderFor), and sway 1.7 takes it from every window when an output's
// scale changes and never sends the held button's release. So once the events that
// came with this one have been read: if the pointer has come into no window of the
// same top-level window, the compositor has it, and the capture ends there, the
// window that held it hearing that it lost it (and so letting go of the button), as
// when another window takes the capture.
void PointerLeftCaptureHolder(HWND w) {
  WindowSystem().leftCapture = w;
  QMetaObject::invokeMethod(
      qApp,
      [w] {
        if (std::exchange(WindowSystem().leftCapture, nullptr) != w || WindowSystem().capture != w) return;
        FlushMove();
        ReleaseCapture();
      },
      Qt::QueuedConnection);
}

WPARAM KeyFlags(const QMouseEvent* e) {
  WPARAM flags = 0;
  if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (e->buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

UINT ButtonMessage(Qt::MouseButton button, int kind /* 0 down, 1 up, 2 double */) {
  switch (button) {
    case Qt::LeftButton:
      return WM_LBUTTONDOWN + kind;
    case Qt::RightButton:
      return WM_RBUTTONDOWN + kind;
    case Qt::MiddleButton:
      return WM_MBUTTONDOWN + kind;
    default:
      return 0;
  }
}

// Tells the window that held the capture that it has lost it, as the window system does.
HWND ChangeCapture(HWND to) {
  const HWND from = std::exchange(WindowSystem().capture, to);
  if (from && from != to && Alive(from)) {
    TMessage message{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(to), 0};
    Dispatch(from, message);
  }
  return from;
}

// Where a mouse event given to `widget` is, in its logical pixels, as exactly as the
// native window's event had it. Qt rounds the position it hands a widget to whole
// logical pixels (at scale 2 an odd device pixel becomes the next even one), while a
// window's own events, the GPU surface's among them, keep the fraction; the position
// in the native window the widget's event came through keeps it too, and the widget's
// offset in that window is whole, so both input paths give the same device pixels.
// An event Qt made up with no such position (one that disagrees by more than the
// rounding) keeps Qt's.
QPointF WidgetPosition(const QWidget* widget, const QMouseEvent* e) {
  const QPointF rounded = e->position();
  const QWidget* native = widget && widget->internalWinId() ? widget : widget ? widget->nativeParentWidget() : nullptr;
  if (!native) return rounded;
  const QPointF exact = e->scenePosition() - QPointF(widget->mapTo(native, QPoint(0, 0)));
  const bool agrees = std::abs(exact.x() - rounded.x()) <= 1 && std::abs(exact.y() - rounded.y()) <= 1;
  return agrees ? exact : rounded;
}

}  // namespace

namespace WindowTable {

bool TranslateMouse(HWND w, QMouseEvent* e, double ratio, bool coalesce, bool fromWidget) {
  QPointF at = fromWidget ? WidgetPosition(w->widget, e) : e->position();
  const HWND target = CaptureHolderFor(w, &at);
  const bool redirected = target != w;
  if (redirected) {
    w = target;
    ratio = Native::PixelRatio(w);
    coalesce = !w->adopted;
  } else if (const double fractional = FractionalScale(w); fractional > 0) {
    ratio = fractional;  // a GPU surface at a fractional scale of its own: its device pixels
  }
  if (w == WindowSystem().leftCapture) WindowSystem().leftCapture = nullptr;  // the pointer is still the window's
  const QPoint pos(ToDevice(at.x(), ratio), ToDevice(at.y(), ratio));
  int width = 0, height = 0;
  ClientSize(w, &width, &height);
  const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < width && pos.y() < height;
  const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;

  UINT msg = 0;
  if (press) {
    const auto hints = QGuiApplication::styleHints();
    const TLastPress& last = WindowSystem().lastPress;
    const bool isDouble = last.window == w && last.button == static_cast<unsigned>(e->button()) &&
                          e->timestamp() - last.time <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                          (pos - QPoint(last.x, last.y)).manhattanLength() <= hints->mouseDoubleClickDistance() * ratio;
    msg = ButtonMessage(e->button(), isDouble ? 2 : 0);
    WindowSystem().lastPress =
        isDouble ? TLastPress{} : TLastPress{w, static_cast<unsigned>(e->button()), e->timestamp(), pos.x(), pos.y()};
  } else if (e->type() == QEvent::MouseButtonRelease) {
    msg = ButtonMessage(e->button(), 1);
  } else {
    msg = WM_MOUSEMOVE;
  }
  if (msg == 0) return true;
  // Qt keeps sending input to the window a button went down in, wherever the cursor
  // goes. The window system does that only for the window holding the capture.
  if (!press && !inside && WindowSystem().capture != w) return false;

  TMessage message{msg, KeyFlags(e), MAKELPARAM(pos.x(), pos.y()), 0};
  if (msg == WM_MOUSEMOVE && coalesce) {
    QueueMove(w, message);
    return false;
  }
  // Whatever the pointer did before this happened first.
  FlushMove();
  if (!Alive(w)) return false;
  const bool handOn = Dispatch(w, message);
  // Qt's own handling belongs to the window Qt gave the event to, not to the holder.
  return handOn && !redirected;
}

void PointerLeft(HWND window) {
  if (WindowSystem().capture == window) PointerLeftCaptureHolder(window);
}

void PointerEntered(HWND window) {
  if (SameTopLevel(window, WindowSystem().leftCapture)) WindowSystem().leftCapture = nullptr;
}

void ForgetInput(HWND window) {
  TWindowSystem& system = WindowSystem();
  if (system.move.window == window) system.move.window = nullptr;
  if (system.capture == window) system.capture = nullptr;
  if (system.leftCapture == window) system.leftCapture = nullptr;
  if (system.lastPress.window == window) system.lastPress = TLastPress{};
}

}  // namespace WindowTable

HWND SetCapture(HWND w) { return ChangeCapture(w); }

BOOL ReleaseCapture() {
  ChangeCapture(nullptr);
  return TRUE;
}

HWND GetCapture() { return WindowSystem().capture; }
