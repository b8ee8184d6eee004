/*
 * Sorts its own copy of the sample, then reads each statistic off by position.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

Summary Summarise(std::vector<double> values) {
  Summary summary;
  if (values.empty()) return summary;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  summary.count = static_cast<int>(n);
  summary.minimum = values.front();
  summary.maximum = values.back();
  summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  // Ranks count from 1: four values give ceil(3.6) = 4, so index 3, the largest.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(n)));
  summary.p90 = values[std::max<std::size_t>(rank, 1) - 1];
  return summary;
}
