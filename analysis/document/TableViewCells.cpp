// The Table View's cells: headers, row headers, the groups' measurements through cached
// analysis enumerators (one per output, each handing out runs of records), and the summary
// rows computed over the numbers the main grid's texts read as.
#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/document/HostQueries.h"
#include "analysis/document/TableViewData.h"
#include "analysis/measure/CycleRecord.h"
#include "controls/NumberEdits.h"
#include "foundation/ComEntry.h"

namespace Vasora {
namespace {

constexpr ULONG kHeaderCell = 0x10;
constexpr ULONG kRowHeaderCell = 0x20;
// The summary grid: its header row, then Avg, Min, Max and Count.
constexpr ULONG kSummaryRowCount = 5;
constexpr int kAverageRow = 1;
constexpr int kMinimumRow = 2;
constexpr int kMaximumRow = 3;
constexpr int kCountRow = 4;
const wchar_t* const kSummaryRowNames[] = {L"Avg", L"Min", L"Max", L"Count"};
// What a value that is not finite shows.
constexpr wchar_t kMissingText[] = L" ";

bool IsSummaryGrid(ULONG grid) { return (grid & kSummaryGrid) != 0; }

// The columns whose header has no unit and whose summary is the count alone.
bool IsCountedOnly(std::int32_t columnId) {
  return columnId == kTimeDateColumn || columnId == kFirstCycleColumn || columnId == kLastCycleColumn ||
         columnId == kUsedColumn;
}

MVN::String Decimal(long long value) { return MVN::String(std::to_wstring(value).c_str()); }

// A whole number's digits into text, ended by a zero; text.
const wchar_t* WholeChars(long long value, wchar_t (&text)[kTableValueCharacters]) {
  char digits[kTableValueCharacters];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  *std::copy(digits, end, text) = L'\0';
  return text;
}

// The number a cell's text reads as in the user's number format; NaN for the text of a value
// that is not finite. A text that starts with plain figures (the host's time texts) is read
// without the run-time's wcstod, to the same number.
double ReadText(const wchar_t* text) {
  if (std::wcscmp(text, kMissingText) == 0) return std::numeric_limits<double>::quiet_NaN();
  double read = 0;
  if (ReadUserNumber(text, read)) return read;
  return ParseUserNumber(text);
}

}  // namespace

HRESULT STDMETHODCALLTYPE VSTableViewData::GetCellText(ULONG grid, int row, int column, MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    MVN::String cell;
    const HRESULT result = CellText(grid, row, column, cell);
    if (result != S_OK) return result;  // the caller's text stays as it was
    return cell.CopyTo(text);
  });
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetCellFlags(ULONG, int row, int column, ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  if (row == 0 && column > 0) *flags = kHeaderCell;
  if (row > 0 && column == 0) *flags = kRowHeaderCell;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetCount(ULONG, ULONG* count) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!count) return E_POINTER;
    if (source_) {
      *count = RebuildColumns(source_->Settings().columnShown);
    } else {
      if (!columns_.empty()) ++columnsChanged_;
      columns_.clear();
      *count = 1;
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetExtraText(ULONG, MVN::IMVNString** text) {
  return MVN::String().CopyTo(text);
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetTableTitle(ULONG, MVN::IMVNString** text) {
  return MVN::String().CopyTo(text);
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetRowCount(ULONG grid, ULONG* count) {
  if (!count) return E_POINTER;
  if (IsSummaryGrid(grid))
    *count = kSummaryRowCount;
  else
    *count = static_cast<ULONG>((source_ ? source_->GroupCount() : 0) + 1);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetCellCharacters(ULONG grid, int row, int column, const wchar_t** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    return CellChars(grid, row, column, charactersCell_, charactersText_, *text);
  });
}

HRESULT STDMETHODCALLTYPE VSTableViewData::GetRowCharacters(ULONG grid, int row, const int* columns, ULONG count,
                                                            const wchar_t** texts, ULONG* flags) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (count > 0 && (!columns || !texts || !flags)) return E_POINTER;
    if (rowCells_.size() < count) {
      rowCells_.resize(count);
      rowTexts_.resize(count);
    }
    for (ULONG i = 0; i < count; ++i) {
      CellChars(grid, row, columns[i], rowCells_[i], rowTexts_[i], texts[i]);
      GetCellFlags(grid, row, columns[i], &flags[i]);
    }
    return S_OK;
  });
}

HRESULT VSTableViewData::CellChars(ULONG grid, int row, int column, MainCellText& cell, MVN::String& text,
                                   const wchar_t*& chars) {
  chars = L"";
  if (!IsSummaryGrid(grid) && row > 0) {
    if (column == 0) {
      chars = WholeChars(row, cell.chars);
      return S_OK;
    }
    const std::int32_t columnId = column > 0 ? ColumnIdAt(column - 1) : kRowHeaderColumn;
    if (columnId != kRowHeaderColumn) {
      chars = RunCellChars(row, static_cast<std::size_t>(column - 1));
      if (!chars) chars = MainCellChars(row, columnId, cell);
      return S_OK;
    }
  }
  const HRESULT result = CellText(grid, row, column, text);
  if (result == S_OK) chars = text.c_str();
  return result;
}

HRESULT VSTableViewData::CellText(ULONG grid, int row, int column, MVN::String& text) {
  text = MVN::String();
  if (row < 0 || column < 0) return S_OK;
  const std::int32_t columnId = column == 0 ? kRowHeaderColumn : ColumnIdAt(column - 1);
  if (column > 0 && columnId == kRowHeaderColumn) return S_OK;  // beyond the column list
  if (row == 0) {
    if (column == 0) return S_OK;
    const ColumnDescription description = DescribeColumn(columnId);
    text = description.name;
    if (!IsCountedOnly(columnId)) {
      text.Append(L" (");
      text.Append(description.unit);
      text.Append(L")");
    }
    return S_OK;
  }
  if (column == 0) {
    if (!IsSummaryGrid(grid))
      text = Decimal(row);
    else if (row <= kCountRow)
      text = kSummaryRowNames[row - 1];
    return S_OK;
  }
  if (!IsSummaryGrid(grid)) {
    MainCellText cell;
    text.AssignText(MainCellChars(row, columnId, cell));
    return S_OK;
  }
  const ColumnFormat& format = ColumnFormatOf(columnId);

  const std::size_t index = static_cast<std::size_t>(column - 1);
  if (index >= summaries_.size()) return S_FALSE;
  const ColumnSummary& summary = summaries_[index];
  if (row == kCountRow) {
    if (summary.count > 0) text = Decimal(summary.count);
  } else if (!IsCountedOnly(columnId)) {
    if (row == kAverageRow) text = FormatTableValue(summary.average, format);
    if (row == kMinimumRow) text = FormatTableValue(summary.minimum, format);
    if (row == kMaximumRow) text = FormatTableValue(summary.maximum, format);
  }
  return S_OK;
}

void VSTableViewData::ReadMainCell(int row, std::int32_t columnId, MainCell& cell) {
  cell.kind = MainCell::kEmpty;  // a cell read before holds its text until another replaces it
  if (!source_) return;
  ReadGroupCell(source_->Group(static_cast<std::size_t>(row - 1)), columnId,
                ColumnMeasurement(columnId, source_->Settings()), cell);
}

void VSTableViewData::ReadGroupCell(const CycleGroup& group, std::int32_t columnId, std::int32_t output,
                                    MainCell& cell) {
  cell.kind = MainCell::kEmpty;
  if (!source_) return;
  if (output != kNoMeasurement && FetchValue(group, output, cell.measured)) {
    cell.kind = MainCell::kMeasured;
    return;
  }
  const AnalysisSettings& settings = source_->Settings();
  cell.kind = MainCell::kWhole;
  switch (columnId) {
    case kTimeDateColumn:
      cell.kind = MainCell::kText;
      cell.text = CycleTimeText(group.firstCycle);
      break;
    case kFirstCycleColumn: cell.whole = group.firstCycle + 1LL; break;
    case kLastCycleColumn: cell.whole = group.firstCycle + static_cast<long long>(settings.cyclesToAverage); break;
    case kUsedColumn: cell.whole = settings.cyclesToAverage; break;
    default: cell.kind = MainCell::kEmpty; break;
  }
}

const wchar_t* VSTableViewData::CycleTimeText(std::int32_t cycle) {
  // The summary reads every row's time, then the exports each again: the host is asked once.
  if (cycle < 0) {
    otherTime_ = source_->CycleTime(static_cast<std::size_t>(cycle));
    return otherTime_.c_str();
  }
  const std::size_t at = static_cast<std::size_t>(cycle);
  if (at >= cycleTimes_.size()) {
    if (cycleTimes_.empty()) cycleTimes_.reserve(source_->GroupCount());
    cycleTimes_.resize(at + 1, nullptr);
  }
  if (cycleTimes_[at]) return cycleTimes_[at];
  const MVN::String text = source_->CycleTime(at);
  const std::size_t length = static_cast<std::size_t>(text.Length()) + 1;
  if (timePieceUsed_ + length > timePieceSize_) {
    timePieceSize_ = std::max(kTimePieceCharacters, length);
    timePieces_.push_back(std::make_unique<wchar_t[]>(timePieceSize_));
    timePieceUsed_ = 0;
  }
  wchar_t* kept = timePieces_.back().get() + timePieceUsed_;
  std::copy(text.c_str(), text.c_str() + length - 1, kept);
  kept[length - 1] = L'\0';
  timePieceUsed_ += length;
  cycleTimes_[at] = kept;
  return kept;
}

void VSTableViewData::ForgetCycleTimes() {
  cycleTimes_.clear();
  timePieces_.clear();
  timePieceUsed_ = timePieceSize_ = 0;
}

const ColumnFormat& VSTableViewData::ColumnFormatOf(std::int32_t columnId) {
  if (columnId < 0 || columnId > kRowHeaderColumn) return settings_.ReadFormat(columnId);
  KeptFormat& kept = keptFormats_[columnId];
  if (kept.revision != settings_.Revision()) {
    kept.format = settings_.ReadFormat(columnId);
    kept.revision = settings_.Revision();
  }
  return kept.format;
}

const wchar_t* VSTableViewData::MainCellChars(int row, std::int32_t columnId, MainCellText& text) {
  // Every cell shown makes its column's format, which the column block then saves.
  const ColumnFormat& format = ColumnFormatOf(columnId);
  ReadMainCell(row, columnId, text.cell);
  switch (text.cell.kind) {
    case MainCell::kMeasured:
      WriteTableValueText(text.cell.measured, format, text.chars);
      return text.chars;
    case MainCell::kWhole: return WholeChars(text.cell.whole, text.chars);
    case MainCell::kText: return text.cell.text;
    case MainCell::kEmpty: break;
  }
  return L"";
}

bool VSTableViewData::RunAnswers(int row) {
  if (row < runFirstRow_ || row >= runFirstRow_ + runRowCount_) return false;
  if (runFormats_ != settings_.Revision() || runColumns_ != columnsChanged_ || !source_) return false;
  // The document's settings are asked once per row, for its first cell read.
  if (row == runCheckedRow_) return true;
  const AnalysisSettings& settings = source_->Settings();
  if (runCyclesToAverage_ != settings.cyclesToAverage || runPressureType_ != settings.pressureType) return false;
  runCheckedRow_ = row;
  return true;
}

const wchar_t* VSTableViewData::RunCellChars(int row, std::size_t columnIndex) {
  if (!RunAnswers(row)) {
    if (!source_ || row < 1 || static_cast<std::size_t>(row) > source_->GroupCount()) return nullptr;
    MakeRun(row);
  }
  const std::size_t columns = columns_.size();
  if (columnIndex >= columns) return nullptr;
  const std::size_t at = static_cast<std::size_t>(row - runFirstRow_) * columns + columnIndex;
  const RunCell& cell = runCells_[at];
  switch (cell.kind) {
    case MainCell::kText: return cell.text;
    case MainCell::kEmpty: return L"";
    default: return &runChars_[at * kTableValueCharacters];
  }
}

void VSTableViewData::ForgetRun() {
  runRowCount_ = 0;
  runCheckedRow_ = 0;
}

void VSTableViewData::MakeRun(int firstRow) {
  ForgetRun();
  const AnalysisSettings& settings = source_->Settings();
  const std::size_t columns = columns_.size();
  const int rows = static_cast<int>(std::min<std::size_t>(kRunRows, source_->GroupCount() - (firstRow - 1)));
  // What each column's cells need, looked up once: every cell shown makes its column's format.
  std::vector<ColumnFormat> formats(columns);
  std::vector<std::int32_t> outputs(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    formats[c] = ColumnFormatOf(columns_[c]);
    outputs[c] = ColumnMeasurement(columns_[c], settings);
  }
  runCells_.resize(static_cast<std::size_t>(rows) * columns);
  MainCell cell;
  for (int r = 0; r < rows; ++r) {
    const CycleGroup group = source_->Group(static_cast<std::size_t>(firstRow - 1 + r));
    for (std::size_t c = 0; c < columns; ++c) {
      ReadGroupCell(group, columns_[c], outputs[c], cell);
      RunCell& kept = runCells_[static_cast<std::size_t>(r) * columns + c];
      kept.kind = cell.kind;
      kept.measured = cell.measured;
      kept.whole = cell.whole;
      kept.text = cell.kind == MainCell::kText ? cell.text : nullptr;
    }
  }
  runFirstRow_ = firstRow;
  runRowCount_ = rows;
  runFormats_ = settings_.Revision();
  runColumns_ = columnsChanged_;
  runCyclesToAverage_ = settings.cyclesToAverage;
  runPressureType_ = settings.pressureType;
  // The values' texts, each into characters of its own. (Worker threads for this part, tried,
  // made the exports slower under Wine: waking them cost more than the texts.)
  runChars_.resize(runCells_.size() * kTableValueCharacters);
  for (std::size_t at = 0; at < runCells_.size(); ++at) {
    const RunCell& kept = runCells_[at];
    wchar_t(&chars)[kTableValueCharacters] =
        *reinterpret_cast<wchar_t(*)[kTableValueCharacters]>(&runChars_[at * kTableValueCharacters]);
    if (kept.kind == MainCell::kMeasured) WriteTableValueText(kept.measured, formats[at % columns], chars);
    if (kept.kind == MainCell::kWhole) WholeChars(kept.whole, chars);
  }
}

void VSTableViewData::ReleaseEnumerators() {
  events_.clear();
  std::fill(std::begin(eventsOfOutput_), std::end(eventsOfOutput_), -1);
  eventsRecord_ = CycleGroup::kNoRecord;
}

bool VSTableViewData::FetchValue(const CycleGroup& group, std::int32_t output, double& value) {
  if (eventsRecord_ != group.groupRecord) {
    ReleaseEnumerators();
    eventsRecord_ = group.groupRecord;
  }
  const bool indexed = output >= 0 && output < kIndexedOutputs;
  auto cached = indexed && eventsOfOutput_[output] >= 0
                    ? events_.begin() + eventsOfOutput_[output]
                    : std::find_if(events_.begin(), events_.end(), [&](const CachedEvents& e) { return e.output == output; });
  if (cached == events_.end()) {
    cached = events_.insert(events_.end(), {output, {}, 0, {}, {}});
    if (indexed) eventsOfOutput_[output] = static_cast<std::int32_t>(cached - events_.begin());
    // Room for every group at once: a table read in order would otherwise grow them step by
    // step, and leave the steps behind in the heap.
    cached->states.reserve(source_->GroupCount());
    cached->values.reserve(source_->GroupCount());
  }
  const LONG at = group.recordGroup;
  auto known = [&]() {
    const FetchedState state = cached->states[static_cast<std::size_t>(at)];
    if (state == kMeasuredValue) value = cached->values[static_cast<std::size_t>(at)];
    return state == kMeasuredValue;
  };
  if (at >= 0 && static_cast<std::size_t>(at) < cached->states.size() &&
      cached->states[static_cast<std::size_t>(at)] != kNotFetched)
    return known();
  if (!cached->events) {
    cached->length = 0;
    cached->events = source_->CreateAnalysisEnum(group.groupRecord, output, cached->length);
  }
  ZEF::IEnumEventEx* events = cached->events.get();
  if (!events || at < 0) return false;
  ULONG size = 0;
  if (FAILED(events->GetRecordSize(&size)) || size < sizeof(CycleRecord)) return false;
  // The enumerator hands out one record per group of its host record, in order.
  ULONG index = 0;
  events->GetIndex(&index);
  LONG skipped = 0;
  events->Skip(at - static_cast<LONG>(index), &skipped);
  events->GetIndex(&index);
  // A skip that fell short would fetch another group's record.
  if (static_cast<LONG>(index) != at) return false;
  // Records of the module's own size go straight into the run's room; others through a buffer
  // of the enumerator's record size. Both are made once and kept for the next runs.
  fetchedRun_.resize(kRecordsFetchedAtOnce);
  const bool direct = size == sizeof(CycleRecord);
  if (!direct) fetchBuffer_.resize(std::size_t{size} * kRecordsFetchedAtOnce);
  void* into = direct ? static_cast<void*>(fetchedRun_.data()) : fetchBuffer_.data();
  ULONG fetched = 0;
  LONG position = 0;
  if (FAILED(events->Next(size * kRecordsFetchedAtOnce, cached->length, into, &fetched, &position)) || fetched == 0)
    return false;
  fetched = std::min<ULONG>(fetched, kRecordsFetchedAtOnce);
  const std::size_t end = static_cast<std::size_t>(at) + fetched;
  if (cached->states.size() < end) {
    cached->states.resize(end, kNotFetched);
    cached->values.resize(end);
  }
  for (std::size_t i = 0; i < fetched; ++i) {
    CycleRecord copied;
    const CycleRecord* record = &fetchedRun_[i];
    if (!direct) {
      std::memcpy(&copied, fetchBuffer_.data() + i * size, sizeof(CycleRecord));
      record = &copied;
    }
    const std::size_t kept = static_cast<std::size_t>(at) + i;
    cached->states[kept] = record->usedCycleCount > 0 ? kMeasuredValue : kNotUsed;
    cached->values[kept] = record->outputValue;
  }
  return known();
}

void VSTableViewData::ComputeSummary() {
  // The texts the main grid shows now: a run read before, or a time text, may no longer be
  // what it shows.
  ForgetRun();
  ForgetCycleTimes();
  ULONG columns = 0;
  GetCount(kMainGrid, &columns);
  // One entry per data column: a column shown later has no statistics until the next call.
  summaries_.resize(columns - 1);
  ULONG rows = 0;
  GetRowCount(kMainGrid, &rows);
  // Every column's values afresh, kept for the cells read after it; each column's enumerators
  // go when it is done.
  ReleaseEnumerators();
  for (ULONG column = 1; column < columns; ++column) {
    for (CachedEvents& cached : events_) cached.events.Release();
    const std::int32_t columnId = ColumnIdAt(static_cast<std::int32_t>(column) - 1);
    double sum = 0;
    std::int32_t count = 0;
    float maximum = -FLT_MAX;
    float minimum = FLT_MAX;
    // Made by the first cell, as its text makes it.
    const ColumnFormat format = rows > 1 ? ColumnFormatOf(columnId) : ColumnFormat{};
    const std::int32_t output = source_ ? ColumnMeasurement(columnId, source_->Settings()) : kNoMeasurement;
    MainCell cell;
    for (ULONG row = 1; row < rows && source_; ++row) {
      // The value as the user reads the cell's text, in the user's number format; the text
      // itself is made only where the value cannot say how it reads.
      double value = std::numeric_limits<double>::quiet_NaN();
      ReadGroupCell(source_->Group(static_cast<std::size_t>(row - 1)), columnId, output, cell);
      if (cell.kind == MainCell::kEmpty) continue;
      if (cell.kind == MainCell::kWhole) value = static_cast<double>(cell.whole);
      if (cell.kind == MainCell::kMeasured && !ReadTableValue(cell.measured, format, value)) {
        value = ReadText(FormatTableValue(cell.measured, format).c_str());
      }
      if (cell.kind == MainCell::kText) {
        if (!*cell.text) continue;
        value = ReadText(cell.text);
      }
      if (!std::isfinite(value)) continue;
      ++count;
      sum += value;
      const float single = static_cast<float>(value);
      if (single > maximum) maximum = single;
      if (single < minimum) minimum = single;
    }
    ColumnSummary& summary = summaries_[column - 1];
    summary.count = count;
    if (count > 0) {
      summary.average = sum / count;
      summary.maximum = maximum;
      summary.minimum = minimum;
    } else {
      summary.average = summary.maximum = summary.minimum = std::numeric_limits<double>::quiet_NaN();
    }
  }
}

}  // namespace Vasora
