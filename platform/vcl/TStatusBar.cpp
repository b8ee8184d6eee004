/*
 * Gives a status bar its default placement and size, and takes in an empty Panels list without
 * storing anything; other properties go to TWinControl.
 */
#include "TStatusBar.h"

#include "TReader.h"

namespace Vcl {

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  FAlign = alBottom;
  FWidth = 185;
  FHeight = 19;
}

void TStatusBar::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Panels") {
    if (!reader.AsItems(value).empty()) reader.Error("Status bar panels are not supported");
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
