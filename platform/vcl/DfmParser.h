// The text form format: a form resource parsed into a tree of objects and properties.
//
// Implements: `object Name: TClass … end` (also unnamed `object TClass`, and
// `inherited`/`inline`, read like `object`), dotted property names, and the values:
// integers (decimal, `$` hex), floats (`1.5`, `1.5E3`), strings (quoted segments,
// `#nnn`/`#$hhhh` UTF-16 code units, `+` across lines), identifiers, sets `[a, b]`,
// lists `( … )`, collection items `< item … end >` and binary `{ hex }`.
// Leaves out: the binary form format, float suffixes (`s`, `c`, `d`), numbers in
// sets, item order indices (`item [n]`) and child order indices (`object A: T [n]`);
// each of these is a syntax error rather than a silent skip.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "SysUtils.h"

namespace Vcl {

struct TDfmProperty;

// What a property value holds; only the matching payload member of TDfmValue is set.
enum class TDfmValueKind { Integer, Float, String, Identifier, Set, List, Items, Binary };

// One `item … end` of a collection value, with its properties in resource order.
struct TDfmItem {
  int Line = 0;
  std::vector<TDfmProperty> Properties;
};

// One property value as written in the resource.
struct TDfmValue {
  TDfmValueKind Kind = TDfmValueKind::Integer;
  int Line = 0;                     // 1-based line where the value starts
  std::int64_t Integer = 0;         // Integer
  double Float = 0.0;               // Float
  String Text;                      // String (decoded to UTF-8) or Identifier
  std::vector<String> Names;        // Set: its identifiers in resource order
  std::vector<TDfmValue> Elements;  // List
  std::vector<TDfmItem> Items;      // Items
  std::vector<std::uint8_t> Bytes;  // Binary
};

// `Name = value`; Name may be dotted (`Font.Name`).
struct TDfmProperty {
  String Name;
  TDfmValue Value;
  int Line = 0;
};

// One `object … end`: its properties, then its children, each in resource order.
struct TDfmObject {
  String Name;  // empty for `object TClass`
  String ClassName;
  int Line = 0;
  std::vector<TDfmProperty> Properties;
  std::vector<TDfmObject> Children;
};

// Parses one form resource holding exactly one root object; malformed text raises
// EParserError "Error in form resource <resourceName>, line <n>: <what is wrong>".
TDfmObject ParseDfm(std::string_view text, const String& resourceName);

// The message prefix every error about a form resource carries, so that parser and
// reader errors read alike.
String FormResourceErrorMessage(const String& resourceName, int line, const String& detail);

}  // namespace Vcl
