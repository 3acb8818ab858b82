#include "analysis/document/TableViewData.h"

namespace Vasora {
namespace {

constexpr std::int32_t kBlockMark = -1;
constexpr std::int32_t kBlockVersion = 2;
constexpr std::int32_t kEntryTag = 1;
constexpr std::int32_t kEndMark = 20;

constexpr std::int32_t kFirstCycleColumn = 16;
constexpr std::int32_t kUsedColumn = 18;

// A value read from a failed reader is 0.
std::int32_t ReadValue(MVN::BinIStream& in) {
  std::int32_t value = 0;
  in >> value;
  return in.Good() ? value : 0;
}

}  // namespace

bool ColumnFormat::UsesSignificantFigures() const {
  return columnId < kFirstCycleColumn || columnId > kUsedColumn;
}

ColumnFormat& TableViewSettings::FormatFor(std::int32_t columnId) {
  ColumnFormat& format = formats[columnId];
  if (format.columnId == ColumnFormat::kUnsetColumn)
    format = {ColumnFormat::kDefaultSignificantFigures, columnId};
  return format;
}

void TableViewSettings::SetAllSignificantFigures(std::int32_t figures) {
  for (auto& entry : formats) entry.second.significantFigures = figures;
}

bool VSTableViewData::SaveState(MVN::BinOStream& out) const {
  out << kBlockMark << kBlockVersion;
  for (const auto& [key, format] : settings_.formats)
    out << key << kEntryTag << format.significantFigures << format.columnId;
  out << kEndMark << kEndMark;
  return true;
}

bool VSTableViewData::LoadState(MVN::BinIStream& in) {
  const std::int32_t first = ReadValue(in);
  if (first != kBlockMark) {
    // The older form: a count n, then n + 1 values that are dropped. A failed reader ends
    // the loop at once; the values it would still give are 0.
    std::int32_t last = 0;
    for (std::int64_t i = 0; i <= first; ++i) {
      if (!in.Good()) {
        last = 0;
        break;
      }
      last = ReadValue(in);
    }
    if (first >= 0 && last == first) return true;
    return ReadValue(in) == first;
  }
  if (ReadValue(in) != kBlockVersion) return false;
  for (std::int32_t key = ReadValue(in); key != kEndMark; key = ReadValue(in)) {
    if (!in.Good()) return false;
    ReadValue(in);  // the tag, not tested
    const std::int32_t figures = ReadValue(in);
    const std::int32_t columnId = ReadValue(in);
    if (!in.Good()) return false;
    settings_.formats[key] = {figures, columnId};
  }
  return ReadValue(in) == kEndMark;
}

}  // namespace Vasora
