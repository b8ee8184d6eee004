// A control's font, as the form resource describes it.
//
// Implements: Charset, Color, Height (negative: character height in pixels at 96 DPI),
// Name and Style, read from dotted form-resource properties ("Font.Name").
// Leaves out: pitch, orientation, quality; the charset is recorded but not used,
// since text is Unicode throughout.
#pragma once

#include <vector>

#include "SysUtils.h"
#include "SystemTypes.h"

namespace Vcl {

class TReader;
struct TDfmValue;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFont {
 public:
  int Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clWindowText;
  int Height = -11;
  String Name = "Tahoma";
  std::vector<TFontStyle> Style;

  // Reads one property below the font ("Name" of "Font.Name").
  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader);
};

}  // namespace Vcl
