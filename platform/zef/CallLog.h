#pragma once
// What modules asked of the host, in order, as text lines: "<what> <details>". Tests and the
// host program's report mode read it to check the order and arguments of calls; the
// framework itself never reads it back.
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/MVNInterfaces.h"

namespace ZefStandIn {

class CallLog {
 public:
  void Add(const std::wstring& what, const std::wstring& details = std::wstring());
  const std::vector<std::wstring>& Lines() const { return lines_; }
  // The lines that begin with what followed by a blank (or equal it), in order.
  std::vector<std::wstring> LinesOf(const std::wstring& what) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::wstring> lines_;
};

// Text forms used in the log lines.
std::wstring GuidText(const GUID& guid);
std::wstring HexText(ULONG value);
// A pointer (a module handle, an object) as hexadecimal digits.
std::wstring PointerText(const void* pointer);
// A module's text in quotes, or null for none.
std::wstring QuotedText(MVN::IMVNString* text);
// The text of a module's string (any IMVNString implementation), or empty for null.
std::wstring TextOf(MVN::IMVNString* text);
// A fresh BSTR in *out; an old string there is freed first.
void ReplaceBstr(BSTR* out, const std::wstring& text);

}  // namespace ZefStandIn
