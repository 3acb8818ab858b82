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

  // The column's entry, made on demand and given the default figures when unset. The entry is
  // handed out to be changed: each call is a new revision.
  ColumnFormat& FormatFor(std::int32_t columnId);
  // The same entry, to be read: made as FormatFor makes it, and no new revision.
  const ColumnFormat& ReadFormat(std::int32_t columnId);
  // Sets the figures of every entry present, not of columns never formatted.
  void SetAllSignificantFigures(std::int32_t figures);
  // What the formats were given last through FormatFor or SetAllSignificantFigures (changes of
  // the map itself are not counted): a number no other revision of any settings has.
  std::uint64_t Revision() const { return revision_; }

 private:
  void Revise();
  std::uint64_t revision_ = 0;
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
    : public MVN::SimpleUnknownImp4<ITableDataManager, ITableStoredRowInfo, ITableCellCharacters, ITableRowCharacters> {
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
  // ITableRowCharacters: the same for the cells of a row, with their flags.
  HRESULT STDMETHODCALLTYPE GetRowCharacters(ULONG grid, int row, const int* columns, ULONG count,
                                             const wchar_t** texts, ULONG* flags) override;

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
  // The columns of the list.
  std::size_t ColumnCount() const { return columns_.size(); }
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
    const wchar_t* text = L"";  // the host's, kept by CycleTimeText
  };

  // A main-grid cell's text, made without a string for a measurement or a whole number.
  struct MainCellText {
    MainCell cell;
    wchar_t chars[kTableValueCharacters];
  };

  explicit VSTableViewData(std::unique_ptr<TableViewSource> source);
  // Fills a cell made for it (as it is made) with the main grid's cell at the row and column id.
  void ReadMainCell(int row, std::int32_t columnId, MainCell& cell);
  // The same for the group of the row, with the column's analysis output.
  void ReadGroupCell(const CycleGroup& group, std::int32_t columnId, std::int32_t output, MainCell& cell);
  // The text of a main-grid cell (row and column id), in text.chars or text.cell.text.
  const wchar_t* MainCellChars(int row, std::int32_t columnId, MainCellText& text);
  // The column's format as ReadFormat gives it, kept from cell to cell while the formats keep
  // their revision.
  const ColumnFormat& ColumnFormatOf(std::int32_t columnId);
  // A cell's text as GetCellText gives it, in chars: a group's cells made in cell without a
  // string, the others through text; GetCellText's result ("" unless S_OK).
  HRESULT CellChars(ULONG grid, int row, int column, MainCellText& cell, MVN::String& text, const wchar_t*& chars);
  // The measured value of the group's analysis record for the output, through the output's
  // cached enumerator and the values it handed out before: false when there is no record or it
  // used no cycle.
  bool FetchValue(const CycleGroup& group, std::int32_t output, double& value);
  // Lets every cached enumerator go.
  void ReleaseEnumerators();

  // A run of the main grid's group rows read at once for the bulk readers (GetCellCharacters
  // and the text export): each row's group read once, every cell's value fetched in one pass,
  // then every value's text written. It answers while the formats, the column list and the
  // settings it was made with stay.
  static constexpr int kRunRows = 512;
  struct RunCell {
    MainCell::Kind kind = MainCell::kEmpty;
    double measured = 0;
    long long whole = 0;
    const wchar_t* text = nullptr;  // a kText cell's, kept by CycleTimeText
  };
  // The text of the group row's cell at that index of the column list, from the run, made for
  // the row when the run does not hold it; null for a row that is not a group's.
  const wchar_t* RunCellChars(int row, std::size_t columnIndex);
  bool RunAnswers(int row);
  void MakeRun(int firstRow);
  // Lets the run go.
  void ForgetRun();

  std::unique_ptr<TableViewSource> source_;
  std::vector<std::int32_t> columns_;
  std::vector<ColumnSummary> summaries_;
  TableViewSettings settings_;
  // The enumerator cache: one analysis enumerator per output of one record, each with the
  // record's length that came with it and the values of the groups it handed out. A row of
  // cells asks for every output in turn; one enumerator per output keeps each of them moving
  // forward instead of remaking it per cell, a run of rows fetched at once asks the enumerator
  // once for many cells, and the values stay for the cells read again (the summary reads every
  // cell, then the exports), until the summary is made again or another record is read: the
  // records of the record's groups stay as they were measured.
  static constexpr ULONG kRecordsFetchedAtOnce = 256;
  enum FetchedState : std::uint8_t { kNotFetched, kNotUsed, kMeasuredValue };
  struct CachedEvents {
    std::int32_t output;
    MVN::COMPtr<ZEF::IEnumEventEx> events;
    LONG length;
    std::vector<double> values;         // by the group's index in the record
    std::vector<FetchedState> states;   // the same
  };
  // Room for a run of records of the module's own size.
  std::vector<CycleRecord> fetchedRun_;
  // The host's time text of a cycle, asked once and kept as the values are, until the summary is
  // made again or the document goes: the host's texts change with its settings, which the
  // summary follows. The characters stay where they are until then.
  const wchar_t* CycleTimeText(std::int32_t cycle);
  void ForgetCycleTimes();
  std::vector<const wchar_t*> cycleTimes_;  // by cycle; null for one not asked yet
  // The kept texts' characters, each ended by a zero, in pieces that never move.
  static constexpr std::size_t kTimePieceCharacters = 1 << 16;
  std::vector<std::unique_ptr<wchar_t[]>> timePieces_;
  std::size_t timePieceUsed_ = 0;
  std::size_t timePieceSize_ = 0;
  MVN::String otherTime_;  // the text of a cycle before the first, not kept
  std::vector<CachedEvents> events_;
  // The entry of events_ of each output below kIndexedOutputs, or -1.
  static constexpr std::int32_t kIndexedOutputs = 32;
  std::int32_t eventsOfOutput_[kIndexedOutputs];
  // The formats of the column ids, each with the revision it was read at.
  struct KeptFormat {
    std::uint64_t revision = ~std::uint64_t{0};
    ColumnFormat format;
  };
  KeptFormat keptFormats_[kRowHeaderColumn + 1];
  // What the last GetCellCharacters answered with, and the last GetRowCharacters for each cell.
  MainCellText charactersCell_;
  MVN::String charactersText_;
  std::vector<MainCellText> rowCells_;
  std::vector<MVN::String> rowTexts_;
  // The run's records of an enumerator whose record size is not the module's.
  std::vector<std::uint8_t> fetchBuffer_;
  std::int32_t eventsRecord_ = CycleGroup::kNoRecord;
  // A new number each time the column list changes.
  std::uint64_t columnsChanged_ = 0;
  // The run: its rows, what it was made with, its cells row by row (a cell per column), and the
  // characters of those that are not the host's texts, kTableValueCharacters each.
  int runFirstRow_ = 0;
  int runRowCount_ = 0;
  int runCheckedRow_ = 0;  // the row whose cells were last found in the run
  std::uint64_t runFormats_ = 0;
  std::uint64_t runColumns_ = 0;
  std::int32_t runCyclesToAverage_ = 0;
  std::int32_t runPressureType_ = 0;
  std::vector<RunCell> runCells_;
  std::vector<wchar_t> runChars_;

};

}  // namespace Vasora
