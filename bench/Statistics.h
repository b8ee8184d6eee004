// Summaries of repeated timings and sizes for the benchmark's table.
//
// Implements: median, minimum and nearest-rank percentiles of a sample.
// Leaves out: means and deviations; the samples are few and skewed, so the table
// reports order statistics only.
#pragma once

#include <vector>

// Order statistics of one sample; all zero, and `count` 0, for an empty sample.
struct Summary {
  int count = 0;
  double minimum = 0;
  double median = 0;  // the middle value, or the mean of the two middle ones
  double p90 = 0;     // nearest rank: the smallest value at or above 90 % of the sample
  double maximum = 0;
};

// Summarises `values` (any order; the units are the caller's).
Summary Summarise(std::vector<double> values);
