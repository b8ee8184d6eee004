// Windowed controls on Windows: the paint session with its device context, the
// background brush, and the window's font and text. Common controls paint themselves.
#include "TWinControl.h"

#include <algorithm>

#include "NativeWindow.h"
#include "TTabPage.h"
#include "Windows.h"

namespace Vcl {

// Windows are sized in whole device pixels here: the window's client area is the control's.
int TWinControl::ClientWidth() const { return FWidth; }
int TWinControl::ClientHeight() const { return FHeight; }

bool TWinControl::WMPaint(TMessage&) {
  // A common control paints itself in its default processing.
  if (!Native::IsPlainWindow(FHandle)) return false;
  // A subclass that painted in its own WndProc has validated the window already: the
  // message is done, and a second, empty paint session would only cost time.
  if (!GetUpdateRect(FHandle, nullptr, FALSE)) return true;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(FHandle, &paint);
  Native::SetPaintDC(FHandle, dc);
  if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) PaintWindow(paint.rcPaint);
  Native::SetPaintDC(FHandle, nullptr);
  EndPaint(FHandle, &paint);
  return true;  // painted: the default processing has nothing left to do
}

bool TWinControl::WMEraseBkgnd(TMessage& Message) {
  if (!Native::IsPlainWindow(FHandle)) return false;
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  Message.Result = 1;
  // A page of the button-face colour on a tab control drawn with a visual style shows
  // the control's pane behind it (white on Windows 10 and 11), as a dialog's pages do.
  if (FColor == clBtnFace && dynamic_cast<TTabPage*>(this) && Native::DrawThemedTabPane(FHandle, dc)) return true;
  RECT client{};
  GetClientRect(FHandle, &client);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  return true;
}

void TWinControl::UpdateWindowLook() {
  if (!FHandle) return;
  const auto has = [this](TFontStyle style) {
    return std::find(FFont.Style.begin(), FFont.Style.end(), style) != FFont.Style.end();
  };
  Native::SetFont(FHandle, FFont.Height, FFont.Name, has(fsBold), has(fsItalic), has(fsUnderline), has(fsStrikeOut));
  // The title of a top-level window is its caption; what screen readers call a control
  // is its caption, or else its name.
  if (!FParent) {
    Native::SetText(FHandle, FCaption);
  } else {
    Native::SetAccessibleName(FHandle, FCaption.empty() ? Name : FCaption);
  }
  InvalidateRect(FHandle, nullptr, TRUE);
}

}  // namespace Vcl
