// The text form parser: trees and values from good resources, and an EParserError
// naming the resource and the line for every kind of malformed text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DfmParser.h"

using Vcl::EParserError;
using Vcl::ParseDfm;
using Vcl::TDfmObject;
using Vcl::TDfmValue;
using Vcl::TDfmValueKind;

namespace {

// A compact, unambiguous rendering of a value, so a table can state what it expects:
// 5, F1.5, 'text', ident, [a,b], ('a' 'b'), <item(A=1)>, {0A1B}.
std::string Render(const TDfmValue& value) {
  // The brackets and quotes differ by kind, so an integer 5 and a string '5' can't be mistaken for
  // each other. Lists and items call Render again for what they hold, so nesting shows in the text
  // as well.
  switch (value.Kind) {
    case TDfmValueKind::Integer:
      return std::to_string(value.Integer);
    case TDfmValueKind::Float: {
      char text[64];
      // Seventeen significant digits are enough to tell any two doubles apart, so a value off by
      // one last bit fails the comparison. The price is that 2e-1 renders as F0.20000000000000001,
      // and the expected texts have to be written that way.
      std::snprintf(text, sizeof text, "F%.17g", value.Float);
      return text;
    }
    case TDfmValueKind::String:
      // Text is copied without escaping, so the single quote read from '''' renders as three
      // quotes, and a NUL byte stays in the result.
      return "'" + value.Text + "'";
    case TDfmValueKind::Identifier:
      return value.Text;
    case TDfmValueKind::Set: {
      std::string text = "[";
      // The separator goes before each name but the first, so an empty set gives just "[]". The
      // list and item cases below are built the same way.
      for (std::size_t i = 0; i < value.Names.size(); ++i) text += (i ? "," : "") + value.Names[i];
      return text + "]";
    }
    case TDfmValueKind::List: {
      std::string text = "(";
      for (std::size_t i = 0; i < value.Elements.size(); ++i) text += (i ? " " : "") + Render(value.Elements[i]);
      return text + ")";
    }
    case TDfmValueKind::Items: {
      std::string text = "<";
      for (std::size_t i = 0; i < value.Items.size(); ++i) {
        text += i ? " item(" : "item(";
        const auto& properties = value.Items[i].Properties;
        for (std::size_t k = 0; k < properties.size(); ++k) {
          text += (k ? " " : "") + properties[k].Name + "=" + Render(properties[k].Value);
        }
        text += ")";
      }
      return text + ">";
    }
    case TDfmValueKind::Binary: {
      std::string text = "{";
      for (const auto byte : value.Bytes) {
        // Two digits and the terminating NUL.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        text += hex;
      }
      return text + "}";
    }
  }
  // Reached only if Kind matches none of the cases above; the function still has to return a
  // string then.
  return "?";
}

// The resource name given here is the one that the expected error messages further down spell out.
TDfmObject Parse(std::string_view text) { return ParseDfm(text, "TEST"); }

// The value of the one property P of a form whose property line is "  P = <valueText>".
TDfmValue ParseValue(const std::string& valueText) {
  const TDfmObject root = Parse("object A: TA\n  P = " + valueText + "\nend\n");
  // An ASSERT can't be used in a function that returns a value, so the count is only an EXPECT. If
  // the form has no property, at(0) then throws instead of reading past the vector.
  EXPECT_EQ(root.Properties.size(), 1u);
  return root.Properties.at(0).Value;
}

// The Korean instruction line as the designer writes it: every Hangul syllable a #code
// (#47001 is U+B799, the second syllable of "drag").
const char* const kMemoLineResource = "'Mouse L button + move('#46300#47001') : '#51060#48120#51648' '#51060#46041'.'";
// Each syllable takes three bytes in UTF-8: #46300 is U+B4DC, which is EB 93 9C. The quotes of the
// resource are gone, and the ' ' between two runs of codes has become a plain space.
const char* const kMemoLineUtf8 =
    "Mouse L button + move(\xEB\x93\x9C\xEB\x9E\x99) : "
    "\xEC\x9D\xB4\xEB\xAF\xB8\xEC\xA7\x80 \xEC\x9D\xB4\xEB\x8F\x99.";

const char* const kSampleForm =
    "object Form3: TForm3\n"                                                                       // 1
    "  Left = 0\n"                                                                                 // 2
    "  Caption = 'Pryn Direct2D (zandr)'\n"                                                        // 3
    "  Font.Charset = DEFAULT_CHARSET\n"                                                           // 4
    "  Font.Style = []\n"                                                                          // 5
    "  OnCreate = FormCreate\n"                                                                    // 6
    "  object Panel1: TPanel\n"                                                                    // 7
    "    Align = alClient\n"                                                                       // 8
    "    OnMouseDown = Panel1MouseDown\n"                                                          // 9
    "  end\n"                                                                                      // 10
    "  object StatusBar1: TStatusBar\n"                                                            // 11
    "    Panels = <>\n"                                                                            // 12
    "  end\n"                                                                                      // 13
    "  object TabbedNotebook1: TTabbedNotebook\n"                                                  // 14
    "    TabFont.Name = 'Tahoma'\n"                                                                // 15
    "    object TTabPage\n"                                                                        // 16
    "      Caption = 'Default'\n"                                                                  // 17
    "      object Memo1: TMemo\n"                                                                  // 18
    "        Lines.Strings = (\n"                                                                  // 19
    "          'Memo1'\n"                                                                          // 20
    "          ''\n"                                                                               // 21
    "          'Mouse L button + move('#46300#47001') : '#51060#48120#51648' '#51060#46041'.')\n"  // 22
    "      end\n"                                                                                  // 23
    "    end\n"                                                                                    // 24
    "  end\n"                                                                                      // 25
    "end\n";                                                                                       // 26

TEST(DfmParser, ReadsTheTreeWithNamesClassesLinesAndOrder) {
  const TDfmObject root = Parse(kSampleForm);
  EXPECT_EQ(root.Name, "Form3");
  EXPECT_EQ(root.ClassName, "TForm3");
  EXPECT_EQ(root.Line, 1);

  // Asserted rather than expected, because the loop below indexes two arrays of five entries by
  // the number of properties.
  ASSERT_EQ(root.Properties.size(), 5u);
  const char* const names[] = {"Left", "Caption", "Font.Charset", "Font.Style", "OnCreate"};
  const char* const values[] = {"0", "'Pryn Direct2D (zandr)'", "DEFAULT_CHARSET", "[]", "FormCreate"};
  for (std::size_t i = 0; i < root.Properties.size(); ++i) {
    EXPECT_EQ(root.Properties[i].Name, names[i]);
    EXPECT_EQ(Render(root.Properties[i].Value), values[i]);
    EXPECT_EQ(root.Properties[i].Line, static_cast<int>(i) + 2);
  }

  ASSERT_EQ(root.Children.size(), 3u);
  EXPECT_EQ(root.Children[0].Name, "Panel1");
  EXPECT_EQ(root.Children[0].ClassName, "TPanel");
  EXPECT_EQ(root.Children[0].Line, 7);
  EXPECT_EQ(root.Children[0].Properties.at(1).Line, 9);
  EXPECT_EQ(root.Children[1].Name, "StatusBar1");
  EXPECT_EQ(Render(root.Children[1].Properties.at(0).Value), "<>");

  const TDfmObject& notebook = root.Children[2];
  EXPECT_EQ(notebook.Name, "TabbedNotebook1");
  ASSERT_EQ(notebook.Children.size(), 1u);
  const TDfmObject& page = notebook.Children[0];
  // "object TTabPage" has no colon, so its single identifier is the class and the name stays
  // empty.
  EXPECT_EQ(page.Name, "");
  EXPECT_EQ(page.ClassName, "TTabPage");
  EXPECT_EQ(page.Line, 16);
  ASSERT_EQ(page.Children.size(), 1u);
  const TDfmObject& memo = page.Children[0];
  EXPECT_EQ(memo.Name, "Memo1");
  ASSERT_EQ(memo.Properties.size(), 1u);
  EXPECT_EQ(memo.Properties[0].Name, "Lines.Strings");
  EXPECT_EQ(memo.Properties[0].Line, 19);
  // The std::string starts the sum because two character pointers can't be added with '+'.
  EXPECT_EQ(Render(memo.Properties[0].Value), std::string("('Memo1' '' '") + kMemoLineUtf8 + "')");
  EXPECT_EQ(memo.Properties[0].Value.Elements.at(2).Line, 22);
}

// Quoted pieces and #codes that touch each other form one string, so the whole line has to come
// back as a single String value and not as several.
TEST(DfmParser, DecodesTheMemosKoreanLineToUtf8) {
  const TDfmValue value = ParseValue(kMemoLineResource);
  ASSERT_EQ(value.Kind, TDfmValueKind::String);
  EXPECT_EQ(value.Text, kMemoLineUtf8);
}

// `expected` is a std::string and not a character pointer because one case holds a NUL byte, which
// would end a C string early: #0'x' renders as the four characters quote, NUL, x, quote.
struct ValueCase {
  const char* resource;
  std::string expected;  // as Render writes it
};

TEST(DfmParser, ReadsEveryKindOfValue) {
  // Some entries sit right on a limit. -9223372036854775808 has a magnitude one above the largest
  // positive integer, so its range can't be judged without the sign. $00ff8000 is 255 * 65536 +
  // 128 * 256 = 16744448. #55357#56832 are the surrogates D83D and DE00, which must be joined into
  // the one character U+1F600 and written as four UTF-8 bytes, not as two characters of three
  // bytes.
  const ValueCase cases[] = {
      // integers
      {"0", "0"},
      {"-11", "-11"},
      {"96", "96"},
      {"$FF", "255"},
      {"$00ff8000", "16744448"},
      {"-$10", "-16"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"$7FFFFFFFFFFFFFFF", "9223372036854775807"},
      // floats
      {"1.5", "F1.5"},
      {"-0.25", "F-0.25"},
      {"1.5E3", "F1500"},
      {"2e-1", "F0.20000000000000001"},
      {"1E+2", "F100"},
      {"123456789012345678901234.5", "F1.2345678901234569e+23"},
      // strings: quotes, #codes (decimal and hex), concatenation, '+' across lines
      {"''", "''"},
      {"'Panel1'", "'Panel1'"},
      {"'it''s'", "'it's'"},
      {"''''", "'''"},
      {"'a'#13#10'b'", "'a\r\nb'"},
      {"#$41#66'c'", "'ABc'"},
      {"#0'x'", std::string("'\0x'", 4)},
      {"'ab' +\n    'cd' +\n    #69", "'abcdE'"},
      {"#55357#56832", "'\xF0\x9F\x98\x80'"},                        // a surrogate pair split over two codes
      {"'\xED\x95\x9C\xEA\xB8\x80'", "'\xED\x95\x9C\xEA\xB8\x80'"},  // UTF-8 text as is
      // identifiers
      {"alClient", "alClient"},
      {"DEFAULT_CHARSET", "DEFAULT_CHARSET"},
      {"Form1.Button1", "Form1.Button1"},
      // sets
      {"[]", "[]"},
      {"[fsBold]", "[fsBold]"},
      {"[ fsBold , fsItalic ]", "[fsBold,fsItalic]"},
      // lists
      {"()", "()"},
      {"(\n  'a'\n  'b')", "('a' 'b')"},
      {"(1 alTop 'x' (2 3) [a])", "(1 alTop 'x' (2 3) [a])"},
      // collection items
      {"<>", "<>"},
      {"<\n  item\n    Width = 50\n  end\n  item\n    Text = 'x'\n    Bevel = pbNone\n  end>",
       "<item(Width=50) item(Text='x' Bevel=pbNone)>"},
      {"< ITEM End >", "<item()>"},
      // binary
      {"{}", "{}"},
      {"{\n  0A1b\n  FF00}", "{0A1BFF00}"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.resource);
    try {
      EXPECT_EQ(Render(ParseValue(c.resource)), c.expected);
    } catch (const EParserError& e) {
      // Catching inside the loop reports the parser's message under the trace of this case and
      // lets the remaining cases run.
      ADD_FAILURE() << e.Message;
    }
  }
}

// Each text holds a root F with one child M, so the same checks serve every case, and the line of
// M shows how line ends were counted.
TEST(DfmParser, AcceptsInheritedInlineKeywordCaseLineEndingsAndByteOrderMark) {
  struct Case {
    const char* name;
    std::string text;
    int memoLine;
  };
  const Case cases[] = {
      {"inherited and inline", "inherited F: TF\n  inline M: TM\n  end\nend", 2},
      {"upper-case keywords", "OBJECT F: TF\n  Object M: TM\n  END\nEnd", 2},
      {"CR LF", "object F: TF\r\n  X = 1\r\n  object M: TM\r\n  end\r\nend\r\n", 3},
      {"CR only", "object F: TF\r\r  object M: TM\r  end\rend", 3},
      {"byte order mark", "\xEF\xBB\xBFobject F: TF\n\n\n  object M: TM\n  end\nend", 4},
      {"tabs and blank lines", "\n\tobject F: TF\n\n\tobject M: TM end end\n\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDfmObject root = Parse(c.text);
    EXPECT_EQ(root.Name, "F");
    EXPECT_EQ(root.ClassName, "TF");
    // Children[0] is read next, so a wrong count must stop the test here. It also skips the cases
    // that follow.
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].Name, "M");
    EXPECT_EQ(root.Children[0].Line, c.memoLine);
  }
}

// `text` is a std::string so that a case can hold a NUL byte in the middle; the length 18 given
// for that case keeps the "end" behind it.
struct BadCase {
  const char* name;
  std::string text;
  int line;
  const char* detail;  // the message after "Error in form resource TEST, line N: " starts with it
};

TEST(DfmParser, RejectsMalformedTextNamingResourceAndLine) {
  const std::string deepList = "object A: TA\n  P = " + std::string(100000, '(');
  std::string deepObjects;
  for (int i = 0; i < 1000; ++i) deepObjects += "object A: TA\n";
  const BadCase cases[] = {
      {"empty", "", 1, "object expected but end of text found"},
      {"not an object", "form A: TA\nend", 1, "object expected but 'f' found"},
      {"missing end", "object Form1: TForm1\n  Left = 0\n", 3, "end of object Form1 (line 1) expected"},
      {"child without end", "object A: TA\n  object B: TB\n    Left = 0\nend\n", 5,
       "end of object A (line 1) expected"},
      {"no class name", "object : TA\nend", 1, "Object name or class name expected but ':' found"},
      {"no equals sign", "object A: TA\n  Left 5\nend", 2, "'=' after Left expected but '5' found"},
      {"property after child", "object A: TA\n  object B: TB\n  end\n  Left = 1\nend", 4, "object or end expected"},
      {"text after the root", "object A: TA\nend\nobject B: TB\nend", 3, "Text after the end of the root object"},
      {"no value", "object A: TA\n  Left =\n", 3, "Property value expected but end of text found"},
      {"bad value character", "object A: TA\n  Left = @\nend", 2, "Property value expected but '@' found"},
      {"control byte", std::string("object A: TA\n  \x01 = 1\nend"), 2, "Property name expected but byte $01 found"},
      {"NUL byte", std::string("object A: TA\n\0\nend", 18), 2, "Property name expected but byte $00 found"},
      {"unterminated string at line end", "object A: TA\n  Caption = 'abc\nend", 2, "Unterminated string"},
      {"unterminated string at text end", "object A: TA\n  Caption = 'abc", 2, "Unterminated string"},
      {"character code too large", "object A: TA\n  C = #99999999\nend", 2, "Invalid character code #99999999"},
      {"hex character code too large", "object A: TA\n  C = #$110000\nend", 2, "Invalid character code #$110000"},
      {"no character code", "object A: TA\n  C = 'a'#\nend", 2, "Character code after '#' expected"},
      {"lone high surrogate", "object A: TA\n  C = 'a'#55357'b'\nend", 2, "Invalid character code: unpaired surrogate"},
      {"lone low surrogate", "object A: TA\n  C = #56832\nend", 2, "Invalid character code: unpaired surrogate"},
      {"surrogates reversed", "object A: TA\n  C = #56832#55357\nend", 2, "Invalid character code: unpaired surrogate"},
      {"surrogate on a later line", "object A: TA\n  C = 'a' +\n  #55357\nend", 2,
       "Invalid character code: unpaired surrogate"},
      {"invalid UTF-8", "object A: TA\n  C = '\xFF'\nend", 2, "Invalid UTF-8 text in string"},
      {"overlong UTF-8", "object A: TA\n  C = '\xC0\xAF'\nend", 2, "Invalid UTF-8 text in string"},
      {"UTF-8 cut short", "object A: TA\n  C = '\xEC\x9D'\nend", 2, "Invalid UTF-8 text in string"},
      {"plus without string", "object A: TA\n  C = 'a' +\n\n  5\nend", 4, "String after '+' expected but '5' found"},
      {"integer too large", "object A: TA\n  N = 9223372036854775808\nend", 2, "Number out of range"},
      {"integer far too large", "object A: TA\n  N = 99999999999999999999999999\nend", 2, "Number out of range"},
      {"integer too small", "object A: TA\n  N = -9223372036854775809\nend", 2, "Number out of range"},
      {"hex too large", "object A: TA\n  N = $10000000000000000\nend", 2, "Number out of range"},
      {"negative hex too large", "object A: TA\n  N = -$8000000000000001\nend", 2, "Number out of range"},
      {"float too large", "object A: TA\n  N = 1E999\nend", 2, "Number out of range"},
      {"letters after a number", "object A: TA\n  N = 12abc\nend", 2, "End of number expected but 'a' found"},
      {"float suffix", "object A: TA\n  N = 1.5s\nend", 2, "End of number expected but 's' found"},
      {"trailing dot", "object A: TA\n  N = 1.\nend", 2, "End of number expected but '.' found"},
      {"lone minus", "object A: TA\n  N = -\nend", 2, "Number expected but byte $0A found"},
      {"dollar without digits", "object A: TA\n  N = $\nend", 2, "Hexadecimal digit expected"},
      {"set element missing", "object A: TA\n  S = [a, ]\nend", 2, "Set element expected but ']' found"},
      {"set without comma", "object A: TA\n  S = [a b]\nend", 2, "',' or ']' expected but 'b' found"},
      {"number in set", "object A: TA\n  S = [1]\nend", 2, "Set element expected but '1' found"},
      {"unterminated set", "object A: TA\n  S = [a,\n", 3, "Set element expected but end of text found"},
      {"unterminated list", "object A: TA\n  L = (\n    'a'\nend", 4, "')' expected but end of text found"},
      {"items without item", "object A: TA\n  I = < Width = 1 >\nend", 2, "item or '>' expected but 'W' found"},
      {"item without end", "object A: TA\n  I = <\n    item\n      Width = 1\n  >\nend", 5,
       "Property name expected but '>' found"},
      {"item cut off", "object A: TA\n  I = <\n    item\n", 4, "end of item (line 3) expected but end of text found"},
      {"item order index", "object A: TA\n  I = < item [0] end >\nend", 2, "Property name expected but '[' found"},
      {"odd binary digits", "object A: TA\n  B = {\n    0A1\n  }\nend", 4,
       "Odd number of hexadecimal digits in binary value"},
      {"bad binary digit", "object A: TA\n  B = { 0G }\nend", 2, "Hexadecimal digit or '}' expected but 'G' found"},
      {"unterminated binary", "object A: TA\n  B = { 0A", 2, "Hexadecimal digit or '}' expected but end of text found"},
      {"values nested without end", deepList, 2, "Values nested too deeply"},
      {"objects nested without end", deepObjects, 202, "Objects nested too deeply"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Parse(c.text);
      ADD_FAILURE() << "parsed without error";
    } catch (const EParserError& e) {
      const std::string prefix = "Error in form resource TEST, line " + std::to_string(c.line) + ": ";
      // Only as much of the message is compared as the case spells out, so a detail such as
      // "object or end expected" may leave off the ending. substr stops at the end of a message
      // that is too short, which then compares unequal instead of throwing.
      EXPECT_EQ(e.Message.substr(0, prefix.size() + std::string(c.detail).size()), prefix + c.detail) << e.Message;
    }
  }
}

TEST(DfmParser, EveryTruncationOfAFormIsAnErrorOnOneOfItsLines) {
  const std::string form = kSampleForm;
  // The last "end" in the text is the one that closes Form3.
  const std::size_t rootEnd = form.rfind("end");
  // The longest piece tried stops after "en" of the root's end, so each piece lacks at least the
  // last letter and has to be refused.
  for (std::size_t length = 0; length < rootEnd + 3; ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    try {
      // The rest of the form still lies in memory behind the shortened view. A parser that read
      // past the length it was given would find the missing text there and succeed, which the next
      // line reports.
      Parse(std::string_view(form).substr(0, length));
      ADD_FAILURE() << "parsed without error";
    } catch (const EParserError& e) {
      const std::string prefix = "Error in form resource TEST, line ";
      // An ASSERT, because the number is cut out right after this prefix: with a different message
      // substr or stoi could throw from inside the handler.
      ASSERT_EQ(e.Message.substr(0, prefix.size()), prefix);
      const int line = std::stoi(e.Message.substr(prefix.size()));
      EXPECT_GE(line, 1);
      EXPECT_LE(line, 26);
    }
  }
  // With the final "end" complete the form is valid, though the newline after it is still cut off.
  // This shows that the loop stopped at the right place.
  EXPECT_NO_THROW(Parse(std::string_view(form).substr(0, rootEnd + 3)));
}

// Bytes changed at every position of a real form: each result is a tree or an
// EParserError, never another exception, a crash or undefined behaviour (run under
// the sanitizer build to see the last).
TEST(DfmParser, DamagedFormsParseOrFailCleanly) {
  const std::string form = kSampleForm;
  // Mostly characters that open or continue a token: quotes, brackets, signs and the marks of
  // codes and hexadecimal numbers. The byte FF can't occur in valid UTF-8, and '9' can lengthen a
  // number or spoil a word.
  const char replacements[] = {'\0', '\'', '#', '(', '<', '{', '[', '$', '-', '+', '\xFF', '9'};
  int failures = 0;
  for (std::size_t at = 0; at < form.size(); ++at) {
    for (const char replacement : replacements) {
      // A fresh copy for each replacement, so exactly one position is changed at a time and the
      // offset in the message points to it.
      std::string damaged = form;
      damaged[at] = replacement;
      try {
        Parse(damaged);
      } catch (const EParserError&) {
        // A rejection is as good as a tree here, since many replacements leave a valid form: '9'
        // in place of the 0 in "Left = 0", for example.
        ++failures;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "at " << at << ": unexpected exception " << e.what();
      }
    }
  }
  // If nothing was refused, the damage never reached the parser's error paths and the loop above
  // proved little.
  EXPECT_GT(failures, 0);
}

}  // namespace
