#pragma once
// The Table View's data model: a counted object that gives the table-view framework every
// cell of its two grids (one row per cycle group of the document with its measurements, and
// the summary rows Avg, Min, Max and Count), the columns the settings show with their headers
// and units, the format of each column (its significant figures), the column-settings block of
// the document stream, and the table's tab-separated text export.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "analysis/document/CycleDetector.h"
#include "analysis/measure/CycleRecord.h"
#include "analysis/settings/AnalysisSettings.h"
#include "foundation/BinStream.h"
#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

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

// Room for the longest text of a value in a column's format, with its end: a sign, 17 figures,
// a point and "e-308", or "0.000" before the figures.
constexpr std::size_t kTableValueCharacters = 32;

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

// The grids: only kSummaryGrid is tested; any other value means the main grid.
constexpr ULONG kMainGrid = 8;
constexpr ULONG kSummaryGrid = 16;

// A column's header name, its unit and the analysis output that fills it.
struct ColumnDescription {
  MVN::String name;
  std::int32_t measurement = kNoMeasurement;
  MVN::String unit;
};

// The name and measurement of a column id for the settings' pressure type; an id outside 0 to
// 18 (and an arterial id above 11) has an empty name and measurement 0.
ColumnDescription DescribeColumnName(std::int32_t columnId, const AnalysisSettings& settings);
// The measurement alone, without loading the name.
std::int32_t ColumnMeasurement(std::int32_t columnId, const AnalysisSettings& settings);

// The statistics of one column of the main grid, over the texts its cells show.
struct ColumnSummary {
  double average = 0;
  double maximum = 0;
  double minimum = 0;
  std::int32_t count = 0;
};

// What the model reads of its document. The document's own (VSTableViewData::Create with the
// document) answers from the document and its cycle detector.
class TableViewSource {
 public:
  virtual ~TableViewSource() = default;
  virtual const AnalysisSettings& Settings() const = 0;
  virtual std::size_t GroupCount() const = 0;
  // {CycleGroup::kNoRecord, ...} for an index outside.
  virtual CycleGroup Group(std::size_t index) const = 0;
  // The host's time text of a cycle.
  virtual MVN::String CycleTime(std::size_t cycle) const = 0;
  // The analysis function's records of a host record for one output, started at the record's
  // start, with the record's length; null when none can be made.
  virtual MVN::COMPtr<ZEF::IEnumEventEx> CreateAnalysisEnum(std::int32_t record, std::int32_t output,
                                                           LONG& length) = 0;
  // The unit of an analysis output for the settings' pressure type and source channel.
  virtual MVN::String UnitText(std::int32_t output) const = 0;
};

class Doc;

class VSTableViewData final
    : public MVN::SimpleUnknownImp3<ITableDataManager, ITableStoredRowInfo, ITableCellCharacters> {
 public:
  // A model over the document and its cycle detector (neither owned), with one reference.
  static MVN::COMPtr<VSTableViewData> Create(Doc& doc, CycleDetector& detector);
  // A model over any source; a null source gives a table without groups.
  static MVN::COMPtr<VSTableViewData> Create(std::unique_ptr<TableViewSource> source);
  ~VSTableViewData() override;

  // ITableDataManager. Row 0 is the header row, column 0 the row-header column. S_FALSE, the
  // text untouched, for a summary cell beyond the statistics of the last ComputeSummary.
  HRESULT STDMETHODCALLTYPE GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) override;
  // 0x10 for a header cell, 0x20 for a row header, 0 otherwise.
  HRESULT STDMETHODCALLTYPE GetCellFlags(ULONG grid, int row, int column, ULONG* flags) override;
  // Rebuilds the column list from the column flags: the columns with the row-header column.
  HRESULT STDMETHODCALLTYPE GetCount(ULONG grid, ULONG* count) override;
  HRESULT STDMETHODCALLTYPE GetExtraText(ULONG grid, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetTableTitle(ULONG grid, MVN::IMVNString** text) override;
  // ITableStoredRowInfo: the summary grid 5, the main grid one row per cycle group, each with
  // its header row.
  HRESULT STDMETHODCALLTYPE GetRowCount(ULONG grid, ULONG* count) override;
  // ITableCellCharacters: a group's cells and row number made in the model's own characters,
  // the other cells through the text GetCellText gives.
  HRESULT STDMETHODCALLTYPE GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) override;

  // The text of a cell, as GetCellText gives it.
  HRESULT CellText(ULONG grid, int row, int column, MVN::String& text);
  // Recomputes the summary rows over the texts the main grid shows now: the average, the
  // single-precision minimum and maximum, and the count of the non-empty cells.
  void ComputeSummary();
  // Writes the table as tab-separated 8-bit text with CR LF line ends (the summary too when the
  // settings show it), showing the host's progress. True when the whole table was written;
  // false when the user cancelled or the file could not be written (then no file is left, and
  // a failure is told in a message box owned by owner).
  bool ExportToFile(const MVN::String& path, HWND owner);

  // Lists the ids the column flags show (TimeDate, the shown measurements, First Cycle, Last
  // Cycle, Used) and gives the column count, the row-header column included.
  std::uint32_t RebuildColumns(const bool (&columnShown)[kColumnFlags]);
  // The id at that index of the column list; kRowHeaderColumn for a negative index, and for
  // one beyond the list.
  std::int32_t ColumnIdAt(std::int32_t index) const;
  // The column's header name, unit and analysis output for the settings' pressure type.
  ColumnDescription DescribeColumn(std::int32_t columnId) const;
  // Lets the document go: afterwards the table has no groups.
  void ForgetDocument();

  TableViewSettings& Settings() { return settings_; }
  const TableViewSettings& Settings() const { return settings_; }

  // -1, version 2, {key, 1, significant figures, column id} per entry in key order (but one
  // under the end mark 20), then 20, 20. Always true: a failed write leaves its mark on the
  // writer.
  bool SaveState(MVN::BinOStream& out) const;
  // Reads that block, or the older form (a count n, then n + 1 values that are dropped).
  // False for another version (after reading two values), for a block cut short (the entries
  // read before stay) and for a block whose end is not as written.
  bool LoadState(MVN::BinIStream& in);

 private:
  // What a cell of the main grid holds before it is written: nothing, a measurement (written
  // in the column's format), a whole number or the host's text.
  struct MainCell {
    enum Kind { kEmpty, kMeasured, kWhole, kText } kind = kEmpty;
    double measured = 0;
    long long whole = 0;
    MVN::String text;
  };

  // A main-grid cell's text, made without a string for a measurement or a whole number.
  struct MainCellText {
    MainCell cell;
    wchar_t chars[kTableValueCharacters];
  };

  explicit VSTableViewData(std::unique_ptr<TableViewSource> source);
  // Fills a cell made for it (as it is made) with the main grid's cell at the row and column id.
  void ReadMainCell(int row, std::int32_t columnId, MainCell& cell);
  // The text of a main-grid cell (row and column id), in text.chars or text.cell.text.
  const wchar_t* MainCellChars(int row, std::int32_t columnId, MainCellText& text);
  // A cell's text as GetCellText gives it, in chars: a group's cells made in cell without a
  // string, the others through text; GetCellText's result ("" unless S_OK).
  HRESULT CellChars(ULONG grid, int row, int column, MainCellText& cell, MVN::String& text, const wchar_t*& chars);
  // The analysis record of the group for the output, through the output's cached enumerator;
  // null when there is none. It stays valid until the next fetch.
  const CycleRecord* FetchRecord(const CycleGroup& group, std::int32_t output);
  // Lets every cached enumerator go.
  void ReleaseEnumerators();

  std::unique_ptr<TableViewSource> source_;
  std::vector<std::int32_t> columns_;
  std::vector<ColumnSummary> summaries_;
  TableViewSettings settings_;
  // The enumerator cache: one analysis enumerator per output of one record, each with the
  // record's length that came with it and the run of records it handed out last. A row of
  // cells asks for every output in turn; one enumerator per output keeps each of them moving
  // forward instead of remaking it per cell, and a run of rows fetched at once asks the
  // enumerator once for many cells.
  static constexpr ULONG kRecordsFetchedAtOnce = 256;
  struct CachedEvents {
    std::int32_t output;
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    LONG length;
    std::vector<CycleRecord> fetched;  // room for a run; its first fetchedCount hold the groups
    LONG firstFetched;                 // firstFetched, firstFetched + 1, ...
    std::size_t fetchedCount;
  };
  std::vector<CachedEvents> events_;
  // What the last GetCellCharacters answered with.
  MainCellText charactersCell_;
  MVN::String charactersText_;
  // The run's records of an enumerator whose record size is not the module's.
  std::vector<std::uint8_t> fetchBuffer_;
  std::int32_t eventsRecord_ = CycleGroup::kNoRecord;
};

}  // namespace Vasora
