/*
 * Routes the memo's lines to the window while a handle exists and to FKeptLines otherwise.
 */
#include "TMemo.h"

#include "TReader.h"

namespace Vcl {

// FLines only binds a reference, so the memo may still be under construction.
TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(*this) {
  FWidth = 185;
  FHeight = 89;
  FColor = clWindow;
  TabStop = true;
}

std::vector<String> TMemo::ReadLines() const { return FHandle ? WindowLines() : FKeptLines; }

void TMemo::WriteLines(const std::vector<String>& lines) {
  if (FHandle) {
    SetWindowLines(lines);
  } else {
    FKeptLines = lines;
  }
}

void TMemo::DestroyWnd() {
  // Must come before the base call, while the window can still be read.
  if (FHandle) FKeptLines = WindowLines();
  TWinControl::DestroyWnd();
}

void TMemo::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Lines.Strings") {
    FLines.Assign(reader.AsStrings(value));
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
