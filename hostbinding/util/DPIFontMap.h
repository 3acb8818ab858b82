#pragma once
// The per-DPI font map of the trace panes: entries keyed by two integers
// (resolution and the caller's font key), each owning two fonts. The module keeps two
// process-wide instances, processFontMap and KymoDraw::traceFontMap (StartupObjects.h). No
// operation of this system adds entries, so both stay empty; their teardown is the rule that
// matters: destroying a map deletes both fonts of every entry, then empties it.
#include <windows.h>

#include <cstddef>
#include <map>
#include <utility>

namespace KymoDraw {

class DPIFontMap {
 public:
  // Two fonts, each possibly null, owned by the map. (GDI font handles rather than the
  // Part's OWL TFont objects, so that the binding needs no window layer.)
  struct Entry {
    HFONT first = nullptr;
    HFONT second = nullptr;
  };

  DPIFontMap() = default;
  DPIFontMap(const DPIFontMap&) = delete;
  DPIFontMap& operator=(const DPIFontMap&) = delete;
  // Clear().
  ~DPIFontMap();

  // The entry of the key, or null.
  const Entry* Find(int dpi, int key) const;
  // Keeps both fonts (the map deletes them); the earlier fonts of the key are deleted.
  void Add(int dpi, int key, HFONT first, HFONT second);
  // Deletes both fonts of every entry, then empties the map.
  void Clear();
  bool IsEmpty() const { return entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }

 private:
  std::map<std::pair<int, int>, Entry> entries_;
};

}  // namespace KymoDraw
