// Windowed controls on Qt: the paint session with its QPainter, the background, and
// the palette and font of the window's widget.
#include "TWinControl.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "NativeWindow.h"
#include "QtLook.h"
#include "QtWindows.h"
#include "Windows.h"

namespace Vcl {

HWND TWinControl::CreateWindowHandle(HWND parentWindow) {
  return Native::CreatePlainWindow(parentWindow, [this](TMessage& m) { WndProc(m); });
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

// Qt moves the focus along its own chain and gives it back on activation itself, and
// lays its widgets out again when the desktop's style changes.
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
