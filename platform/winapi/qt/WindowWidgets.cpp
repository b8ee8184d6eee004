// The Qt objects that carry a window's events into its procedure: the widget of a
// plain window, the bridge of an adopted Qt control, and the GPU surface.
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "WindowEvents.h"

using namespace WindowTable;

namespace {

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
    PrepareProcessorPaint(w_);
    if (!Alive(w_)) return;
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
        const auto* mouse = dynamic_cast<QMouseEvent*>(e);
        if (mouse && e->type() == QEvent::MouseButtonPress) pressed_ |= mouse->button();
        if (mouse && e->type() == QEvent::MouseButtonRelease) pressed_ &= ~mouse->button();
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
  // A button that went down here may come up over the top-level window's own surface:
  // on Wayland, KWin hands the pointer from this surface to that one under the held
  // button, and its release there, outside every widget, is one Qt's widgets give to
  // none of them. It comes up here instead, at its place in this surface, while this
  // window still holds the capture (else the window the button went down in hears it).
  bool eventFilter(QObject* object, QEvent* e) override {
    if (object == topLevel_ && e->type() == QEvent::Expose && Alive(w_) && !isExposed() && Native::ShowsFrames(this))
      PaintAll();
    if (object == topLevel_ && e->type() == QEvent::MouseButtonRelease && Alive(w_)) {
      const auto* release = static_cast<QMouseEvent*>(e);
      if ((pressed_ & release->button()) && WindowSystem().capture == w_) {
        pressed_ &= ~release->button();
        const QPointF at = release->position() - OffsetIn(topLevel_);
        QMouseEvent here(QEvent::MouseButtonRelease, at, at, release->globalPosition(), release->button(),
                         release->buttons(), release->modifiers(), release->pointingDevice());
        here.setTimestamp(release->timestamp());
        Translate(w_, &here, devicePixelRatio(), false);
      }
    }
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

  // Where this surface's top-left is in `top`, one of the windows it lies in.
  QPointF OffsetIn(const QWindow* top) const {
    QPointF offset;
    for (const QWindow* window = this; window && window != top; window = window->parent()) offset += window->position();
    return offset;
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
  Qt::MouseButtons pressed_;  // the buttons that went down here and have not come up here
};

}  // namespace

namespace WindowTable {

QWidget* NewPlainWidget(HWND window, QWidget* parent) {
  WatchScreens();
  return new TPlainWidget(window, parent);
}
QObject* NewWidgetBridge(HWND window) { return new TWidgetBridge(window); }
QWindow* NewGpuSurface(HWND window) { return new TGpuSurface(window); }

}  // namespace WindowTable
