#include "TWinControl.h"

#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "NativeWindow.h"
#include "QtLook.h"
#include "TReader.h"
#include "Windows.h"

namespace Vcl {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();  // their destructors unlink them
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (!FHandle) {
    if (FParent) FParent->Handle();
    CreateHandle();
  }
  return FHandle;
}

void TWinControl::HandleNeeded() {
  Handle();
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->HandleNeeded();
  }
}

void TWinControl::CreateHandle() {
  CreateWnd();
  Realign();
}

void TWinControl::CreateWnd() {
  // The parent's window, made first, has settled its own font already.
  if (FParentFont && FParent) FFont = FParent->Font();
  FHandle = CreateWindowHandle(FParent ? FParent->Handle() : nullptr);
  PushBounds();
  UpdateWindowLook();
  if (FParent) Native::SetVisible(FHandle, FVisible);
}

HWND TWinControl::CreateWindowHandle(HWND parentWindow) {
  return Native::CreatePlainWindow(parentWindow, [this](TMessage& m) { WndProc(m); });
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->DestroyHandle();
  }
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  Native::DestroyWindow(FHandle);
  FHandle = nullptr;
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool visible = Native::WidgetOf(FHandle) && Native::WidgetOf(FHandle)->isVisible();
  DestroyHandle();
  HandleNeeded();
  if (visible) Native::SetVisible(FHandle, true);
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      if (!FParent && FHandle) {
        // A top-level window is sized by the user; take the size the window now has.
        Native::GetClientSize(FHandle, &FWidth, &FHeight);
      }
      Realign();
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(FHandle, &paint);
      if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top)
        PaintWindow(paint.rcPaint);
      EndPaint(FHandle, &paint);
      break;
    }
    case WM_ERASEBKGND:
      if (QPainter* painter = Native::PainterOf(FHandle)) {
        painter->fillRect(0, 0, ClientWidth(), ClientHeight(), QColorOf(FColor));
      }
      Message.Result = 1;
      break;
    default:
      break;
  }
  TControl::WndProc(Message);
}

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

void TWinControl::PaintWindow(const RECT&) {}

void TWinControl::DefaultHandler(TMessage&) {
  if (FHandle) Native::DefaultProcessing(FHandle);
}

void TWinControl::ChangeScale(int M, int D) {
  TControl::ChangeScale(M, D);
  for (TControl* child : FControls) child->ChangeScale(M, D);
}

void TWinControl::PropertiesChanged() {
  if (!FHandle) return;
  UpdateWindowLook();
  if (FParent) Native::SetVisible(FHandle, FVisible);
}

QWidget* TWinControl::Widget() const { return Native::WidgetOf(FHandle); }

void TWinControl::UpdateWindowLook() {
  QWidget* widget = Widget();
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColorOf(FColor));
  palette.setColor(QPalette::WindowText, QColorOf(FFont.Color));
  widget->setPalette(palette);
  widget->setFont(QFontOf(FFont, Native::PixelRatio(FHandle)));
  if (!FParent) Native::SetText(FHandle, FCaption);
  // What screen readers call the control: its caption, or else its name.
  widget->setAccessibleName(QString::fromStdString(FCaption.empty() ? Name : FCaption));
}

void TWinControl::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "TabOrder") {
    TabOrder = reader.AsInteger(value);
  } else {
    TControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
