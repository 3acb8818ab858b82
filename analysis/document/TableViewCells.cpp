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
// that is not finite.
double ReadText(const MVN::String& text) {
  if (std::wcscmp(text.c_str(), kMissingText) == 0) return std::numeric_limits<double>::quiet_NaN();
  return ParseUserNumber(text.c_str());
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
      chars = MainCellChars(row, columnId, cell);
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
    const wchar_t* chars = MainCellChars(row, columnId, cell);
    // A text of the host's is shared, not copied.
    if (chars == cell.cell.text.c_str())
      text = cell.cell.text;
    else
      text.AssignText(chars);
    return S_OK;
  }
  const ColumnFormat& format = settings_.FormatFor(columnId);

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
  const AnalysisSettings& settings = source_->Settings();
  const CycleGroup group = source_->Group(static_cast<std::size_t>(row - 1));
  const std::int32_t output = ColumnMeasurement(columnId, settings);
  if (output != kNoMeasurement) {
    const CycleRecord* record = FetchRecord(group, output);
    if (record && record->usedCycleCount > 0) {
      cell.kind = MainCell::kMeasured;
      cell.measured = record->outputValue;
      return;
    }
  }
  cell.kind = MainCell::kWhole;
  switch (columnId) {
    case kTimeDateColumn:
      cell.kind = MainCell::kText;
      cell.text = source_->CycleTime(static_cast<std::size_t>(group.firstCycle));
      break;
    case kFirstCycleColumn: cell.whole = group.firstCycle + 1LL; break;
    case kLastCycleColumn: cell.whole = group.firstCycle + static_cast<long long>(settings.cyclesToAverage); break;
    case kUsedColumn: cell.whole = settings.cyclesToAverage; break;
    default: cell.kind = MainCell::kEmpty; break;
  }
}

const wchar_t* VSTableViewData::MainCellChars(int row, std::int32_t columnId, MainCellText& text) {
  // Every cell shown makes its column's format, which the column block then saves.
  const ColumnFormat& format = settings_.FormatFor(columnId);
  ReadMainCell(row, columnId, text.cell);
  switch (text.cell.kind) {
    case MainCell::kMeasured:
      WriteTableValueText(text.cell.measured, format, text.chars);
      return text.chars;
    case MainCell::kWhole: return WholeChars(text.cell.whole, text.chars);
    case MainCell::kText: return text.cell.text.c_str();
    case MainCell::kEmpty: break;
  }
  return L"";
}

void VSTableViewData::ReleaseEnumerators() {
  events_.clear();
  eventsRecord_ = CycleGroup::kNoRecord;
}

const CycleRecord* VSTableViewData::FetchRecord(const CycleGroup& group, std::int32_t output) {
  if (eventsRecord_ != group.groupRecord) {
    ReleaseEnumerators();
    eventsRecord_ = group.groupRecord;
  }
  auto cached = std::find_if(events_.begin(), events_.end(), [&](const CachedEvents& e) { return e.output == output; });
  if (cached == events_.end()) cached = events_.insert(events_.end(), {output, {}, 0, {}, 0, 0});
  const LONG fetchedAt = group.recordGroup - cached->firstFetched;
  if (fetchedAt >= 0 && static_cast<std::size_t>(fetchedAt) < cached->fetchedCount)
    return &cached->fetched[static_cast<std::size_t>(fetchedAt)];
  if (!cached->events) {
    cached->length = 0;
    cached->events = source_->CreateAnalysisEnum(group.groupRecord, output, cached->length);
  }
  ZEF::IEnumEventEx* events = cached->events.get();
  if (!events) return nullptr;
  ULONG size = 0;
  if (FAILED(events->GetRecordSize(&size)) || size < sizeof(CycleRecord)) return nullptr;
  // The enumerator hands out one record per group of its host record, in order.
  ULONG index = 0;
  events->GetIndex(&index);
  LONG skipped = 0;
  events->Skip(group.recordGroup - static_cast<LONG>(index), &skipped);
  events->GetIndex(&index);
  // A skip that fell short would fetch another group's record.
  if (static_cast<LONG>(index) != group.recordGroup) return nullptr;
  // Records of the module's own size go straight into the run kept; others through a buffer
  // of the enumerator's record size. Both are made once and kept for the next runs.
  cached->fetched.resize(kRecordsFetchedAtOnce);
  const bool direct = size == sizeof(CycleRecord);
  if (!direct) fetchBuffer_.resize(std::size_t{size} * kRecordsFetchedAtOnce);
  void* into = direct ? static_cast<void*>(cached->fetched.data()) : fetchBuffer_.data();
  ULONG fetched = 0;
  LONG position = 0;
  cached->fetchedCount = 0;
  if (FAILED(events->Next(size * kRecordsFetchedAtOnce, cached->length, into, &fetched, &position)) || fetched == 0)
    return nullptr;
  cached->firstFetched = group.recordGroup;
  cached->fetchedCount = std::min<ULONG>(fetched, kRecordsFetchedAtOnce);
  if (!direct)
    for (std::size_t i = 0; i < cached->fetchedCount; ++i)
      std::memcpy(&cached->fetched[i], fetchBuffer_.data() + i * size, sizeof(CycleRecord));
  return &cached->fetched.front();
}

void VSTableViewData::ComputeSummary() {
  ULONG columns = 0;
  GetCount(kMainGrid, &columns);
  // One entry per data column: a column shown later has no statistics until the next call.
  summaries_.resize(columns - 1);
  ULONG rows = 0;
  GetRowCount(kMainGrid, &rows);
  for (ULONG column = 1; column < columns; ++column) {
    ReleaseEnumerators();
    const std::int32_t columnId = ColumnIdAt(static_cast<std::int32_t>(column) - 1);
    double sum = 0;
    std::int32_t count = 0;
    float maximum = -FLT_MAX;
    float minimum = FLT_MAX;
    const ColumnFormat* columnFormat = nullptr;
    MainCell cell;
    for (ULONG row = 1; row < rows; ++row) {
      // The value as the user reads the cell's text, in the user's number format; the text
      // itself is made only where the value cannot say how it reads.
      double value = std::numeric_limits<double>::quiet_NaN();
      // Made by the first cell, as its text makes it (a map's entries stay where they are).
      if (!columnFormat) columnFormat = &settings_.FormatFor(columnId);
      const ColumnFormat& format = *columnFormat;
      ReadMainCell(static_cast<int>(row), columnId, cell);
      if (cell.kind == MainCell::kEmpty) continue;
      if (cell.kind == MainCell::kWhole) value = static_cast<double>(cell.whole);
      if (cell.kind == MainCell::kMeasured && !ReadTableValue(cell.measured, format, value)) {
        const MVN::String text = FormatTableValue(cell.measured, format);
        value = ReadText(text);
      }
      if (cell.kind == MainCell::kText) {
        if (cell.text.IsEmpty()) continue;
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
