#include "analysis/document/TableViewData.h"

namespace Vasora {
namespace {

constexpr std::int32_t kBlockMark = -1;
constexpr std::int32_t kBlockVersion = 2;
constexpr std::int32_t kEntryKind = 1;
constexpr std::int32_t kEndMark = 20;
// Significant figures a column can show.
constexpr std::int32_t kMostFigures = 15;
// More entries than this is not a column block.
constexpr std::int32_t kMostEntries = 1024;

}  // namespace

VSTableViewData::VSTableViewData() {
  for (std::int32_t column = kFirstColumn; column <= kLastColumn; ++column)
    figures_[column] = kDefaultSignificantFigures;
}

std::int32_t VSTableViewData::SignificantFigures(std::int32_t column) const {
  auto found = figures_.find(column);
  return found == figures_.end() ? kDefaultSignificantFigures : found->second;
}

void VSTableViewData::SaveState(MVN::BinOStream& out) const {
  out << kBlockMark << kBlockVersion;
  for (const auto& [column, figures] : figures_) out << column << kEntryKind << figures << column;
  out << kEndMark << kEndMark;
}

void VSTableViewData::LoadState(MVN::BinIStream& in) {
  std::int32_t first = 0;
  in >> first;
  if (!in.Good()) return;
  if (first != kBlockMark) {
    // The older form: a count, then count + 1 values that are dropped.
    if (first < 0 || first > kMostEntries) return;
    for (std::int32_t i = 0; i <= first && in.Good(); ++i) {
      std::int32_t dropped = 0;
      in >> dropped;
    }
    return;
  }
  std::int32_t version = 0;
  in >> version;
  std::map<std::int32_t, std::int32_t> read = figures_;
  for (std::int32_t entries = 0; in.Good() && entries <= kMostEntries; ++entries) {
    std::int32_t key = 0, kind = 0;
    in >> key >> kind;
    if (!in.Good()) return;
    if (key == kEndMark && kind == kEndMark) {
      figures_ = read;
      return;
    }
    std::int32_t figures = 0, column = 0;
    in >> figures >> column;
    if (in.Good() && figures >= 1 && figures <= kMostFigures) read[column] = figures;
  }
}

}  // namespace Vasora
