/*
 * Forwards both reading and writing to the memo, keeping no lines itself.
 */
#include "TMemoStrings.h"

#include "TMemo.h"

namespace Vcl {

std::vector<String> TMemoStrings::ReadLines() const { return FMemo.ReadLines(); }

void TMemoStrings::WriteLines(const std::vector<String>& lines) { FMemo.WriteLines(lines); }

}  // namespace Vcl
