// Density on the window system: a top-level window follows the scale of its screen.
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <utility>

#include "OutputScales.h"
#include "WindowEvents.h"

using namespace WindowTable;

namespace {

Q_LOGGING_CATEGORY(lcDensity, "pryn.density", QtWarningMsg)

// The window's screen changed its scale (or geometry, or density) while the window
// stays on it, or a screen was plugged in. Qt 6.4 gives a widget the screen's new pixel
// ratio at once, but sends the window no event of its own for it (no
// ScreenChangeInternal: the screen is the same), and its Wayland back end keeps the
// native window at the scale it was made with, so that the compositor magnifies or
// shrinks what it draws. The native window stays as it is (made anew, it would be a new
// window to the compositor, which would forget its place, workspace and focus): the
// windows inside it that the device draws take the output's scale on surfaces of their
// own (FractionalSurface.h), and a window whose ratio is not the one its procedure last
// heard of hears of the new one, as after a move to another screen.
void FollowDensity(HWND w) {
  if (!Alive(w) || !w->widget || !w->widget->isWindow()) return;
  for (HWND drawn : WindowsInside(w->widget))
    if (Alive(drawn) && drawn->fractional) drawn->fractional->FollowScale();
  if (Alive(w) && w->heardRatio != 0) TranslateDensityChange(w, false);
  if (const QScreen* screen = Alive(w) && w->widget ? w->widget->screen() : nullptr)
    qCDebug(lcDensity, "the window's screen is at ratio %g", screen->devicePixelRatio());
}

}  // namespace

namespace WindowTable {

// The top-level window moved to a screen of another scale, or its screen's scale
// changed: the window keeps its size in logical pixels, so its client area is another
// size in device pixels. Its procedure hears of the new density (WM_DPICHANGED, with no
// rectangle: the window stays as Qt placed it), and each window inside it that the
// stand-in draws is told its new size, which Qt, whose logical size for it is the same,
// does not do: a window the device draws, and one still drawn on the processor whose
// GPU surface is yet to be made (its render target then has the new size, and so has
// the surface made for it later).
// `always`: also when the ratio is the one it last heard of (a move to another screen
// of the same scale; the form's rescaling then changes nothing).
void TranslateDensityChange(HWND w, bool always) {
  const double ratio = w->widget->devicePixelRatioF();
  if (ratio == w->heardRatio && !always) return;  // told already
  w->heardRatio = ratio;
  qCDebug(lcDensity, "the window's ratio is now %g", ratio);
  const int ppi = static_cast<int>(std::lround(96 * ratio));
  TMessage message{WM_DPICHANGED, static_cast<WPARAM>(MAKELPARAM(ppi, ppi)), 0, 0};
  Dispatch(w, message);
  if (!Alive(w) || !w->widget) return;
  const QWidget* top = w->widget;
  for (HWND drawn : WindowsInside(top)) {
    if (Alive(drawn) && drawn->widget && !drawn->adopted) TranslateResize(drawn);
  }
}

// Watches every screen's signals that come with a change of its scale, and screens
// plugged in.
void WatchScreens() {
  if (std::exchange(WindowSystem().watchingScreens, true)) return;
  const auto follow = [] {
    // After Qt's handling of the change, which may still be under way.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          for (HWND w : TopLevelWindows()) FollowDensity(w);
        },
        Qt::QueuedConnection);
  };
  const auto watch = [follow](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, qApp, follow);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, qApp, follow);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, qApp, follow);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, watch);
  // A screen plugged in may take a window at once: the compositor moves it back to the
  // output it was on before that was unplugged (KWin does). Qt 6.4's Wayland back end
  // then gives the native window the new output's scale but, as the output's screen is
  // not made yet, leaves the window on its old screen and tells it nothing; the window's
  // ratio is then not the one its procedure heard of.
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, follow);
  // A scale change that comes alone, which Qt 6.4 keeps to itself: where the compositor
  // keeps the output's size (mutter's default layout), none of the signals above fires.
  Native::WatchOutputScales(follow);
}

}  // namespace WindowTable
