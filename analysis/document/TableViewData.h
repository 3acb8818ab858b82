#pragma once
// The Table View's data model as far as the document stores it: the column settings block
// on the document stream. Each column keeps its number of significant figures.
#include <cstdint>
#include <map>

#include "foundation/BinStream.h"

namespace Vasora {

class VSTableViewData {
 public:
  static constexpr std::int32_t kDefaultSignificantFigures = 6;
  static constexpr std::int32_t kFirstColumn = 1;
  static constexpr std::int32_t kLastColumn = 15;

  VSTableViewData();

  // -1, version 2, {key, 1, significant figures, column id} per column, then 20, 20.
  void SaveState(MVN::BinOStream& out) const;
  // Reads exactly its block (the older form without -1 too); a damaged block leaves the
  // defaults.
  void LoadState(MVN::BinIStream& in);

  std::int32_t SignificantFigures(std::int32_t column) const;
  void SetSignificantFigures(std::int32_t column, std::int32_t figures) { figures_[column] = figures; }

 private:
  std::map<std::int32_t, std::int32_t> figures_;
};

}  // namespace Vasora
