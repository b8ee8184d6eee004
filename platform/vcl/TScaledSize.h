// One size of a control that follows changes of pixel density without drifting.
//
// Implements: scaling by M/D with the rule every size of a form resource is scaled by
// (M/D times the size, truncated towards zero, held to the 32-bit range), always from
// the value the size had when it was last set from outside and by the product of the
// changes since, so that a size taken to another density and back is the size it was,
// to the pixel, whatever rounding happened on the way (96 -> 144 -> 96 gives 19 for 19,
// not 18).
// Leaves out: anything but integers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace Vcl {

class TScaledSize {
 public:
  // The size `current` scaled by M/D. When `current` is what the last call returned,
  // nothing has set it since, and it is scaled from the size before that call.
  int Rescale(int current, int M, int D) {
    if (D == 0) return current;
    // Rebased when set from outside, and when the product of the changes would grow past
    // 31 bits (a long run of changes whose factors do not cancel): from there the size is
    // scaled from what it is now.
    const std::int64_t m = M, d = D;
    const auto magnitude = [](std::int64_t v) { return std::max<std::int64_t>(1, v < 0 ? -v : v); };
    const bool tooLarge = magnitude(FM) > kFactorLimit / magnitude(m) || magnitude(FD) > kFactorLimit / magnitude(d);
    if (!FScaled || current != FLast || tooLarge) {
      FBase = current;
      FM = 1;
      FD = 1;
    }
    FM *= m;
    FD *= d;
    if (FD < 0) {
      FM = -FM;
      FD = -FD;
    }
    const std::int64_t common = std::gcd(FM, FD);
    if (common > 1) {
      FM /= common;
      FD /= common;
    }
    FLast = Scale(FBase, FM, FD);
    FScaled = true;
    return FLast;
  }

  // v times M/D, truncated towards zero, within the 32-bit range.
  static int Scale(std::int64_t v, std::int64_t M, std::int64_t D) {
    if (D == 0) return static_cast<int>(v);
    const std::int64_t scaled = v * M / D;
    return static_cast<int>(
        std::clamp<std::int64_t>(scaled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }

 private:
  static constexpr std::int64_t kFactorLimit = std::int64_t{1} << 31;

  bool FScaled = false;
  int FBase = 0;        // the size when it was last set from outside
  std::int64_t FM = 1;  // the product of the changes since, M over D, in lowest terms
  std::int64_t FD = 1;
  int FLast = 0;  // what the last call returned
};

}  // namespace Vcl
