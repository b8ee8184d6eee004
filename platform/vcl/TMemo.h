// Memos: editable multi-line text controls.
//
// Implements: a plain-text editor as the memo's window (Qt's on Linux, the system's
// edit control on Windows), Lines (read from the form
// resource as "Lines.Strings"; what the user types shows up there), the colour as
// the text background (clWindow by default) and the font's colour as the text's,
// word wrap at the memo's width and no scroll bars, and Tab moving the focus on rather
// than entering a tab, as the platform's defaults are.
// Leaves out: ScrollBars, WordWrap, ReadOnly, MaxLength, Alignment and the other
// properties the program does not set (a form resource naming one is an error),
// selection and clipboard calls, OnChange, and mouse messages over the text area
// (the editor's viewport handles them itself).
#pragma once

#include <vector>

#include "TMemoStrings.h"
#include "TWinControl.h"

namespace Vcl {

class TMemo : public TWinControl {
 public:
  VCL_CLASS_NAME(TMemo)

  explicit TMemo(TComponent* AOwner);

  // The memo's lines, one per paragraph of its text.
  TStrings& Lines() { return FLines; }

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

 protected:
  // Keeps the window's lines for the next window, as after RecreateWnd.
  void DestroyWnd() override;

  // The system's side (vcl/qt/TMemo.cpp, vcl/win32/TMemo.cpp): the editor control that
  // is the window, its colours beyond the inherited look, and the lines in the window
  // and setting them there (the window exists).
  HWND CreateWindowHandle(HWND parentWindow) override;
  void UpdateWindowLook() override;

 private:
  friend class TMemoStrings;

  std::vector<String> ReadLines() const;
  void WriteLines(const std::vector<String>& lines);
  std::vector<String> WindowLines() const;
  void SetWindowLines(const std::vector<String>& lines);

  TMemoStrings FLines;
  std::vector<String> FKeptLines;  // the lines while there is no window
};

}  // namespace Vcl
