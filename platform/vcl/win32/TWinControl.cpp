// Windowed controls on Windows: the paint session with its device context, the
// background brush, the window's font, text and accessible name, and the keyboard focus
// as a dialog moves it. Common controls paint themselves.
#include "TWinControl.h"

#include <algorithm>

#include "Win32Windows.h"
#include "Windows.h"

namespace Vcl {

namespace {

// Posted to a top-level window to lay its controls out again, once the desktop's
// change has reached them all (a message of the library's own window class).
constexpr UINT kRelayoutMessage = WM_USER + 1;

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

TWinControl* TopLevelOf(TWinControl* control) {
  while (control->Parent()) control = control->Parent();
  return control;
}

// Gives the focus back to the control of the top-level window that had it when the
// window was last deactivated, or, the first time or when that one is gone or hidden,
// to the first control FirstFocusControl names; false when there is none.
bool FocusKeptControl(TWinControl& form) {
  const HWND window = form.Handle();
  const HWND kept = Native::KeptFocus(window);
  if (kept && IsWindow(kept) && IsChild(window, kept) && IsWindowVisible(kept) && IsWindowEnabled(kept)) {
    SetFocus(kept);
    return true;
  }
  TWinControl* first = form.FirstFocusControl();
  if (!first) return false;
  SetFocus(first->Handle());
  return true;
}

}  // namespace

// Windows are sized in whole device pixels here: the window's client area is the control's.
int TWinControl::ClientWidth() const { return FWidth; }
int TWinControl::ClientHeight() const { return FHeight; }

HWND TWinControl::CreateWindowHandle(HWND parentWindow) {
  // A top-level window is made at its place and size at once, on its monitor's work
  // area (a child is placed by its parent's layout).
  const RECT bounds{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
  const auto proc = [this](TMessage& m) { WndProc(m); };
  if (parentWindow) return Native::CreatePlainWindow(parentWindow, proc);
  const HWND window = Native::CreatePlainWindow(nullptr, proc, bounds);
  // The system's work area may have moved the window and made it smaller: the control
  // takes the place and the client size it has.
  RECT outer{};
  if (GetWindowRect(window, &outer)) {
    FLeft = outer.left;
    FTop = outer.top;
  }
  Native::GetClientSize(window, &FWidth, &FHeight);
  return window;
}

bool TWinControl::WMPaint(TMessage&) {
  // A common control paints itself in its default processing.
  if (!Native::IsPlainWindow(FHandle)) return false;
  // The frame of a drawing surface is what the window shows; the surface's owner drew
  // it in its own WM_PAINT before passing the message on. Anything invalidated since
  // (from another thread or process, between its paint session and this one) is left
  // invalid: it brings another WM_PAINT, and so another frame, instead of the panel's
  // look painted over this one and validated.
  if (Native::SurfaceOwned(FHandle)) return true;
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
  // The next frame covers the whole of a window a drawing surface owns.
  if (Native::SurfaceOwned(FHandle)) return true;
  if (PaintStyledBackground(dc)) return true;
  RECT client{};
  GetClientRect(FHandle, &client);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  return true;
}

bool TWinControl::WMSystemMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // A new visual style, High Contrast or new system metrics can change what the
      // common controls leave for their children (a tab control's display area). The
      // controls hear of it in their own time (some only from this window, after this
      // message): the layout follows once they have.
      if (!FParent && FHandle) PostMessageW(FHandle, kRelayoutMessage, 0, 0);
      return false;
    case kRelayoutMessage:
      if (FParent) return false;
      RealignAll();
      return true;
    case WM_KEYDOWN:
      // Tab and Shift+Tab move the focus on along the form's tab order, as in a dialog;
      // Ctrl+Tab and Alt+Tab are not ours.
      if (Message.WParam != VK_TAB || !TabStop || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
      if (TWinControl* next = TopLevelOf(this)->FindNextControl(this, !KeyDown(VK_SHIFT))) SetFocus(next->Handle());
      Message.Result = 0;
      return true;
    case WM_CHAR:
      // The tab character of that key press: a memo does not enter it.
      if (Message.WParam != L'\t' || !TabStop || KeyDown(VK_CONTROL)) return false;
      Message.Result = 0;
      return true;
    case WM_ACTIVATE:
      if (FParent || !FHandle) return false;
      if (LOWORD(Message.WParam) == WA_INACTIVE) {
        // Which control had the focus, for the next activation.
        const HWND focused = GetFocus();
        Native::KeepFocus(FHandle, focused && IsChild(FHandle, focused) ? focused : nullptr);
        return false;
      }
      // Activated: the default processing gives the form itself the focus, and the form
      // hands it on to the control that had it (WM_SETFOCUS below), as a program's main
      // window does. Set from here, while the thread has no focus yet, the focus moves
      // without screen readers hearing of it under Wine.
      return false;
    case WM_SETFOCUS:
      // The form itself was given the focus (by a click on its own area, say): its control takes it.
      if (FParent || !FHandle || IsIconic(FHandle)) return false;
      return FocusKeptControl(*this);
    default:
      return false;
  }
}

// Tab walks the order as it is pressed (WM_KEYDOWN above): nothing to keep.
void TWinControl::ApplyTabOrder(const std::vector<TWinControl*>&) {}

void TWinControl::ApplyColorAndFont() {
  const auto has = [this](TFontStyle style) {
    return std::find(FFont.Style.begin(), FFont.Style.end(), style) != FFont.Style.end();
  };
  Native::SetFont(FHandle, FFont.Height, FFont.Name, has(fsBold), has(fsItalic), has(fsUnderline), has(fsStrikeOut));
  InvalidateRect(FHandle, nullptr, TRUE);
}

}  // namespace Vcl
