// Lists of strings, as a memo's Lines are.
//
// Implements: the abstract TStrings with Count, Strings / operator[], Add, Insert,
// Delete, Clear, Assign from a vector, and Text / SetText (each line followed by
// LineBreak; SetText splits at CR LF, LF or CR). A storage class provides only
// reading and writing the whole list, so every edit goes through one place.
// Leaves out: objects attached to strings, names and values, sorting, duplicates,
// BeginUpdate / EndUpdate, files and streams.
#pragma once

#include <vector>

#include "TPersistent.h"

namespace Vcl {

class TStrings : public TPersistent {
 public:
  VCL_CLASS_NAME(TStrings)

  // What ends each line of Text: the platform's line break.
  static constexpr const char* LineBreak = "\r\n";

  // The number of lines.
  int Count() const;
  // The line at `index`; raises Exception "List index out of bounds (n)" outside 0..Count-1.
  String Strings(int index) const;
  // The line at `index`, as Strings(index).
  String operator[](int index) const { return Strings(index); }
  // Replaces the line at `index`.
  void SetStrings(int index, const String& line);
  // Appends a line and returns its index.
  int Add(const String& line);
  // Inserts a line before `index` (Count appends).
  void Insert(int index, const String& line);
  // Removes the line at `index`.
  void Delete(int index);
  // Removes every line.
  void Clear();
  // Replaces every line.
  void Assign(const std::vector<String>& lines);
  // Every line in order.
  std::vector<String> ToVector() const { return ReadLines(); }

  // Every line followed by LineBreak.
  String Text() const;
  // Replaces the lines by those of `text`; a final line break ends the last line
  // rather than starting an empty one.
  void SetText(const String& text);

 protected:
  // The storage's lines, in order.
  virtual std::vector<String> ReadLines() const = 0;
  // Replaces the storage's lines.
  virtual void WriteLines(const std::vector<String>& lines) = 0;

 private:
  void CheckIndex(int index, int count) const;
};

}  // namespace Vcl
