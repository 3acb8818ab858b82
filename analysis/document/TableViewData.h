#pragma once
// The Table View's data model as far as the document stores it: the format of each column
// (its significant figures) and the column-settings block of the document stream.
#include <cstdint>
#include <map>

#include "foundation/BinStream.h"

namespace Vasora {

// How one column's values are written.
struct ColumnFormat {
  // The column id of an entry that has not been given a format yet.
  static constexpr std::int32_t kUnsetColumn = 20;
  static constexpr std::int32_t kDefaultSignificantFigures = 6;

  std::int32_t significantFigures = -1;
  std::int32_t columnId = kUnsetColumn;

  // False for First Cycle, Last Cycle and Used, which show whole numbers.
  bool UsesSignificantFigures() const;
};

// The column formats by column id, and the format dialog's "apply to all columns" choice
// (which is not stored).
struct TableViewSettings {
  bool applyToAll = false;
  std::map<std::int32_t, ColumnFormat> formats;

  // The column's entry, made on demand and given the default figures when unset.
  ColumnFormat& FormatFor(std::int32_t columnId);
  // Sets the figures of every entry present, not of columns never formatted.
  void SetAllSignificantFigures(std::int32_t figures);
};

class VSTableViewData {
 public:
  TableViewSettings& Settings() { return settings_; }
  const TableViewSettings& Settings() const { return settings_; }

  // -1, version 2, {key, 1, significant figures, column id} per entry in key order, then 20,
  // 20. Always true: a failed write leaves its mark on the writer.
  bool SaveState(MVN::BinOStream& out) const;
  // Reads that block, or the older form (a count n, then n + 1 values that are dropped).
  // False for another version (after reading two values), for a block cut short (the entries
  // read before stay) and for a block whose end is not as written.
  bool LoadState(MVN::BinIStream& in);

 private:
  TableViewSettings settings_;
};

}  // namespace Vasora
