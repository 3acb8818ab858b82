/*
 * Keeps pairs of GDI fonts by resolution and key, and deletes them when they are replaced, cleared
 * or destroyed with the map.
 */
#include "hostbinding/util/DPIFontMap.h"

namespace KymoDraw {

namespace {
void DeleteFont(HFONT font, HFONT keep = nullptr) {
  if (font && font != keep) ::DeleteObject(font);
}
}  // namespace

DPIFontMap::~DPIFontMap() { Clear(); }

const DPIFontMap::Entry* DPIFontMap::Find(int dpi, int key) const {
  auto found = entries_.find({dpi, key});
  return found == entries_.end() ? nullptr : &found->second;
}

void DPIFontMap::Add(int dpi, int key, HFONT first, HFONT second) {
  Entry& entry = entries_[{dpi, key}];
  // A font passed in again, in either place, is spared: adding B, C over A, B deletes only A.
  DeleteFont(entry.first, first == entry.first || second == entry.first ? entry.first : nullptr);
  DeleteFont(entry.second, first == entry.second || second == entry.second ? entry.second : nullptr);
  entry = {first, second};
}

void DPIFontMap::Clear() {
  for (auto& item : entries_) {
    DeleteFont(item.second.first);
    // One handle may fill both places and must be deleted once.
    DeleteFont(item.second.second, item.second.first);
  }
  entries_.clear();
}

}  // namespace KymoDraw
