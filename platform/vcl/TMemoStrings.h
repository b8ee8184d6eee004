// A memo's Lines.
//
// Implements: TStrings over a memo: while the memo has a window, its lines are the
// paragraphs of the text the user sees and edits there; before the window exists
// (and after it is destroyed) they are kept by the memo.
// Leaves out: lines made by soft wrapping; a wrapped paragraph is still one line.
#pragma once

#include "TStrings.h"

namespace Vcl {

class TMemo;

class TMemoStrings : public TStrings {
 public:
  VCL_CLASS_NAME(TMemoStrings)

  // The lines of `memo`, which outlives this object.
  explicit TMemoStrings(TMemo& memo) : FMemo(memo) {}

 protected:
  std::vector<String> ReadLines() const override;
  void WriteLines(const std::vector<String>& lines) override;

 private:
  TMemo& FMemo;
};

}  // namespace Vcl
