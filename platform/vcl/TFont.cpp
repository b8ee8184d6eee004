/*
 * Sets one font field from a property name and value; the conversions raise an error on a bad
 * value, so the field then keeps its old one.
 */
#include "TFont.h"

#include "ControlTypes.h"
#include "TReader.h"

namespace Vcl {

void TFont::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Charset") {
    Charset = reader.AsIntegerOrIdent(value, {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"HANGEUL_CHARSET", 129}});
  } else if (name == "Color") {
    Color = reader.AsColor(value);
  } else if (name == "Height") {
    // Both signs are accepted up to the same limit.
    Height = reader.AsIntegerIn(value, -kMaxControlSize, kMaxControlSize);
  } else if (name == "Name") {
    Name = reader.AsString(value);
  } else if (name == "Style") {
    Style = reader.AsSetOf<TFontStyle>(
        value,
        {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}});
  } else {
    reader.UnknownProperty(name);
  }
}

}  // namespace Vcl
