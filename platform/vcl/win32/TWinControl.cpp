#include "TWinControl.h"

#include <algorithm>

#include "NativeWindow.h"
#include "TReader.h"
#include "Windows.h"

namespace Vcl {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();  // their destructors unlink them
  DestroyHandle();
}

// Windows are sized in whole device pixels here: the window's client area is the control's.
int TWinControl::ClientWidth() const { return FWidth; }
int TWinControl::ClientHeight() const { return FHeight; }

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
  // The handle goes first: messages the window sends while it is destroyed find none.
  HWND window = FHandle;
  FHandle = nullptr;
  Native::DestroyWindow(window);
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool visible = IsWindowVisible(FHandle);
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
      // A common control paints itself in its default processing.
      if (!Native::IsPlainWindow(FHandle)) break;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(FHandle, &paint);
      Native::SetPaintDC(FHandle, dc);
      if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top)
        PaintWindow(paint.rcPaint);
      Native::SetPaintDC(FHandle, nullptr);
      EndPaint(FHandle, &paint);
      return;  // painted: the default processing has nothing left to do
    }
    case WM_ERASEBKGND: {
      if (!Native::IsPlainWindow(FHandle)) break;
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      RECT client{};
      GetClientRect(FHandle, &client);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      Message.Result = 1;
      return;
    }
    default:
      break;
  }
  TControl::WndProc(Message);
}

void TWinControl::PaintWindow(const RECT&) {}

void TWinControl::DefaultHandler(TMessage& Message) { Native::DefaultProcessing(FHandle, Message); }

void TWinControl::ChangeScale(int M, int D) {
  TControl::ChangeScale(M, D);
  for (TControl* child : FControls) child->ChangeScale(M, D);
}

void TWinControl::PropertiesChanged() {
  if (!FHandle) return;
  UpdateWindowLook();
  if (FParent) Native::SetVisible(FHandle, FVisible);
}

QWidget* TWinControl::Widget() const { return nullptr; }

void TWinControl::UpdateWindowLook() {
  if (!FHandle) return;
  const auto has = [this](TFontStyle style) {
    return std::find(FFont.Style.begin(), FFont.Style.end(), style) != FFont.Style.end();
  };
  Native::SetFont(FHandle, FFont.Height, FFont.Name, has(fsBold), has(fsItalic), has(fsUnderline), has(fsStrikeOut));
  if (!FParent) Native::SetText(FHandle, FCaption);
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "TabOrder") {
    TabOrder = reader.AsInteger(value);
  } else {
    TControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
