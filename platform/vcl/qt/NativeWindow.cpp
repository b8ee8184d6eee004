// The window seam on Linux: the forms library's windows on the stand-in window system
// (QtWindows.h): making them, their bounds and placement on the screen's work area,
// their text and accessible names, the screens' densities, and the default processing.
#include "NativeWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "QtWindows.h"
#include "WorkArea.h"

namespace {

int ToDevice(double logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

// The screen that holds the device position (left, top) of the desktop: Qt keeps each
// screen's top-left at its device position and scales the rest by the screen's ratio.
QScreen* ScreenAtDevicePosition(int left, int top) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const double r = screen->devicePixelRatio();
    const QPoint logical(area.x() + static_cast<int>(std::floor((left - area.x()) / r)),
                         area.y() + static_cast<int>(std::floor((top - area.y()) / r)));
    if (area.contains(logical)) return screen;
  }
  return nullptr;
}

// Puts a top-level window not shown yet on the screen at its device position, so that
// it opens there and its sizes convert at that screen's ratio, not at the largest of
// all screens' (which is what Qt gives a window it has not made yet).
void PlaceOnScreen(QWidget* widget, int left, int top) {
  if (QGuiApplication::screens().size() < 2) return;  // it opens on the one screen there is
  QScreen* screen = ScreenAtDevicePosition(left, top);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  if (!widget->windowHandle()) widget->winId();  // makes the native window, hidden
  // Made where the widget is now; the window moves to the screen before it is placed.
  if (widget->windowHandle()->screen() != screen) widget->windowHandle()->setScreen(screen);
}

// The screen that holds the most of the rectangle `outer` (device pixels of the
// desktop, at ratio `r`), or the one nearest to it when it lies on none.
const QScreen* ScreenOfDeviceRect(const RECT& outer, double r) {
  const QRect logical(
      QPoint(static_cast<int>(std::lround(outer.left / r)), static_cast<int>(std::lround(outer.top / r))),
      QPoint(static_cast<int>(std::lround(outer.right / r)) - 1, static_cast<int>(std::lround(outer.bottom / r)) - 1));
  const QPoint centre = logical.center();
  const QScreen* best = nullptr;
  long long bestArea = -1;
  long long bestDistance = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const QRect common = area.intersected(logical);
    const long long shared = common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
    const QPoint nearest(std::clamp(centre.x(), area.left(), area.right()),
                         std::clamp(centre.y(), area.top(), area.bottom()));
    const long long distance = (nearest - centre).manhattanLength();
    if (shared > bestArea || (shared == 0 && bestArea == 0 && distance < bestDistance)) {
      best = screen;
      bestArea = shared;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

namespace Native {

HWND CreatePlainWindow(HWND parent, TWindowProc proc) { return MakePlainWindow(parent, std::move(proc)); }

void DestroyWindow(HWND w) { UnmakeWindow(w); }

void SetBounds(HWND w, int left, int top, int width, int height) {
  QWidget* widget = WidgetOf(w);
  if (!widget) return;
  if (widget->isWindow() && !widget->isVisible()) PlaceOnScreen(widget, left, top);
  const double r = widget->devicePixelRatioF();
  widget->setGeometry(static_cast<int>(std::lround(left / r)), static_cast<int>(std::lround(top / r)),
                      static_cast<int>(std::lround(width / r)), static_cast<int>(std::lround(height / r)));
}

void GetClientSize(HWND w, int* width, int* height) { ClientSizeOf(w, width, height); }

void PlaceWindow(HWND w, const RECT& outer) {
  QWidget* widget = WidgetOf(w);
  if (!widget || !widget->isWindow()) return;
  const double r = widget->devicePixelRatioF();
  // The screen's available geometry is its work area: the screen less its panels.
  RECT placed = outer;
  if (const QScreen* screen = ScreenOfDeviceRect(outer, r)) {
    const QRect work = screen->availableGeometry();
    placed = KeptOnWorkArea(outer, RECT{ToDevice(work.x(), r), ToDevice(work.y(), r),
                                        ToDevice(work.x() + work.width(), r), ToDevice(work.y() + work.height(), r)});
  }
  // Qt places a top-level window by its frame and sizes it by its client area.
  const QSize frame = widget->frameGeometry().size() - widget->geometry().size();
  widget->move(static_cast<int>(std::lround(placed.left / r)), static_cast<int>(std::lround(placed.top / r)));
  widget->resize(static_cast<int>(std::lround((placed.right - placed.left) / r)) - frame.width(),
                 static_cast<int>(std::lround((placed.bottom - placed.top) / r)) - frame.height());
}

void SetVisible(HWND w, bool visible) {
  if (QWidget* widget = WidgetOf(w)) widget->setVisible(visible);
}

void SetText(HWND w, const std::string& text) {
  if (QWidget* widget = WidgetOf(w)) widget->setWindowTitle(QString::fromStdString(text));
}

void SetAccessibleName(HWND w, const std::string& name) {
  if (QWidget* widget = WidgetOf(w)) widget->setAccessibleName(QString::fromStdString(name));
}

double ScreenPixelRatioAt(int x, int y) {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  return screen ? screen->devicePixelRatio() : ScreenPixelRatio();
}

void DefaultProcessing(HWND w, TMessage&) { NoteDefaultReached(w); }

bool SendMessageReachesDefault(HWND w, TMessage& message) { return DispatchNow(w, message); }

void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  SetDispatchExceptionHandler(std::move(handler));
}

}  // namespace Native
