#include "tableview/TableText.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "foundation/String.h"
#include "hostbinding/util/Progress.h"
#include "tableview/CellData.h"
#include "tableview/TableRenderer.h"

namespace TVF {

using TVF_Grid::GridPosition;

namespace {

constexpr double kPercent = 100.0;

// Rows, columns and cell texts of one grid as the texts and transfers see them.
class GridRows {
 public:
  GridRows(const TVF_Renderer& renderer, const TextOptions& options, GridPosition first, GridPosition end)
      : renderer_(renderer), rowCount_(renderer.RowSourceCount()) {
    const int32_t ro = renderer.Grid().RowOrigin();
    const int32_t co = renderer.Grid().ColumnOrigin();
    if (!first.IsSet() || !end.IsSet()) {
      first = {ro, ro};
      end = {rowCount_, ro};
    } else if (first.DataIndex() < rowCount_ && end.DataIndex() > rowCount_) {
      end = {rowCount_, ro};
    }
    firstRow_ = first;
    endRow_ = end;
    base_ = options.rowLabels ? 0 : co;
    ULONG count = 0;
    if (ITableDataManager* data = renderer.Data()) data->GetCount(renderer.GridFlag(), &count);
    characters_ = MVN::COMPtr<ITableCellCharacters>::Query(renderer.Data());
    firstColumn_ = 0;
    endColumn_ = static_cast<int32_t>(count) - base_;
    const TVF_Grid::GridSelection* selection = renderer.Grid().Selection();
    if (selection && selection->IsValid() && !renderer.Grid().Options.RowSelectMode) {
      const TVF_Grid::CellRange& range = selection->Range();
      const int32_t shift = options.rowLabels ? co : 0;
      firstColumn_ = range.firstColumn.DataIndex() + shift;
      endColumn_ = range.endColumn.DataIndex() + shift;
    }
  }

  int32_t RowCount() const { return rowCount_; }
  int32_t FirstDataRow() const { return firstRow_.DataIndex(); }
  int32_t EndDataRow() const { return endRow_.DataIndex(); }
  int32_t RowIndex(int32_t dataRow) const { return dataRow + renderer_.Grid().RowOrigin(); }
  int32_t FirstColumn() const { return firstColumn_; }
  int32_t EndColumn() const { return endColumn_; }

  std::wstring Title(int32_t j) const {
    const int32_t c = base_ + j;
    if (!(renderer_.CellFlags(0, c) & kCellHeaderStyle)) return std::wstring();
    return renderer_.CellText(0, c).c_str();
  }

  MVN::String Cell(int32_t row, int32_t j) const { return MVN::String(std::wstring(CellView(row, j)).c_str()); }

  // The cell's text as Cell gives it, valid until the next call: read as characters where the
  // data manager gives them, without a string per cell.
  std::wstring_view CellView(int32_t row, int32_t j) const {
    const int32_t c = base_ + j;
    std::wstring_view text = Chars(row, c);
    if (text.empty()) return text;
    const ULONG flags = renderer_.CellFlags(row, c);
    if (flags & kCellChannel) {
      const int32_t channel = TVF_Grid::ParseInt(MVN::String(std::wstring(text).c_str()));
      const auto& titles = renderer_.Grid().ChannelTitles;
      auto found = channel >= 0 ? titles.find(static_cast<uint32_t>(channel)) : titles.end();
      held_ = found != titles.end() ? found->second : MVN::String();
      text = {held_.c_str(), static_cast<size_t>(held_.Length())};
    }
    if (flags & kCellPlaceholder) return {};
    return text;
  }

 private:
  const TVF_Renderer& renderer_;
  int32_t rowCount_;
  GridPosition firstRow_;
  GridPosition endRow_;
  int32_t base_ = 0;
  int32_t firstColumn_ = 0;
  int32_t endColumn_ = 0;
  MVN::COMPtr<ITableCellCharacters> characters_;
  mutable MVN::String held_;  // the text of the last cell read as a string

  std::wstring_view Chars(int32_t row, int32_t c) const {
    if (characters_) {
      const wchar_t* text = L"";
      characters_->GetCellCharacters(renderer_.GridFlag(), row, c, &text);
      return text ? text : L"";
    }
    held_ = renderer_.CellText(row, c);
    return {held_.c_str(), static_cast<size_t>(held_.Length())};
  }
};

// The last percentage each operation reported, kept for the process: a copy or transfer
// whose percentage equals the one last reported by that operation (in any grid or view) does
// not report it again.
int32_t lastCopyPercent = -1;
int32_t lastTabulonPercent = -1;

// The percentage shown after each row; false when the user cancelled. Without an indicator
// the operation runs to its end.
class ProgressSteps {
 public:
  ProgressSteps(const wchar_t* title, int32_t rowCount, int32_t& lastPercent)
      : indicator_(CreateProgress(MVN::String(title), MVN::String())), rowCount_(rowCount), lastPercent_(lastPercent) {}

  // False when the operation ends here: every row done, or the user cancelled.
  bool RowDone() {
    ++done_;
    if (done_ >= rowCount_) return false;
    const int32_t percent = static_cast<int32_t>(done_ * kPercent / rowCount_);
    if (percent == lastPercent_ || !indicator_) return true;
    if (indicator_->ReportPercent(percent) != 0) {
      cancelled_ = true;
      return false;
    }
    lastPercent_ = percent;
    indicator_->SetText(MVN::String(std::to_wstring(percent).append(L" %").c_str()).Interface());
    return true;
  }
  bool Cancelled() const { return cancelled_; }

 private:
  MVN::COMPtr<ZEF::IProgressIndicator> indicator_;
  int32_t rowCount_;
  int32_t& lastPercent_;
  int32_t done_ = 0;
  bool cancelled_ = false;
};

void SetTabulonCell(ZEF::ITabulonSheet* tabulon, int32_t row, int32_t column, const std::wstring& text) {
  tabulon->SetCellText(kTabulonSheetNumber, row, column, MVN::String(text.c_str()).Interface(), VARIANT_TRUE);
}

bool TabulonRowIsFree(ZEF::ITabulonSheet* tabulon, int32_t row) {
  for (int32_t column = 0; column < kTabulonScannedColumns; ++column) {
    MVN::String text;
    tabulon->GetCellText(kTabulonSheetNumber, row, column, MVN::StringInterfaceOut(text));
    if (!text.IsEmpty()) return false;
  }
  return true;
}

// The row after the first two consecutive free rows from the first scanned row on (the second
// of them), or the limit.
int32_t TabulonStartRow(ZEF::ITabulonSheet* tabulon) {
  int32_t free = 0;
  for (int32_t row = kTabulonFirstScannedRow; row < kTabulonRowLimit; ++row) {
    free = TabulonRowIsFree(tabulon, row) ? free + 1 : 0;
    if (free == kTabulonFreeRowsNeeded) return row;
  }
  return kTabulonRowLimit;
}

}  // namespace

namespace {

std::wstring_view ViewOf(const std::wstring& text) { return text; }
std::wstring_view ViewOf(std::wstring_view text) { return text; }

// Appends the field as QuoteField writes it: the lines of a long table are made without a
// string per field.
void AppendField(std::wstring& out, std::wstring_view field, const std::wstring& separator) {
  const bool quoted = (!separator.empty() && field.find(separator) != std::wstring_view::npos) ||
                      field.find_first_of(L"\"\r\n") != std::wstring_view::npos;
  if (!quoted) {
    out += field;
    return;
  }
  out += L'"';
  for (wchar_t c : field) {
    if (c == L'"') out += L'"';
    out += c;
  }
  out += L'"';
}

}  // namespace

std::wstring QuoteField(const std::wstring& field, const std::wstring& separator) {
  std::wstring out;
  AppendField(out, field, separator);
  return out;
}

bool BuildCopyText(const TVF_Renderer& renderer, std::wostream& out, const TextOptions& options,
                   const std::wstring& separator, GridPosition first, GridPosition end) {
  ProgressSteps progress(L"Copying", renderer.RowSourceCount(), lastCopyPercent);
  const GridRows rows(renderer, options, first, end);
  std::wstring line;
  auto writeLine = [&](auto&& field) {
    line.clear();
    for (int32_t j = rows.FirstColumn(); j < rows.EndColumn(); ++j) {
      AppendField(line, ViewOf(field(j)), separator);
      if (j + 1 < rows.EndColumn())
        line += separator;
      else
        line += L"\r\n";
    }
    out << line;
  };
  if (options.titles) writeLine([&](int32_t j) { return rows.Title(j); });
  for (int32_t r = rows.FirstDataRow(); r < rows.EndDataRow(); ++r) {
    const int32_t row = rows.RowIndex(r);
    writeLine([&](int32_t j) { return rows.CellView(row, j); });
    if (!progress.RowDone()) break;
  }
  return !progress.Cancelled();
}

bool AddRowsToTabulon(const TVF_Renderer& renderer, ZEF::ITabulonSheet* tabulon, const TextOptions& options,
                      GridPosition first, GridPosition end) {
  if (!tabulon) return false;
  ProgressSteps progress(L"Adding to Tabulon", renderer.RowSourceCount(), lastTabulonPercent);
  const GridRows rows(renderer, options, first, end);
  int32_t at = TabulonStartRow(tabulon);
  if (options.titles) {
    if (at >= kTabulonRowLimit) return false;
    for (int32_t j = rows.FirstColumn(); j < rows.EndColumn(); ++j)
      SetTabulonCell(tabulon, at, j - rows.FirstColumn(), rows.Title(j));
    ++at;
  }
  for (int32_t r = rows.FirstDataRow(); r < rows.EndDataRow(); ++r, ++at) {
    if (at >= kTabulonRowLimit) return false;
    const int32_t row = rows.RowIndex(r);
    for (int32_t j = rows.FirstColumn(); j < rows.EndColumn(); ++j)
      SetTabulonCell(tabulon, at, j - rows.FirstColumn(), rows.Cell(row, j).c_str());
    if (!progress.RowDone()) break;
  }
  return true;
}

bool AddAllRowsToTabulon(const TVF_Renderer& renderer, ZEF::ITabulonSheet* tabulon, const TextOptions& options) {
  return AddRowsToTabulon(renderer, tabulon, options, GridPosition{}, GridPosition{});
}

}  // namespace TVF
