#include "TStatusBar.h"

#include <QStatusBar>

#include "NativeWindow.h"
#include "TReader.h"

namespace Vcl {

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  FAlign = alBottom;
  FWidth = 185;
  FHeight = 19;
}

HWND TStatusBar::CreateWindowHandle(HWND parentWindow) {
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(true);
  // A Qt status bar leaves its background to its parent; this one has a Color.
  bar->setAutoFillBackground(true);
  return Native::AdoptWidget(bar, parentWindow, [this](TMessage& m) { WndProc(m); });
}

void TStatusBar::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Panels") {
    if (!reader.AsItems(value).empty()) reader.Error("Status bar panels are not supported");
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
