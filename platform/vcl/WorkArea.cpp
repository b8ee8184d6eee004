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

RECT FittedOnWorkArea(const RECT& outer, const RECT& work) {
  // The start and the end along one side: no longer than the work area, and within it.
  const auto fit = [](LONG from, LONG to, LONG workFrom, LONG workTo, LONG* fittedFrom, LONG* fittedTo) {
    const LONG length = std::min(to - from, std::max<LONG>(workTo - workFrom, 0));
    *fittedFrom = std::clamp(from, workFrom, std::max(workFrom, workTo - length));
    *fittedTo = *fittedFrom + length;
  };
  RECT fitted{};
  fit(outer.left, outer.right, work.left, work.right, &fitted.left, &fitted.right);
  fit(outer.top, outer.bottom, work.top, work.bottom, &fitted.top, &fitted.bottom);
  return fitted;
}

}  // namespace Native
