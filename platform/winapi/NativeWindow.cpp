// Native windows on Qt widgets, and the translation of Qt's events into window messages.
#include "NativeWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "Windows.h"

struct TNativeWindow {
  QPointer<QWidget> widget;
  Native::TWindowProc proc;
  QPointer<QWindow> surface;     // the GPU surface, once asked for
  QPointer<QWidget> container;   // the widget that holds the surface
  QRect invalid;                 // update region's bounds, client device pixels
  bool erase = false;            // the background is to be erased before painting
  QPainter* painter = nullptr;   // open only while Qt paints a plain window
  bool defaultReached = false;   // the message in dispatch reached the default processing
};

namespace {

std::unordered_set<HWND> g_windows;
HWND g_capture = nullptr;
std::function<void(std::exception_ptr)> g_exceptionHandler;

// The last button press, to turn a second quick press into a double click the way
// the window system does.
struct LastPress {
  HWND window = nullptr;
  Qt::MouseButton button = Qt::NoButton;
  quint64 time = 0;
  QPoint pos;
} g_lastPress;

bool Alive(HWND w) { return g_windows.count(w) != 0; }

double RatioOf(const QWidget* widget) {
  return widget ? widget->devicePixelRatioF() : Native::ScreenPixelRatio();
}

int ToDevice(double logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

QSize ClientSize(HWND w) {
  const double r = RatioOf(w->widget);
  return w->widget ? QSize(ToDevice(w->widget->width(), r), ToDevice(w->widget->height(), r)) : QSize();
}

// Hands one message to the window's procedure. Returns whether the message reached the
// default processing. Exceptions go to the application's handler, never to Qt.
bool Dispatch(HWND w, TMessage& message) {
  const bool outer = w->defaultReached;
  w->defaultReached = false;
  try {
    w->proc(message);
  } catch (...) {
    if (g_exceptionHandler) {
      g_exceptionHandler(std::current_exception());
    } else {
      std::fprintf(stderr, "Unhandled exception in a window procedure\n");
    }
  }
  if (!Alive(w)) return false;
  const bool reached = w->defaultReached;
  w->defaultReached = outer;
  return reached;
}

bool DispatchPaint(HWND w) {
  TMessage message{WM_PAINT, 0, 0, 0};
  const bool reached = Dispatch(w, message);
  if (Alive(w)) {
    // Whatever the procedure left unpainted is validated, as the default processing would.
    w->invalid = QRect();
    w->erase = false;
  }
  return reached;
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
    case Qt::LeftButton: return WM_LBUTTONDOWN + kind;
    case Qt::RightButton: return WM_RBUTTONDOWN + kind;
    case Qt::MiddleButton: return WM_MBUTTONDOWN + kind;
    default: return 0;
  }
}

// Turns one Qt mouse event, at `pos` in the window's client area (logical pixels of
// the object that received it), into a message. Returns whether Qt should still
// handle the event itself.
bool TranslateMouse(HWND w, QMouseEvent* e, double ratio) {
  const QPoint pos(ToDevice(e->position().x(), ratio), ToDevice(e->position().y(), ratio));
  const QSize client = ClientSize(w);
  const bool inside = pos.x() >= 0 && pos.y() >= 0 && pos.x() < client.width() && pos.y() < client.height();

  UINT msg = 0;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto hints = QGuiApplication::styleHints();
      const bool isDouble = g_lastPress.window == w && g_lastPress.button == e->button() &&
                            e->timestamp() - g_lastPress.time <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
                            (pos - g_lastPress.pos).manhattanLength() <= hints->mouseDoubleClickDistance() * ratio;
      msg = ButtonMessage(e->button(), isDouble ? 2 : 0);
      g_lastPress = isDouble ? LastPress{} : LastPress{w, e->button(), e->timestamp(), pos};
      break;
    }
    case QEvent::MouseButtonRelease:
      msg = ButtonMessage(e->button(), 1);
      break;
    case QEvent::MouseMove:
      msg = WM_MOUSEMOVE;
      break;
    default:
      return true;
  }
  if (msg == 0) return true;
  // Qt keeps sending input to the window a button went down in, wherever the cursor
  // goes. The window system does that only for the window holding the capture.
  const bool press = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
  if (!press && !inside && g_capture != w) return false;

  TMessage message{msg, KeyFlags(e), MAKELPARAM(pos.x(), pos.y()), 0};
  return Dispatch(w, message);
}

bool TranslateResize(HWND w) {
  if (w->container && w->widget) w->container->setGeometry(w->widget->rect());
  const QSize client = ClientSize(w);
  TMessage message{WM_SIZE, 0, MAKELPARAM(client.width(), client.height()), 0};
  return Dispatch(w, message);
}

// The one place where Qt events become window messages; returns whether Qt should
// go on with its own handling of the event. `isWidget`: the receiver is a widget, not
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
      return TranslateMouse(w, static_cast<QMouseEvent*>(e), ratio);
    case QEvent::Resize:
      return TranslateResize(w);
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

// A window the stand-in paints: its paint events become WM_PAINT.
class TPlainWidget final : public QWidget {
 public:
  TPlainWidget(HWND w, QWidget* parent) : QWidget(parent), w_(w) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    w_->invalid |= QRect(ToDevice(area.left(), r), ToDevice(area.top(), r), ToDevice(area.width(), r),
                         ToDevice(area.height(), r));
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
    // A pan frame is presented at once, not at the display's next refresh.
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setSwapInterval(0);
    setFormat(surfaceFormat);
  }

 protected:
  bool event(QEvent* e) override {
    if (Alive(w_)) {
      if (e->type() == QEvent::Expose) {
        if (isExposed()) {
          w_->invalid = QRect(QPoint(0, 0), ClientSize(w_));
          w_->erase = true;
          DispatchPaint(w_);
        }
        return true;
      }
      if (e->type() == QEvent::UpdateRequest) {
        // Asked for by InvalidateRect; nothing to do if UpdateWindow painted it already.
        if (isExposed() && !w_->invalid.isEmpty()) DispatchPaint(w_);
        return true;
      }
      if (dynamic_cast<QMouseEvent*>(e)) {
        Translate(w_, e, devicePixelRatio(), false);
        return true;
      }
    }
    return QWindow::event(e);
  }

 private:
  HWND w_;
};

HWND Register(QWidget* widget, Native::TWindowProc proc) {
  auto* w = new TNativeWindow;
  w->widget = widget;
  w->proc = std::move(proc);
  g_windows.insert(w);
  return w;
}

}  // namespace

namespace Native {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pryn";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

HWND CreatePlainWindow(HWND parent, TWindowProc proc) {
  EnsureApplication();
  auto* w = Register(nullptr, std::move(proc));
  w->widget = new TPlainWidget(w, parent ? parent->widget.data() : nullptr);
  return w;
}

HWND AdoptWidget(QWidget* widget, HWND parent, TWindowProc proc) {
  EnsureApplication();
  auto* w = Register(widget, std::move(proc));
  if (parent) widget->setParent(parent->widget);
  auto* bridge = new TWidgetBridge(w);
  bridge->setParent(widget);
  widget->installEventFilter(bridge);
  widget->setMouseTracking(true);
  return w;
}

void DestroyWindow(HWND w) {
  if (!Alive(w)) return;
  g_windows.erase(w);
  if (g_capture == w) g_capture = nullptr;
  if (g_lastPress.window == w) g_lastPress = LastPress{};
  delete w->container.data();  // takes the surface with it
  delete w->widget.data();
  delete w;
}

QWidget* WidgetOf(HWND w) { return Alive(w) ? w->widget.data() : nullptr; }

QWindow* GpuSurfaceOf(HWND w) {
  if (!Alive(w) || !w->widget) return nullptr;
  if (!w->surface) {
    auto* surface = new TGpuSurface(w);
    w->surface = surface;
    w->container = QWidget::createWindowContainer(surface, w->widget);
    w->container->setGeometry(w->widget->rect());
    w->container->setMouseTracking(true);
    w->container->show();
  }
  return w->surface;
}

void SetBounds(HWND w, int left, int top, int width, int height) {
  if (!Alive(w) || !w->widget) return;
  const double r = RatioOf(w->widget);
  w->widget->setGeometry(static_cast<int>(std::lround(left / r)), static_cast<int>(std::lround(top / r)),
                         static_cast<int>(std::lround(width / r)), static_cast<int>(std::lround(height / r)));
}

void GetClientSize(HWND w, int* width, int* height) {
  const QSize size = Alive(w) ? ClientSize(w) : QSize();
  *width = size.width();
  *height = size.height();
}

void SetVisible(HWND w, bool visible) {
  if (Alive(w) && w->widget) w->widget->setVisible(visible);
}

void SetText(HWND w, const std::string& text) {
  if (Alive(w) && w->widget) w->widget->setWindowTitle(QString::fromStdString(text));
}

double PixelRatio(HWND w) { return RatioOf(Alive(w) ? w->widget.data() : nullptr); }

double ScreenPixelRatio() {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

void DefaultProcessing(HWND w) {
  if (Alive(w)) w->defaultReached = true;
}

QPainter* PainterOf(HWND w) { return Alive(w) ? w->painter : nullptr; }

LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  SendMessageReachesDefault(w, message);
  return message.Result;
}

bool SendMessageReachesDefault(HWND w, TMessage& message) { return Alive(w) && Dispatch(w, message); }

void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  g_exceptionHandler = std::move(handler);
}

}  // namespace Native

// The window system's calls on top of the native windows.

HDC BeginPaint(HWND w, PAINTSTRUCT* paint) {
  *paint = PAINTSTRUCT{};
  if (!Alive(w)) return nullptr;
  const QRect area = w->invalid;
  paint->rcPaint = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  paint->hdc = reinterpret_cast<HDC>(w);
  w->invalid = QRect();
  paint->fErase = w->erase ? TRUE : FALSE;
  if (w->erase) {
    // The background is erased first, by the window's own procedure, as the window system does.
    w->erase = false;
    paint->fErase = Native::SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  }
  return paint->hdc;
}

BOOL EndPaint(HWND w, const PAINTSTRUCT*) { return Alive(w) ? TRUE : FALSE; }

BOOL InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  if (!Alive(w) || !w->widget) return FALSE;
  const QRect client(QPoint(0, 0), ClientSize(w));
  const QRect area = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) & client
                          : client;
  w->invalid |= area;
  w->erase = w->erase || erase;
  if (w->surface) {
    w->surface->requestUpdate();
  } else {
    const double r = RatioOf(w->widget);
    w->widget->update(QRect(static_cast<int>(std::floor(area.left() / r)), static_cast<int>(std::floor(area.top() / r)),
                            static_cast<int>(std::ceil(area.width() / r)) + 1, static_cast<int>(std::ceil(area.height() / r)) + 1));
  }
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!Alive(w) || !w->widget || w->invalid.isEmpty()) return TRUE;
  if (!w->widget->isVisible()) {
    w->invalid = QRect();  // a hidden window has nothing to paint
    return TRUE;
  }
  if (w->surface) {
    DispatchPaint(w);
  } else {
    w->widget->repaint();
  }
  return TRUE;
}

BOOL GetClientRect(HWND w, RECT* rect) {
  const QSize size = Alive(w) ? ClientSize(w) : QSize();
  *rect = RECT{0, 0, size.width(), size.height()};
  return Alive(w) ? TRUE : FALSE;
}

HWND SetCapture(HWND w) { return std::exchange(g_capture, w); }

BOOL ReleaseCapture() {
  g_capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return g_capture; }
