/*
 * Turns the text of a form resource into a tree of TDfmObject values in one forward pass, with no
 * separate token stage. ParseDfm sets a parser on the text and calls ParseRoot, which descends
 * through ParseObject, ParseProperty and ParseValue; ParseValue picks a reader by the value's
 * first character. They share one cursor, `pos_` with its `line_`, and a reader that succeeds
 * leaves it just past what it read. Malformed text leaves through Fail as EParserError, so a
 * caller gets a complete tree or an exception.
 */
#include "DfmParser.h"

#include "Utf16.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

namespace Vcl {
namespace {

// Deeper nesting than any real form has; beyond it a crafted resource would only
// exhaust the stack.
constexpr int kMaxDepth = 200;

// Plain range tests rather than the <cctype> functions: the locale plays no part, and a byte of
// 0x80 or above, negative where char is signed, is simply no match.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// The -1 also covers the '\0' that Peek gives at the end of the text, so loops that run while the
// result is >= 0 stop there.
int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Keywords of the format are case-insensitive, as identifiers are on the platform.
bool SameKeyword(std::string_view word, std::string_view keyword) {
  // An empty word, PeekWord's answer when no identifier is there, fails here against the keywords.
  // Only `word` is folded below, so `keyword` must be passed in lower case.
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

bool IsObjectKeyword(std::string_view word) {
  return SameKeyword(word, "object") || SameKeyword(word, "inherited") || SameKeyword(word, "inline");
}

// A recursive-descent reader working directly on the characters; `line_` is the
// 1-based line of the character at `pos_`.
class DfmTextParser {
 public:
  DfmTextParser(std::string_view text, const String& resourceName) : text_(text), resourceName_(resourceName) {}

  TDfmObject ParseRoot() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    SkipSpace();
    TDfmObject root = ParseObject(0);
    SkipSpace();
    // A second root object after the first is refused here too.
    if (!AtEnd()) Fail("Text after the end of the root object");
    return root;
  }

 private:
  [[noreturn]] void Fail(const String& detail) const { Fail(line_, detail); }
  // For errors that belong to an earlier line than the cursor's, such as one found after a string
  // of several lines has been read.
  [[noreturn]] void Fail(int line, const String& detail) const {
    throw EParserError(FormResourceErrorMessage(resourceName_, line, detail));
  }

  // "<expected> expected but <what is there> found".
  [[noreturn]] void FailExpected(const String& expected) const {
    String found;
    if (AtEnd()) {
      found = "end of text";
    } else if (const char c = Peek(); c > ' ' && c < 0x7F) {
      found = String("'") + c + "'";
    } else {
      char hex[16];
      // The cast through unsigned char keeps a byte such as $C3 from being sign-extended and
      // printed as $FFFFFFC3.
      std::snprintf(hex, sizeof hex, "byte $%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      found = hex;
    }
    Fail(expected + " expected but " + found + " found");
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Looking past the end gives '\0' instead of reading outside the text. A NUL byte in the text
  // looks the same, so AtEnd is what tells the two apart.
  char Peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  void SkipSpace() {
    while (!AtEnd()) {
      const char c = Peek();
      // CR LF counts once, at the LF; a CR with no LF after it counts as a line break of its own.
      if (c == '\n' || (c == '\r' && Peek(1) != '\n')) {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  // The identifier at the cursor (without dots), not consumed; empty when there is none.
  std::string_view PeekWord() const {
    if (!IsIdentStart(Peek())) return {};
    std::size_t end = pos_ + 1;
    while (end < text_.size() && IsIdentChar(text_[end])) ++end;
    return text_.substr(pos_, end - pos_);
  }

  String ReadWord(const String& what) {
    const std::string_view word = PeekWord();
    if (word.empty()) FailExpected(what);
    pos_ += word.size();
    return String(word);
  }

  // A property name or identifier value: words joined by dots (`Font.Name`).
  String ReadDottedWord(const String& what) {
    String name = ReadWord(what);
    // The dot is taken only when a word follows. `Font. = 1` stops at the dot, and ParseProperty
    // then reports that it expected '=' after Font.
    while (Peek() == '.' && IsIdentStart(Peek(1))) {
      ++pos_;
      name += '.';
      name += ReadWord(what);
    }
    return name;
  }

  TDfmObject ParseObject(int depth) {
    if (depth > kMaxDepth) Fail("Objects nested too deeply");
    TDfmObject object;
    object.Line = line_;
    const std::string_view keyword = PeekWord();
    if (!IsObjectKeyword(keyword)) FailExpected("object");
    pos_ += keyword.size();
    SkipSpace();
    // The first word is a name or a class; only the colon decides. `object Button1: TButton` gives
    // both, `object TButton` a class and an empty Name.
    String first = ReadWord("Object name or class name");
    SkipSpace();
    if (Peek() == ':') {
      ++pos_;
      SkipSpace();
      object.Name = std::move(first);
      object.ClassName = ReadWord("Class name");
    } else {
      object.ClassName = std::move(first);
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) {
        Fail("end of object " + (object.Name.empty() ? object.ClassName : object.Name) + " (line " +
             std::to_string(object.Line) + ") expected but end of text found");
      }
      const std::string_view word = PeekWord();
      // Tested before the property branch, which would otherwise read `end` as a property name.
      if (SameKeyword(word, "end")) {
        pos_ += word.size();
        return object;
      }
      if (IsObjectKeyword(word)) {
        object.Children.push_back(ParseObject(depth + 1));
      } else if (object.Children.empty()) {
        object.Properties.push_back(ParseProperty(depth));
      } else {
        FailExpected("object or end");  // properties come before children
      }
    }
  }

  TDfmProperty ParseProperty(int depth) {
    TDfmProperty property;
    property.Line = line_;
    property.Name = ReadDottedWord("Property name");
    SkipSpace();
    if (Peek() != '=') FailExpected("'=' after " + property.Name);
    ++pos_;
    // Objects and values share one depth count, so mixed nesting meets the same limit: a value
    // directly in an object at depth 5 is parsed at depth 6.
    property.Value = ParseValue(depth + 1);
    return property;
  }

  TDfmValue ParseValue(int depth) {
    if (depth > kMaxDepth) Fail("Values nested too deeply");
    SkipSpace();
    TDfmValue value;
    value.Line = line_;
    // One character is enough to choose, since no two kinds of value start alike. At the end of
    // the text it is '\0', which falls through to the error.
    const char c = Peek();
    if (c == '\'' || c == '#') {
      ParseString(value);
    } else if (c == '-' || c == '$' || IsDigit(c)) {
      ParseNumber(value);
    } else if (IsIdentStart(c)) {
      value.Kind = TDfmValueKind::Identifier;
      value.Text = ReadDottedWord("Identifier");
    } else if (c == '[') {
      ParseSet(value);
    } else if (c == '(') {
      ParseList(value, depth);
    } else if (c == '<') {
      ParseItems(value, depth);
    } else if (c == '{') {
      ParseBinary(value);
    } else {
      FailExpected("Property value");
    }
    return value;
  }

  // Quoted segments and #codes, adjacent or joined by `+`, make one string. #codes
  // are UTF-16 code units, so the whole string is gathered as UTF-16 and a surrogate
  // pair may be split over two codes.
  void ParseString(TDfmValue& value) {
    value.Kind = TDfmValueKind::String;
    std::u16string units;
    for (;;) {
      if (Peek() == '\'') {
        ++pos_;
        String segment;
        for (;;) {
          // A quoted segment cannot cross a line break; longer text is joined with `+`.
          if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("Unterminated string");
          const char c = text_[pos_++];
          if (c != '\'') {
            segment += c;
          } else if (Peek() == '\'') {
            segment += '\'';
            ++pos_;
          } else {
            break;
          }
        }
        if (!AppendUtf8AsUtf16(segment, units)) Fail("Invalid UTF-8 text in string");
      } else {
        ++pos_;  // '#'
        const bool hex = Peek() == '$';
        if (hex) ++pos_;
        const std::size_t start = pos_;
        while (hex ? HexDigitValue(Peek()) >= 0 : IsDigit(Peek())) ++pos_;
        const std::string_view digits = text_.substr(start, pos_ - start);
        if (digits.empty()) FailExpected("Character code after '#'");
        std::uint32_t code = 0;
        for (const char d : digits) {
          code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(HexDigitValue(d));
          // Checked after each digit, so `code` is at most 0xFFFF before the next step and 0xFFFF
          // * 16 + 15 still fits 32 bits, however many digits follow.
          if (code > 0xFFFF) Fail("Invalid character code #" + String(hex ? "$" : "") + String(digits));
        }
        units.push_back(static_cast<char16_t>(code));
      }
      if (Peek() == '\'' || Peek() == '#') continue;
      // Looking for a `+` may cross line breaks. Without one, position and line go back together,
      // or the same breaks would be counted twice. So `('a' 'b')` is a list of two strings and
      // `('a' + 'b')` a list of one.
      const std::size_t afterSegment = pos_;
      const int afterSegmentLine = line_;
      SkipSpace();
      if (Peek() != '+') {
        pos_ = afterSegment;
        line_ = afterSegmentLine;
        break;
      }
      ++pos_;
      SkipSpace();
      if (Peek() != '\'' && Peek() != '#') FailExpected("String after '+'");
    }
    if (!Utf16ToUtf8(units, value.Text)) Fail(value.Line, "Invalid character code: unpaired surrogate in string");
  }

  void ParseNumber(TDfmValue& value) {
    const std::size_t start = pos_;
    const bool negative = Peek() == '-';
    if (negative) ++pos_;
    // The largest magnitude allowed: 2^63 - 1, or 2^63 after a minus sign, so that the lowest
    // 64-bit integer can be written. Hex obeys it too: $FFFFFFFFFFFFFFFF is out of range, not -1.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    bool isFloat = false;
    bool tooLarge = false;  // for an integer; a float's digits may go on
    std::uint64_t magnitude = 0;
    if (Peek() == '$') {
      ++pos_;
      if (HexDigitValue(Peek()) < 0) FailExpected("Hexadecimal digit");
      for (; HexDigitValue(Peek()) >= 0; ++pos_) {
        const auto digit = static_cast<std::uint64_t>(HexDigitValue(Peek()));
        if (magnitude > (limit - digit) / 16) Fail("Number out of range");
        magnitude = magnitude * 16 + digit;
      }
    } else {
      if (!IsDigit(Peek())) FailExpected("Number");
      for (; IsDigit(Peek()); ++pos_) {
        const auto digit = static_cast<std::uint64_t>(Peek() - '0');
        // Tested before multiplying, so `magnitude` cannot wrap. With 922337203685477580 read so
        // far and a positive limit, a next digit 7 is accepted and 8 is too large.
        if (tooLarge || magnitude > (limit - digit) / 10) {
          tooLarge = true;
        } else {
          magnitude = magnitude * 10 + digit;
        }
      }
      if (Peek() == '.' && IsDigit(Peek(1))) {
        isFloat = true;
        for (++pos_; IsDigit(Peek()); ++pos_) {
        }
      }
      // The exponent needs a digit, after an optional sign. In `1E` the E stays unread and is
      // refused below.
      if ((Peek() == 'e' || Peek() == 'E') &&
          (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
        isFloat = true;
        // Passes the E and the sign or first digit; the loop takes the rest.
        pos_ += 2;
        while (IsDigit(Peek())) ++pos_;
      }
    }
    // Refuses what is glued to the number, such as `12abc`, `1.5s` or `1.2.3`, instead of starting
    // a new word there.
    if (IsIdentChar(Peek()) || Peek() == '.') FailExpected("End of number");
    if (tooLarge && !isFloat) Fail("Number out of range");
    if (isFloat) {
      value.Kind = TDfmValueKind::Float;
      const char* first = text_.data() + start;
      const char* last = text_.data() + pos_;
      // Converts the whole text again from `start`, sign included; `magnitude` plays no part in a
      // float. from_chars ignores the locale, so the decimal point is always a dot.
      const auto [end, error] = std::from_chars(first, last, value.Float);
      if (error == std::errc::result_out_of_range) Fail("Number out of range");
      if (error != std::errc() || end != last) Fail("Invalid number");
    } else {
      value.Kind = TDfmValueKind::Integer;
      // Negated while unsigned, because 2^63 has no positive signed form: 0 - 2^63 wraps to 2^63,
      // which converts to the lowest int64 value.
      value.Integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    }
  }

  void ParseSet(TDfmValue& value) {
    value.Kind = TDfmValueKind::Set;
    ++pos_;  // '['
    SkipSpace();
    // The empty set is handled apart because the loop demands an element first, which also makes
    // `[a, ]` an error.
    if (Peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipSpace();
      value.Names.push_back(ReadWord("Set element"));
      SkipSpace();
      if (Peek() == ']') {
        ++pos_;
        return;
      }
      if (Peek() != ',') FailExpected("',' or ']'");
      ++pos_;
    }
  }

  void ParseList(TDfmValue& value, int depth) {
    value.Kind = TDfmValueKind::List;
    ++pos_;  // '('
    for (;;) {
      SkipSpace();
      if (Peek() == ')') {
        ++pos_;
        return;
      }
      // Without this, ParseValue would report a missing property value instead of the missing
      // parenthesis.
      if (AtEnd()) FailExpected("')'");
      value.Elements.push_back(ParseValue(depth + 1));
    }
  }

  void ParseItems(TDfmValue& value, int depth) {
    value.Kind = TDfmValueKind::Items;
    ++pos_;  // '<'
    for (;;) {
      SkipSpace();
      if (Peek() == '>') {
        ++pos_;
        return;
      }
      const std::string_view word = PeekWord();
      // Also ends the loop at the end of the text, where the word is empty.
      if (!SameKeyword(word, "item")) FailExpected("item or '>'");
      TDfmItem item;
      item.Line = line_;
      pos_ += word.size();
      for (;;) {
        SkipSpace();
        const std::string_view next = PeekWord();
        if (SameKeyword(next, "end")) {
          pos_ += next.size();
          break;
        }
        if (AtEnd()) FailExpected("end of item (line " + std::to_string(item.Line) + ")");
        // A value in an item lies two levels below its collection: at depth 3 the collection's
        // item properties have values at depth 5.
        item.Properties.push_back(ParseProperty(depth + 1));
      }
      value.Items.push_back(std::move(item));
    }
  }

  // Hexadecimal bytes, two digits each, with line breaks anywhere between digits.
  void ParseBinary(TDfmValue& value) {
    value.Kind = TDfmValueKind::Binary;
    ++pos_;  // '{'
    // The first digit of an unfinished byte, or -1. It outlives the line breaks between digits: 4
    // then D stores 4 * 16 + 13 = 77.
    int high = -1;
    for (;;) {
      SkipSpace();
      if (Peek() == '}') break;
      const int digit = HexDigitValue(Peek());
      if (digit < 0) FailExpected("Hexadecimal digit or '}'");
      ++pos_;
      if (high < 0) {
        high = digit;
      } else {
        value.Bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0) Fail("Odd number of hexadecimal digits in binary value");
    ++pos_;
  }

  std::string_view text_;
  // A reference, as `text_` is a view: both must outlive the parser, which ParseDfm ensures by
  // using it within a single expression.
  const String& resourceName_;
  std::size_t pos_ = 0;
  // Counted in SkipSpace alone, so code that advances `pos_` itself must not step over a line
  // break.
  int line_ = 1;
};

}  // namespace

String FormResourceErrorMessage(const String& resourceName, int line, const String& detail) {
  return "Error in form resource " + resourceName + ", line " + std::to_string(line) + ": " + detail;
}

TDfmObject ParseDfm(std::string_view text, const String& resourceName) {
  return DfmTextParser(text, resourceName).ParseRoot();
}

}  // namespace Vcl
