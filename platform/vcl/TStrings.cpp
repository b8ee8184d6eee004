/*
 * Implements list operations on top of two virtual calls: an edit reads all the lines, changes
 * that copy and writes the whole list back. Indices are checked before WriteLines, so a bad one
 * raises with the storage untouched.
 */
#include "TStrings.h"

namespace Vcl {

int TStrings::Count() const { return static_cast<int>(ReadLines().size()); }

void TStrings::CheckIndex(int index, int count) const {
  if (index < 0 || index >= count) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

String TStrings::Strings(int index) const {
  const std::vector<String> lines = ReadLines();
  CheckIndex(index, static_cast<int>(lines.size()));
  return lines[index];
}

void TStrings::SetStrings(int index, const String& line) {
  std::vector<String> lines = ReadLines();
  CheckIndex(index, static_cast<int>(lines.size()));
  lines[index] = line;
  WriteLines(lines);
}

int TStrings::Add(const String& line) {
  std::vector<String> lines = ReadLines();
  lines.push_back(line);
  WriteLines(lines);
  return static_cast<int>(lines.size()) - 1;
}

void TStrings::Insert(int index, const String& line) {
  std::vector<String> lines = ReadLines();
  // One more than the line count is allowed, so an index equal to Count inserts at the end.
  CheckIndex(index, static_cast<int>(lines.size()) + 1);
  lines.insert(lines.begin() + index, line);
  WriteLines(lines);
}

void TStrings::Delete(int index) {
  std::vector<String> lines = ReadLines();
  CheckIndex(index, static_cast<int>(lines.size()));
  lines.erase(lines.begin() + index);
  WriteLines(lines);
}

void TStrings::Clear() { WriteLines({}); }

void TStrings::Assign(const std::vector<String>& lines) { WriteLines(lines); }

String TStrings::Text() const {
  String text;
  for (const String& line : ReadLines()) text += line + LineBreak;
  return text;
}

void TStrings::SetText(const String& text) {
  std::vector<String> lines;
  String line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF counts as one break, so the LF is skipped: "a\r\n\r\nb" gives "a", an empty line and
      // "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Only text after the last break is still pending here, so "a" and "a\r\n" both give one line.
  if (!line.empty()) lines.push_back(line);
  WriteLines(lines);
}

}  // namespace Vcl
