// Windowed controls on Qt: the paint session with its QPainter, the background, the
// palette and font of the window's widget, and the form's tab order as Qt's focus chain.
#include "TWinControl.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "NativeWindow.h"
#include "QtAccessibility.h"
#include "QtLook.h"
#include "QtWindows.h"
#include "Windows.h"

namespace Vcl {

namespace {

// The widget that takes the keyboard focus for a control: the window's own, or, where
// that takes none (a notebook), the one child of it that does (its row of tabs).
QWidget* KeyboardWidgetOf(const TWinControl& control) {
  QWidget* widget = control.HandleAllocated() ? Native::WidgetOf(const_cast<TWinControl&>(control).Handle()) : nullptr;
  if (!widget || (widget->focusPolicy() & Qt::TabFocus) != 0) return widget;
  for (QObject* child : widget->children()) {
    auto* inner = qobject_cast<QWidget*>(child);
    if (inner && !inner->isWindow() && (inner->focusPolicy() & Qt::TabFocus) != 0) return inner;
  }
  return nullptr;
}

}  // namespace

HWND TWinControl::CreateWindowHandle(HWND parentWindow) {
  InstallAccessibleFactory();
  return Native::CreatePlainWindow(parentWindow, [this](TMessage& m) { WndProc(m); });
}

// Qt's focus chain goes through the tab stops in the form's order (a hidden page's
// widgets are skipped by Qt itself), and the window's first focus is the form's.
void TWinControl::ApplyTabOrder(const std::vector<TWinControl*>& order) {
  QWidget* previous = nullptr;
  for (const TWinControl* control : order) {
    QWidget* widget = KeyboardWidgetOf(*control);
    if (!widget) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  QWidget* top = Native::WidgetOf(FHandle);
  if (!top || top->focusWidget()) return;
  // Given while the window is hidden or inactive, the focus waits for its activation.
  if (TWinControl* first = FirstFocusControl()) {
    if (QWidget* widget = KeyboardWidgetOf(*first)) widget->setFocus(Qt::OtherFocusReason);
  }
}

bool TWinControl::WMPaint(TMessage&) {
  PAINTSTRUCT paint;
  BeginPaint(FHandle, &paint);
  if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) PaintWindow(paint.rcPaint);
  EndPaint(FHandle, &paint);
  return false;  // Qt's own painting of the widget follows
}

bool TWinControl::WMEraseBkgnd(TMessage& Message) {
  if (QPainter* painter = Native::PainterOf(FHandle)) {
    painter->fillRect(0, 0, ClientWidth(), ClientHeight(), QColorOf(FColor));
  }
  Message.Result = 1;
  return false;
}

// Qt moves the focus along its chain (which ApplyTabOrder makes the form's) and gives
// it back on activation itself, and lays its widgets out again when the desktop's
// style changes.
bool TWinControl::WMSystemMessage(TMessage&) { return false; }

// The panel's GPU surface is as large as Qt's rounding of the logical size made it,
// which at fractional scales can be a device pixel off the control's own size.
int TWinControl::ClientWidth() const {
  int width = FWidth, height = FHeight;
  Native::GetSurfaceClientSize(FHandle, &width, &height);
  return width;
}

int TWinControl::ClientHeight() const {
  int width = FWidth, height = FHeight;
  Native::GetSurfaceClientSize(FHandle, &width, &height);
  return height;
}

void TWinControl::ApplyColorAndFont() {
  QWidget* widget = Native::WidgetOf(FHandle);
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColorOf(FColor));
  palette.setColor(QPalette::WindowText, QColorOf(FFont.Color));
  widget->setPalette(palette);
  widget->setFont(QFontOf(FFont, Native::PixelRatio(FHandle)));
}

}  // namespace Vcl
