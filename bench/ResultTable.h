// The benchmark's table: one row per figure, one column per program, and the ratio of
// the program to the floor.
//
// Implements: rows of optional figures printed in aligned plain-text columns.
// Leaves out: other output formats; the table is read by people and pasted into
// bench/README.md.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class ResultTable {
 public:
  // Columns after the metric's name: one per program, `columns[0]` the program and
  // `columns[1]` the floor its ratio is taken against.
  explicit ResultTable(std::vector<std::string> columns);

  // Adds a row; a missing value (a program that failed) prints as "-".
  void AddRow(const std::string& metric, const std::vector<std::optional<double>>& values, int decimals);

  // Prints the table, each row ending with columns[0] / columns[1].
  void Print(std::ostream& out) const;

 private:
  struct Row {
    std::string metric;
    std::vector<std::optional<double>> values;
    int decimals = 0;
  };

  std::vector<std::string> columns_;
  std::vector<Row> rows_;
};
