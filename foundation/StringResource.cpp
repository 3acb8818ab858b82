// Loading string-table entries into Strings.
#include <windows.h>

#include "foundation/Branding.h"
#include "foundation/String.h"

namespace MVN {

namespace {

// Entries per string-table block.
constexpr UINT kStringsPerBlock = 16;

StringLanguageQuery languageQuery = nullptr;

// The counted entry index of the block, or false when the block or the entry is missing.
bool FindEntry(HMODULE module, HRSRC block, UINT index, const wchar_t** text, UINT* count) {
  if (!block) return false;
  HGLOBAL loaded = LoadResource(module, block);
  const auto* units = static_cast<const WORD*>(loaded ? LockResource(loaded) : nullptr);
  if (!units) return false;
  const WORD* end = units + SizeofResource(module, block) / sizeof(WORD);
  // Each entry is a 16-bit count followed by that many units; skip the earlier ones without
  // ever reading past the block.
  for (UINT i = 0; i < index && units < end; ++i) units += 1 + *units;
  if (units >= end || *units == 0) return false;
  UINT available = static_cast<UINT>(end - units - 1);
  *count = *units < available ? *units : available;
  *text = reinterpret_cast<const wchar_t*>(units + 1);
  return *count > 0;
}

}  // namespace

StringLanguageQuery SetStringLanguageQuery(StringLanguageQuery query) {
  StringLanguageQuery previous = languageQuery;
  languageQuery = query;
  return previous;
}

String::String(HINSTANCE module, UINT id, bool brand) : String() {
  if (id == 0) return;
  HMODULE source = module ? module : GetModuleHandleW(nullptr);
  const wchar_t* blockName = MAKEINTRESOURCEW(id / kStringsPerBlock + 1);
  UINT index = id % kStringsPerBlock;
  const wchar_t* text = nullptr;
  UINT count = 0;
  LANGID language = languageQuery ? languageQuery() : 0;
  bool found = language && FindEntry(source, FindResourceExW(source, RT_STRING, blockName, language), index, &text, &count);
  if (!found) found = FindEntry(source, FindResourceW(source, blockName, RT_STRING), index, &text, &count);
  if (!found) return;
  *this = String(text, static_cast<int>(count));
  if (brand) OemBranding::Instance(module).Apply(*this);
}

}  // namespace MVN
