/*
 * Keeps a grid of texts as one vector per row, so that sorting and moving rows shift whole vectors
 * and the cells of a row stay together. The column count is fixed at construction, and each row as
 * well as the list of choices has that length. Reads outside the table answer shared empty
 * constants, and writes there do nothing.
 */
#include "controls/auxgrid/TextTable.h"

#include <algorithm>
#include <utility>

namespace AuxGrid {

namespace {
const std::wstring kNoText;
const std::vector<std::wstring> kNoChoices;
}  // namespace

// Negative sizes count as 0. columns_ has to stay declared before rows_ and choices_, whose
// initialisers read the clamped value.
TextTable::TextTable(int rows, int columns)
    : columns_(std::max(columns, 0)),
      rows_(static_cast<size_t>(std::max(rows, 0)), std::vector<std::wstring>(static_cast<size_t>(columns_))),
      choices_(static_cast<size_t>(columns_)) {}

const std::wstring& TextTable::Text(int row, int column) const {
  return Contains(row, column) ? rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] : kNoText;
}

void TextTable::SetText(int row, int column, const std::wstring& text) {
  if (Contains(row, column)) rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

void TextTable::SetChoices(int column, std::vector<std::wstring> choices) {
  if (column >= 0 && column < columns_) choices_[static_cast<size_t>(column)] = std::move(choices);
}

const std::vector<std::wstring>& TextTable::Choices(int column) const {
  return column >= 0 && column < columns_ ? choices_[static_cast<size_t>(column)] : kNoChoices;
}

void TextTable::SortBy(int column, bool ascending) {
  if (column < 0 || column >= columns_) return;
  const size_t c = static_cast<size_t>(column);
  // Descending order swaps the operands instead of negating the result, which keeps the comparison
  // strict and equal rows in their order.
  std::stable_sort(rows_.begin(), rows_.end(), [c, ascending](const auto& a, const auto& b) {
    return ascending ? a[c] < b[c] : b[c] < a[c];
  });
}

int TextTable::MoveRows(std::vector<int> rows, int target) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int row) { return row < 0 || row >= RowCount(); }),
             rows.end());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return -1;
  target = std::clamp(target, 0, RowCount());
  std::vector<std::vector<std::wstring>> moved;
  std::vector<std::vector<std::wstring>> kept;
  int insertAt = 0;
  for (int row = 0; row < RowCount(); ++row) {
    const bool isMoved = std::binary_search(rows.begin(), rows.end(), row);
    // Counts the unmoved rows in front of target. With rows A B C D, moving {0, 2} to 3 counts
    // only B, so the result is B A C D and the answer is 1.
    if (row < target && !isMoved) ++insertAt;
    (isMoved ? moved : kept).push_back(std::move(rows_[static_cast<size_t>(row)]));
  }
  kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  rows_ = std::move(kept);
  return insertAt;
}

}  // namespace AuxGrid
