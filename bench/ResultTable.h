// The benchmark's table: one row per figure, one column per program, and the ratios of
// the program to each baseline.
//
// Implements: rows of optional figures printed in aligned plain-text columns.
// Leaves out: other output formats; the table is read by people and pasted into
// bench/README.md.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class ResultTable {
 public:
  // Columns after the metric's name: one per program, `columns[0]` the program; then
  // one column of the ratio of the program to each of `ratioTo` (indexes of columns).
  ResultTable(std::vector<std::string> columns, std::vector<std::size_t> ratioTo);

  // Adds a row; a missing value (a program that failed) prints as "-".
  void AddRow(const std::string& metric, const std::vector<std::optional<double>>& values, int decimals);

  // Prints the table, each row ending with columns[0] / columns[i] for each i of ratioTo.
  void Print(std::ostream& out) const;

 private:
  struct Row {
    std::string metric;
    std::vector<std::optional<double>> values;
    int decimals = 0;
  };

  std::vector<std::string> columns_;
  std::vector<std::size_t> ratioTo_;
  std::vector<Row> rows_;
};
