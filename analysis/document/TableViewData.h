#pragma once
// The Table View's data model as far as it is built: the columns the settings show (their ids,
// header names and the analysis outputs that fill them), the format of each column (its
// significant figures) and the column-settings block of the document stream.
#include <cstdint>
#include <map>
#include <vector>

#include "analysis/settings/AnalysisSettings.h"
#include "foundation/BinStream.h"
#include "foundation/String.h"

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

// Column ids: 0 TimeDate, 1 to 15 the measurements, 16 First Cycle, 17 Last Cycle, 18 Used;
// the row-header column is kRowHeaderColumn.
constexpr std::int32_t kTimeDateColumn = 0;
constexpr std::int32_t kFirstCycleColumn = 16;
constexpr std::int32_t kLastCycleColumn = 17;
constexpr std::int32_t kUsedColumn = 18;
constexpr std::int32_t kRowHeaderColumn = 20;
// The measurement number of a column that no analysis output fills.
constexpr std::int32_t kNoMeasurement = 17;

// A column's header name and the analysis output that fills it.
struct ColumnDescription {
  MVN::String name;
  std::int32_t measurement = kNoMeasurement;
};

// The name and measurement of a column id for the settings' pressure type; an id outside 0 to
// 18 (and an arterial id above 11) has an empty name and measurement 0.
ColumnDescription DescribeColumnName(std::int32_t columnId, const AnalysisSettings& settings);

class VSTableViewData {
 public:
  // Lists the ids the column flags show (TimeDate, the shown measurements, First Cycle, Last
  // Cycle, Used) and gives the column count, the row-header column included.
  std::uint32_t RebuildColumns(const bool (&columnShown)[kColumnFlags]);
  // The id at that index of the column list; kRowHeaderColumn for a negative index, and for
  // one beyond the list.
  std::int32_t ColumnIdAt(std::int32_t index) const;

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
  std::vector<std::int32_t> columns_;
  TableViewSettings settings_;
};

}  // namespace Vasora
