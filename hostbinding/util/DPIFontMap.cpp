#include "hostbinding/util/DPIFontMap.h"

namespace KymoDraw {

DPIFontMap::~DPIFontMap() {
  for (auto& entry : fonts_) DeleteObject(entry.second);
}

HFONT DPIFontMap::Find(int dpi, int key) const {
  auto found = fonts_.find({dpi, key});
  return found == fonts_.end() ? nullptr : found->second;
}

void DPIFontMap::Add(int dpi, int key, HFONT font) {
  HFONT& slot = fonts_[{dpi, key}];
  if (slot && slot != font) DeleteObject(slot);
  slot = font;
}

}  // namespace KymoDraw
