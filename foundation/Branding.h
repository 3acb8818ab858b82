#pragma once
// The branding names: upper-case tokens in string-table texts that stand for the display names
// of the host application, its hardware and its maker. The names are fixed in the module.
#include <windows.h>

#include <utility>
#include <vector>

#include "foundation/String.h"

namespace MVN {

class OemBranding {
 public:
  // The process-wide table, built on first use.
  static const OemBranding& Instance(HINSTANCE module);

  OemBranding() = default;
  void Add(HINSTANCE module, const String& token, const String& value);
  // Replaces, entry by entry in table order, every occurrence of the entry's token by its
  // value; the search resumes after an inserted value, so a value is never expanded again.
  void Apply(String& text) const;

 private:
  std::vector<std::pair<String, String>> entries_;
};

}  // namespace MVN
