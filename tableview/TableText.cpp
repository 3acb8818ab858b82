#include "tableview/TableText.h"

#include <algorithm>
#include <cstdint>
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

// A cell's characters as a view, counted here: a cell's text is short, and the run-time's wcslen
// is a call away. Null is the empty text.
std::wstring_view ShortView(const wchar_t* text) {
  if (!text) return {};
  size_t length = 0;
  while (text[length]) ++length;
  return {text, length};
}

// Rows, columns and cell texts of one grid as the texts and transfers see them.
class GridRows {
 public:
  // With readsRows, the cells of a row are read at once where the data manager reads rows, and
  // their texts stay valid until another row is read: for a reader that calls nothing else while
  // it takes a row's cells.
  GridRows(const TVF_Renderer& renderer, const TextOptions& options, GridPosition first, GridPosition end,
           bool readsRows = false)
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
    if (readsRows) rowCharacters_ = MVN::COMPtr<ITableRowCharacters>::Query(renderer.Data());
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

  // The cell's characters as the row read at once gives them, where CellView would show them as
  // they are (no channel's title, no placeholder): null where CellView must say.
  const wchar_t* PlainCell(int32_t row, int32_t j) const {
    if (!rowCharacters_ || j < firstColumn_ || j >= endColumn_) return nullptr;
    if (row != readRow_) ReadRow(row);
    const size_t at = static_cast<size_t>(j - firstColumn_);
    const wchar_t* text = rowTexts_[at] ? rowTexts_[at] : L"";
    if (*text && (rowFlags_[at] & (kCellChannel | kCellPlaceholder))) return nullptr;
    return text;
  }

  // The cell's text as Cell gives it, valid until the next call: read as characters where the
  // data manager gives them, without a string per cell.
  std::wstring_view CellView(int32_t row, int32_t j) const {
    const int32_t c = base_ + j;
    ULONG flags = 0;
    std::wstring_view text;
    if (rowCharacters_ && j >= firstColumn_ && j < endColumn_) {
      // The row's cells at once, with their flags, on the first of its cells read.
      if (row != readRow_) ReadRow(row);
      const size_t at = static_cast<size_t>(j - firstColumn_);
      text = ShortView(rowTexts_[at]);
      if (text.empty()) return text;
      flags = rowFlags_[at];
    } else {
      text = Chars(row, c);
      if (text.empty()) return text;
      flags = renderer_.CellFlags(row, c);
    }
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
  MVN::COMPtr<ITableRowCharacters> rowCharacters_;
  mutable MVN::String held_;  // the text of the last cell read as a string
  // The cells from FirstColumn to EndColumn of the row read last through rowCharacters_.
  mutable int32_t readRow_ = INT32_MIN;
  mutable std::vector<int> rowColumns_;
  mutable std::vector<const wchar_t*> rowTexts_;
  mutable std::vector<ULONG> rowFlags_;

  void ReadRow(int32_t row) const {
    const size_t count = static_cast<size_t>(std::max(0, endColumn_ - firstColumn_));
    rowColumns_.resize(count);
    rowTexts_.assign(count, nullptr);
    rowFlags_.assign(count, 1);
    for (size_t i = 0; i < count; ++i) rowColumns_[i] = base_ + firstColumn_ + static_cast<int32_t>(i);
    rowCharacters_->GetRowCharacters(renderer_.GridFlag(), row, rowColumns_.data(), static_cast<ULONG>(count),
                                     rowTexts_.data(), rowFlags_.data());
    readRow_ = row;
  }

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

// Appends the field as QuoteField writes it: the lines of a long table are made without a
// string per field.
void AppendField(std::wstring& out, std::wstring_view field, const std::wstring& separator) {
  bool quoted = false;
  if (separator.size() == 1) {
    // One pass over the field for a separator of one character, as the list separators are.
    const wchar_t mark = separator[0];
    for (wchar_t c : field) {
      if (c == mark || c == L'"' || c == L'\r' || c == L'\n') {
        quoted = true;
        break;
      }
    }
  } else {
    quoted = (!separator.empty() && field.find(separator) != std::wstring_view::npos) ||
             field.find_first_of(L"\"\r\n") != std::wstring_view::npos;
  }
  if (!quoted) {
    out.append(field.data(), field.size());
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
  const GridRows rows(renderer, options, first, end, true);
  // Each line is made in room kept from line to line, through a pointer: a field is copied as
  // it is checked for what would quote it (with a separator of one character, as the list
  // separators are), and only a field that needs them is made again with its quotes.
  std::wstring line;
  std::wstring quoted;
  size_t used = 0;
  auto room = [&](size_t characters) {
    if (used + characters > line.size()) line.resize(std::max(2 * line.size(), used + characters));
    return &line[used];
  };
  auto put = [&](std::wstring_view text) {
    wchar_t* at = room(text.size());
    std::copy(text.begin(), text.end(), at);
    used += text.size();
  };
  const bool oneCharacter = separator.size() == 1;
  const wchar_t mark = oneCharacter ? separator[0] : L'\0';
  auto putField = [&](std::wstring_view field) {
    if (!oneCharacter) {
      quoted.clear();
      AppendField(quoted, field, separator);
      put(quoted);
      return;
    }
    wchar_t* at = room(field.size());
    bool quotes = false;
    for (size_t i = 0; i < field.size(); ++i) {
      const wchar_t c = field[i];
      at[i] = c;
      quotes |= c == mark || c == L'"' || c == L'\r' || c == L'\n';
    }
    if (!quotes) {
      used += field.size();
      return;
    }
    quoted.clear();
    AppendField(quoted, field, separator);
    put(quoted);
  };
  // A short field of characters as they are, copied and checked in one pass; false (nothing
  // kept) for one that needs its quotes or is longer.
  constexpr size_t kShortField = 64;
  auto putPlain = [&](const wchar_t* text) {
    wchar_t* at = room(kShortField);
    bool quotes = false;
    size_t n = 0;
    for (; n < kShortField && text[n]; ++n) {
      const wchar_t c = text[n];
      at[n] = c;
      quotes |= c == mark || c == L'"' || c == L'\r' || c == L'\n';
    }
    if (quotes || text[n]) return false;
    used += n;
    return true;
  };
  auto putSeparator = [&](bool last) {
    if (!last && oneCharacter) {
      *room(1) = mark;
      ++used;
    } else {
      put(last ? std::wstring_view(L"\r\n") : std::wstring_view(separator));
    }
  };
  auto writeLine = [&](auto&& field) {
    used = 0;
    for (int32_t j = rows.FirstColumn(); j < rows.EndColumn(); ++j) {
      putField(ViewOf(field(j)));
      putSeparator(j + 1 == rows.EndColumn());
    }
    out.write(line.data(), static_cast<std::streamsize>(used));
  };
  auto writeCells = [&](int32_t row) {
    used = 0;
    for (int32_t j = rows.FirstColumn(); j < rows.EndColumn(); ++j) {
      const wchar_t* plain = oneCharacter ? rows.PlainCell(row, j) : nullptr;
      if (!plain || !putPlain(plain)) putField(rows.CellView(row, j));
      putSeparator(j + 1 == rows.EndColumn());
    }
    out.write(line.data(), static_cast<std::streamsize>(used));
  };
  if (options.titles) writeLine([&](int32_t j) { return rows.Title(j); });
  for (int32_t r = rows.FirstDataRow(); r < rows.EndDataRow(); ++r) {
    const int32_t row = rows.RowIndex(r);
    writeCells(row);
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
