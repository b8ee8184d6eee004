#include "TStatusBar.h"

#include <QStatusBar>

#include "QtWindows.h"

namespace Vcl {

HWND TStatusBar::CreateWindowHandle(HWND parentWindow) {
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(true);
  // A Qt status bar leaves its background to its parent; this one has a Color.
  bar->setAutoFillBackground(true);
  return Native::AdoptWidget(bar, parentWindow, [this](TMessage& m) { WndProc(m); });
}

}  // namespace Vcl
