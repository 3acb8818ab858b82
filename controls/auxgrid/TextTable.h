#pragma once
// AuxGrid::TextTable: the auxiliary grid's own data source, a small in-memory table of texts
// (rows x columns). A column may declare the choices its cells take; the grid edits such a
// column with a drop-down list. Rows can be sorted by a column and moved as a block.
#include <string>
#include <vector>

namespace AuxGrid {

class TextTable {
 public:
  TextTable(int rows, int columns);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int ColumnCount() const { return columns_; }
  // Empty outside the table.
  const std::wstring& Text(int row, int column) const;
  void SetText(int row, int column, const std::wstring& text);
  // The choices of a column (none: a column of free text).
  void SetChoices(int column, std::vector<std::wstring> choices);
  const std::vector<std::wstring>& Choices(int column) const;

  // Orders the rows by the texts of a column, keeping the order of equal ones.
  void SortBy(int column, bool ascending);
  // Moves the rows (any order, duplicates ignored) together, in their order, in front of
  // target (0 ... RowCount; a row index counted before the move). Answers the index that
  // the first moved row has afterwards, -1 when there is nothing to move.
  int MoveRows(std::vector<int> rows, int target);

 private:
  bool Contains(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < columns_;
  }

  int columns_;
  std::vector<std::vector<std::wstring>> rows_;
  std::vector<std::vector<std::wstring>> choices_;
};

}  // namespace AuxGrid
