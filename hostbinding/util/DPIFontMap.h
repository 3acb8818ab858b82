#pragma once
// The per-DPI font map of the trace panes: fonts keyed by two integers (resolution and the
// caller's font key). The module keeps one process-wide instance (ProcessFontMap()).
#include <windows.h>

#include <map>
#include <utility>

namespace KymoDraw {

class DPIFontMap {
 public:
  DPIFontMap() = default;
  DPIFontMap(const DPIFontMap&) = delete;
  DPIFontMap& operator=(const DPIFontMap&) = delete;
  ~DPIFontMap();

  // The font of the key, or null.
  HFONT Find(int dpi, int key) const;
  // Keeps the font (the map deletes it); an earlier font of the key is deleted.
  void Add(int dpi, int key, HFONT font);
  bool IsEmpty() const { return fonts_.empty(); }

 private:
  std::map<std::pair<int, int>, HFONT> fonts_;
};

}  // namespace KymoDraw
