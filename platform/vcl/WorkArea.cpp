#include "WorkArea.h"

#include <algorithm>

namespace Native {

RECT KeptOnWorkArea(const RECT& outer, const RECT& work) {
  // The shift that brings `from` onto [workFrom, workTo) along one side, when the
  // window does not fit along it.
  const auto shift = [](LONG from, LONG to, LONG workFrom, LONG workTo) -> LONG {
    if (to - from <= workTo - workFrom) return 0;
    return std::clamp(from, workFrom, std::max(workFrom, workTo - 1)) - from;
  };
  const LONG dx = shift(outer.left, outer.right, work.left, work.right);
  const LONG dy = shift(outer.top, outer.bottom, work.top, work.bottom);
  return RECT{outer.left + dx, outer.top + dy, outer.right + dx, outer.bottom + dy};
}

}  // namespace Native
