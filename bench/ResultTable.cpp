/*
 * Collects benchmark figures row by row, then prints them as aligned text. The constructor and
 * AddRow reject column indexes and row lengths that do not fit, so Print can index each row's
 * values without checking. Print formats all cells before writing any, because a column's width
 * depends on its longest cell.
 */
#include "ResultTable.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {

std::string Format(const std::optional<double>& value, int decimals) {
  if (!value) return "-";
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << *value;
  return text.str();
}

}  // namespace

ResultTable::ResultTable(std::vector<std::string> columns, std::vector<std::size_t> ratioTo)
    : columns_(std::move(columns)), ratioTo_(std::move(ratioTo)) {
  // Column 0 is the numerator of each ratio, so only the columns after it can be denominators.
  for (const std::size_t i : ratioTo_)
    if (i == 0 || i >= columns_.size()) throw std::invalid_argument("a ratio to a column that is not a baseline");
}

void ResultTable::AddRow(const std::string& metric, const std::vector<std::optional<double>>& values, int decimals) {
  if (values.size() != columns_.size()) throw std::invalid_argument("one value per column");
  rows_.push_back({metric, values, decimals});
}

void ResultTable::Print(std::ostream& out) const {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> header{"metric"};
  header.insert(header.end(), columns_.begin(), columns_.end());
  for (const std::size_t i : ratioTo_) header.push_back(columns_[0] + "/" + columns_[i]);
  cells.push_back(header);
  for (const Row& row : rows_) {
    std::vector<std::string> line{row.metric};
    for (const auto& value : row.values) line.push_back(Format(value, row.decimals));
    for (const std::size_t i : ratioTo_) {
      std::optional<double> ratio;
      // The ratio stays empty, and prints as "-", when either figure is missing or the denominator
      // is not positive; 3.0 against 2.0 prints as 1.50.
      if (row.values[0] && row.values[i] && *row.values[i] > 0) ratio = *row.values[0] / *row.values[i];
      line.push_back(Format(ratio, 2));
    }
    cells.push_back(line);
  }

  // Every line has as many cells as the header, so widths[i] stays in range.
  std::vector<std::size_t> widths(header.size(), 0);
  for (const auto& line : cells)
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  for (const auto& line : cells) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      // The metric's name reads left-aligned, the figures right-aligned.
      if (i == 0)
        out << std::left << std::setw(static_cast<int>(widths[i])) << line[i];
      else
        out << "  " << std::right << std::setw(static_cast<int>(widths[i])) << line[i];
    }
    out << '\n';
  }
}
