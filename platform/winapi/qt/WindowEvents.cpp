// The one place where Qt's events become window messages, and the mouse capture.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <utility>

#include "OutputScales.h"
#include "WindowTable.h"

using namespace WindowTable;

namespace {

HWND g_capture = nullptr;

// The window holding the capture that the pointer has just left, until it is known
// whether the pointer went into another window of the same top-level window.
HWND g_leftCapture = nullptr;

// The last button press, to turn a second quick press into a double click the way
// the window system does.
struct LastPress {
  HWND window = nullptr;
  Qt::MouseButton button = Qt::NoButton;
  quint64 time = 0;
  QPoint pos;
} g_lastPress;

// The one mouse move not yet handed to its window. The window system never queues
// more than one: a move message is made from the latest position when the queue is
// read. So a frame that takes longer than the pointer's moves leaves no backlog
// behind it; the next move goes from where the pointer is by then.
struct PendingMove {
  HWND window = nullptr;
  TMessage message{};
  bool posted = false;  // a call to hand it over waits in the event queue
} g_move;

// Hands the pending move, if any, to its window now.
void FlushMove() {
  if (!g_move.window) return;
  const HWND w = std::exchange(g_move.window, nullptr);
  TMessage message = g_move.message;
  if (Alive(w)) Dispatch(w, message);
}

// Makes `message` the pending move; it goes to the window once the events queued now
// have been read, unless a button message comes first and takes it along.
void QueueMove(HWND w, const TMessage& message) {
  if (g_move.window && g_move.window != w) FlushMove();
  g_move.window = w;
  g_move.message = message;
  if (g_move.posted) return;
  g_move.posted = true;
  QMetaObject::invokeMethod(
      qApp,
      [] {
        g_move.posted = false;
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
  if (!g_capture || g_capture == w || !Alive(g_capture) || !g_capture->widget || !Alive(w) || !w->widget) return w;
  const QWidget* from = w->widget;
  const QWidget* to = g_capture->widget;
  *at = SameTopLevel(w, g_capture) ? to->mapFrom(to->window(), from->mapTo(from->window(), *at))
                                   : to->mapFromGlobal(from->mapToGlobal(*at));
  return g_capture;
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
  g_leftCapture = w;
  QMetaObject::invokeMethod(
      qApp,
      [w] {
        if (std::exchange(g_leftCapture, nullptr) != w || g_capture != w) return;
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

// Turns one Qt mouse event (its position in logical pixels of the client area) into a
// message. Returns whether Qt should still handle the event itself. With `coalesce`,
// moves wait as the pending move (see PendingMove) and Qt never handles them.
bool TranslateMouse(HWND w, QMouseEvent* e, double ratio, bool coalesce) {
  QPointF at = e->position();
  const HWND target = CaptureHolderFor(w, &at);
  const bool redirected = target != w;
  if (redirected) {
    w = target;
    ratio = Native::PixelRatio(w);
    coalesce = !w->adopted;
  } else if (const double fractional = FractionalScale(w); fractional > 0) {
    ratio = fractional;  // a GPU surface at a fractional scale of its own: its device pixels
  }
  if (w == g_leftCapture) g_leftCapture = nullptr;  // the pointer is still the window's
  const QPoint pos(ToDevice(at.x(), ratio), ToDevice(at.y(), ratio));
  int width = 0, height = 0;
  ClientSize(w, &width, &height);
  const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < width && pos.y() < height;
  const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;

  UINT msg = 0;
  if (press) {
    const auto hints = QGuiApplication::styleHints();
    const bool isDouble =
        g_lastPress.window == w && g_lastPress.button == e->button() &&
        e->timestamp() - g_lastPress.time <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
        (pos - g_lastPress.pos).manhattanLength() <= hints->mouseDoubleClickDistance() * ratio;
    msg = ButtonMessage(e->button(), isDouble ? 2 : 0);
    g_lastPress = isDouble ? LastPress{} : LastPress{w, e->button(), e->timestamp(), pos};
  } else if (e->type() == QEvent::MouseButtonRelease) {
    msg = ButtonMessage(e->button(), 1);
  } else {
    msg = WM_MOUSEMOVE;
  }
  if (msg == 0) return true;
  // Qt keeps sending input to the window a button went down in, wherever the cursor
  // goes. The window system does that only for the window holding the capture.
  if (!press && !inside && g_capture != w) return false;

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

bool TranslateResize(HWND w) {
  if (w->container && w->widget) w->container->setGeometry(w->widget->rect());
  int width = 0, height = 0;
  ClientSize(w, &width, &height);
  TMessage message{WM_SIZE, 0, MAKELPARAM(width, height), 0};
  return Dispatch(w, message);
}

// The top-level window moved to a screen of another scale, or its screen's scale
// changed: the window keeps its size in logical pixels, so its client area is another
// size in device pixels. Its procedure hears of the new density (WM_DPICHANGED, with no
// rectangle: the window stays as Qt placed it), and each window inside it that the
// stand-in draws is told its new size, which Qt, whose logical size for it is the same,
// does not do: a window the device draws, and one still drawn on the processor whose
// GPU surface is yet to be made (its render target then has the new size, and so has
// the surface made for it later).
// `always`: also when the ratio is the one it last heard of (a move to another screen
// of the same scale; the form's rescaling then changes nothing).
void TranslateDensityChange(HWND w, bool always) {
  const double ratio = w->widget->devicePixelRatioF();
  if (ratio == w->heardRatio && !always) return;  // told already
  w->heardRatio = ratio;
  const int ppi = static_cast<int>(std::lround(96 * ratio));
  TMessage message{WM_DPICHANGED, static_cast<WPARAM>(MAKELPARAM(ppi, ppi)), 0, 0};
  Dispatch(w, message);
  if (!Alive(w) || !w->widget) return;
  const QWidget* top = w->widget;
  for (HWND drawn : WindowsInside(top)) {
    if (Alive(drawn) && drawn->widget && !drawn->adopted) TranslateResize(drawn);
  }
}

void RenewNativeWindow(QWidget* top);

// The window's screen changed its scale (or geometry, or density) while the window
// stays on it, or a screen was plugged in. Qt 6.4 gives a widget the screen's new pixel ratio at once, but sends
// the window no event of its own for it (no ScreenChangeInternal: the screen is the
// same), and its Wayland back end keeps the native window at the scale it was made
// with, so that the compositor magnifies or shrinks what it draws. So on each of the
// screens' signals the top-level windows are checked: a native window at a
// scale other than its screen's is made anew (RenewNativeWindow), and a window whose
// ratio is not the one its procedure last heard of hears of the new one, as after a
// move to another screen.
void FollowDensity(HWND w) {
  if (!Alive(w) || !w->widget || !w->widget->isWindow() || !w->widget->windowHandle()) return;
  QWidget* top = w->widget;
  const QScreen* screen = top->screen();
  if (screen && top->isVisible() && top->windowHandle()->handle() &&
      top->windowHandle()->devicePixelRatio() != screen->devicePixelRatio())
    RenewNativeWindow(top);
  if (w->heardRatio != 0) TranslateDensityChange(w, false);
}

// Turns one Qt event into a message where there is one; returns whether Qt should go
// on with its own handling of the event. `isWidget`: the receiver is a widget, not
// the GPU surface.
bool Translate(HWND w, QEvent* e, double ratio, bool isWidget) {
  switch (e->type()) {
    case QEvent::MouseButtonDblClick:
      // Widgets get this in place of the second press; windows get it after that press.
      if (!isWidget) return false;
      [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      // Moves over windows the stand-in draws are coalesced; a Qt control's moves are
      // handed over at once, as its own handling of each depends on the answer.
      return TranslateMouse(w, static_cast<QMouseEvent*>(e), ratio, !isWidget || !w->adopted);
    case QEvent::Resize:
      return TranslateResize(w);
    case QEvent::ScreenChangeInternal:
      // Qt tells the top-level widget and each widget inside it; the form hears it once.
      if (isWidget && w->widget && w->widget->isWindow()) TranslateDensityChange(w, true);
      return true;
    case QEvent::Leave:
      if (g_capture == w) PointerLeftCaptureHolder(w);
      return true;
    case QEvent::Enter:
      if (SameTopLevel(w, g_leftCapture)) g_leftCapture = nullptr;
      return true;
    case QEvent::Show:
      // The ratio the form was laid out for, unless a change of screen told it another.
      if (isWidget && w->widget && w->widget->isWindow() && w->heardRatio == 0)
        w->heardRatio = w->widget->devicePixelRatioF();
      return true;
    case QEvent::Close: {
      TMessage message{WM_CLOSE, 0, 0, 0};
      const bool reached = Dispatch(w, message);
      if (!reached) e->ignore();
      return reached;
    }
    default:
      return true;
  }
}

bool IsKeyboardEvent(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
         type == QEvent::InputMethod || type == QEvent::InputMethodQuery;
}

// A window the stand-in paints: its paint events become WM_PAINT.
class TPlainWidget final : public QWidget {
 public:
  TPlainWidget(HWND w, QWidget* parent) : QWidget(parent), w_(w) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Makes the native window and those inside it anew, at its screen's present scale,
  // and shows it again. Only the native windows are made anew: the widgets and the
  // window objects stay (a widget's own destroy() would delete the window object the
  // GPU surface's container holds on to). The window goes off the screen and comes
  // back, and the compositor may place it anew.
  // A window inside that holds the mouse capture loses it first: the compositor's grab
  // of the pointer goes with the native window, and the held button's input with it.
  void Renew() {
    if (g_capture && Alive(g_capture) && g_capture->widget &&
        (g_capture->widget == this || isAncestorOf(g_capture->widget))) {
      FlushMove();
      ReleaseCapture();
    }
    hide();
    windowHandle()->destroy();
    show();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      Paint(static_cast<QPaintEvent*>(e));
      return true;
    }
    if (!Alive(w_)) return QWidget::event(e);
    const bool handOn = Translate(w_, e, devicePixelRatioF(), true);
    // A plain window takes every mouse event it is given: Qt's default would ignore
    // it and pass it to the parent, which would then also take the button's grab.
    if (dynamic_cast<QMouseEvent*>(e)) return true;
    return handOn ? QWidget::event(e) : true;
  }

 private:
  void Paint(QPaintEvent* e) {
    // Once the window has a GPU surface, the surface is what shows; it paints on expose.
    if (!Alive(w_) || w_->surface) return;
    const double r = devicePixelRatioF();
    const QRect area = e->rect();
    w_->erase = true;
    w_->invalid =
        Union(w_->invalid, RECT{ToDevice(area.left(), r), ToDevice(area.top(), r),
                                ToDevice(area.left() + area.width(), r), ToDevice(area.top() + area.height(), r)});
    QPainter painter(this);
    painter.scale(1.0 / r, 1.0 / r);  // the window procedure paints in device pixels
    w_->painter = &painter;
    DispatchPaint(w_);
    if (Alive(w_)) w_->painter = nullptr;
  }

  HWND w_;
};

// Routes a Qt control widget's events to its window's procedure.
class TWidgetBridge final : public QObject {
 public:
  explicit TWidgetBridge(HWND w) : w_(w) {}

 protected:
  bool eventFilter(QObject* object, QEvent* e) override {
    if (!Alive(w_) || object != w_->widget) return false;
    return !Translate(w_, e, w_->widget->devicePixelRatioF(), true);
  }

 private:
  HWND w_;
};

// The OpenGL surface of a window: shows what the window's GPU drawing presents.
class TGpuSurface final : public QWindow {
 public:
  explicit TGpuSurface(HWND w) : w_(w) {
    setSurfaceType(QSurface::OpenGLSurface);
    // A click on the picture leaves the keyboard where it was, as a click on a panel
    // does on the window system. Qt's X11 back end activates a child window on every
    // button press unless it refuses focus, and the window container then takes the
    // focus from whichever widget had it.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    setFormat(Native::GpuSurfaceFormat());
  }

 protected:
  bool event(QEvent* e) override {
    if (Alive(w_)) {
      if (e->type() == QEvent::Show) WatchTopLevel();
      if (e->type() == QEvent::Expose) {
        if (isExposed()) PaintAll();
        return true;
      }
      if (e->type() == QEvent::UpdateRequest) {
        // Asked for by InvalidateRect; nothing to do if UpdateWindow painted it already.
        if (Native::ShowsFrames(this) && !IsEmpty(w_->invalid)) DispatchPaint(w_);
        return true;
      }
      if (dynamic_cast<QMouseEvent*>(e) || e->type() == QEvent::Leave || e->type() == QEvent::Enter) {
        Translate(w_, e, devicePixelRatio(), false);
        return true;
      }
    }
    // Keys go to the widget with the focus, through the top-level window, even when
    // the compositor has given the keyboard to this surface.
    if (IsKeyboardEvent(e->type())) {
      QWindow* top = this;
      while (top->parent()) top = top->parent();
      if (top != this) return QCoreApplication::sendEvent(top, e);
    }
    return QWindow::event(e);
  }

  // A Wayland subsurface gets no expose of its own (see Native::ShowsFrames), so it is
  // painted whenever its top-level window is exposed; the first of these paints is
  // what makes the compositor show it at all.
  bool eventFilter(QObject* object, QEvent* e) override {
    if (object == topLevel_ && e->type() == QEvent::Expose && Alive(w_) && !isExposed() && Native::ShowsFrames(this))
      PaintAll();
    return false;
  }

 private:
  void WatchTopLevel() {
    QWindow* top = this;
    while (top->parent()) top = top->parent();
    if (top == topLevel_ || top == this) return;
    if (topLevel_) topLevel_->removeEventFilter(this);
    topLevel_ = top;
    topLevel_->installEventFilter(this);
  }

  void PaintAll() {
    int width = 0, height = 0;
    ClientSize(w_, &width, &height);
    w_->invalid = RECT{0, 0, width, height};
    w_->erase = true;
    DispatchPaint(w_);
  }

  HWND w_;
  QPointer<QWindow> topLevel_;
};

void RenewNativeWindow(QWidget* top) {
  if (auto* plain = dynamic_cast<TPlainWidget*>(top)) plain->Renew();
}

// Watches every screen's signals that come with a change of its scale, and screens
// plugged in.
void WatchScreens() {
  static bool watching = false;
  if (std::exchange(watching, true)) return;
  const auto follow = [] {
    // After Qt's handling of the change, which may still be under way.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          for (HWND w : TopLevelWindows()) FollowDensity(w);
        },
        Qt::QueuedConnection);
  };
  const auto watch = [follow](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, qApp, follow);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, qApp, follow);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, follow);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, watch);
  // A screen plugged in may take a window at once: the compositor moves it back to the
  // output it was on before that was unplugged (KWin does). Qt 6.4's Wayland back end
  // then gives the native window the new output's scale but, as the output's screen is
  // not made yet, leaves the window on its old screen and tells it nothing; the check
  // above finds the two apart and makes the native window anew.
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, follow);
  // A scale change that comes alone, which Qt 6.4 keeps to itself: where the compositor
  // keeps the output's size (mutter's default layout), none of the signals above fires.
  Native::WatchOutputScales(follow);
}

}  // namespace

namespace WindowTable {

QWidget* NewPlainWidget(HWND window, QWidget* parent) {
  WatchScreens();
  return new TPlainWidget(window, parent);
}
QObject* NewWidgetBridge(HWND window) { return new TWidgetBridge(window); }
QWindow* NewGpuSurface(HWND window) { return new TGpuSurface(window); }

void SurfaceScaleChanged(HWND window) {
  TranslateResize(window);
  if (Alive(window)) InvalidateRect(window, nullptr, FALSE);
}

void ForgetInput(HWND window) {
  if (g_move.window == window) g_move.window = nullptr;
  if (g_capture == window) g_capture = nullptr;
  if (g_leftCapture == window) g_leftCapture = nullptr;
  if (g_lastPress.window == window) g_lastPress = LastPress{};
}

}  // namespace WindowTable

namespace {

// Tells the window that held the capture that it has lost it, as the window system does.
HWND ChangeCapture(HWND to) {
  const HWND from = std::exchange(g_capture, to);
  if (from && from != to && Alive(from)) {
    TMessage message{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(to), 0};
    Dispatch(from, message);
  }
  return from;
}

}  // namespace

HWND SetCapture(HWND w) { return ChangeCapture(w); }

BOOL ReleaseCapture() {
  ChangeCapture(nullptr);
  return TRUE;
}

HWND GetCapture() { return g_capture; }
