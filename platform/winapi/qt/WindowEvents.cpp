// The one place where Qt's events become window messages: one switch over Qt's events,
// which hands each kind to its part (MouseInput.cpp, Density.cpp).
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "WindowEvents.h"

namespace WindowTable {

bool TranslateResize(HWND w) {
  if (w->container && w->widget) w->container->setGeometry(w->widget->rect());
  int width = 0, height = 0;
  ClientSize(w, &width, &height);
  TMessage message{WM_SIZE, 0, MAKELPARAM(width, height), 0};
  return Dispatch(w, message);
}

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
      return TranslateMouse(w, static_cast<QMouseEvent*>(e), ratio, !isWidget || !w->adopted, isWidget);
    case QEvent::Resize:
      return TranslateResize(w);
    case QEvent::ScreenChangeInternal:
      // Qt tells the top-level widget and each widget inside it; the form hears it once.
      if (isWidget && w->widget && w->widget->isWindow()) TranslateDensityChange(w, true);
      return true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // From Qt 6.6 on, a change of the window's own ratio on the same screen comes as this
    // event alone (a fractional scale the compositor prefers for the window, say).
    case QEvent::DevicePixelRatioChange:
      if (isWidget && w->widget && w->widget->isWindow() && w->heardRatio != 0) TranslateDensityChange(w, false);
      return true;
#endif
    case QEvent::Leave:
      PointerLeft(w);
      return true;
    case QEvent::Enter:
      PointerEntered(w);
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

void SurfaceScaleChanged(HWND window) {
  TranslateResize(window);
  if (Alive(window)) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace WindowTable
