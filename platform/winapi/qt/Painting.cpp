// The paint protocol: the update region, BeginPaint / EndPaint, and painting now.
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "WindowTable.h"

using namespace WindowTable;

namespace WindowTable {

void DispatchPaint(HWND w) {
  TMessage message{WM_PAINT, 0, 0, 0};
  w->invalidAfterPaint = false;
  Dispatch(w, message);
  // What the procedure invalidated after painting asks for another paint, as on Windows.
  if (Alive(w) && !w->invalidAfterPaint) {
    // Whatever the procedure left unpainted is validated, as the default processing would.
    w->invalid = RECT{};
    w->erase = false;
  }
}

}  // namespace WindowTable

HDC BeginPaint(HWND w, PAINTSTRUCT* paint) {
  *paint = PAINTSTRUCT{};
  if (!Alive(w)) return nullptr;
  paint->rcPaint = w->invalid;
  paint->hdc = reinterpret_cast<HDC>(w);
  w->invalid = RECT{};
  w->invalidAfterPaint = false;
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
  RECT client{};
  GetClientRect(w, &client);
  const RECT area = rect ? Intersect(*rect, client) : client;
  w->invalid = Union(w->invalid, area);
  w->invalidAfterPaint = w->invalidAfterPaint || !IsEmpty(area);
  w->erase = w->erase || erase;
  if (w->surface) {
    w->surface->requestUpdate();
  } else if (!IsEmpty(area)) {
    // Qt counts logical pixels: cover every one the device rectangle touches.
    const double r = RatioOf(w->widget);
    const int left = static_cast<int>(std::floor(area.left / r));
    const int top = static_cast<int>(std::floor(area.top / r));
    w->widget->update(left, top, static_cast<int>(std::ceil(area.right / r)) - left,
                      static_cast<int>(std::ceil(area.bottom / r)) - top);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND w) {
  if (!Alive(w) || !w->widget || IsEmpty(w->invalid)) return TRUE;
  if (!w->widget->isVisible()) {
    w->invalid = RECT{};  // a hidden window has nothing to paint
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
  int width = 0, height = 0;
  ClientSize(w, &width, &height);
  *rect = RECT{0, 0, width, height};
  return Alive(w) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND w) { return Alive(w) && w->widget && w->widget->isVisible() ? TRUE : FALSE; }
