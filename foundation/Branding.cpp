/*
 * Builds one fixed list of token and display-name pairs, then swaps the tokens for the names
 * inside a caller's text.
 */
#include "foundation/Branding.h"

#include <cwchar>

namespace MVN {

const OemBranding& OemBranding::Instance(HINSTANCE module) {
  static const OemBranding table = [module] {
    // Longer tokens come before their prefixes ("KYMOFORWINDOWS" before "KYMO").
    OemBranding built;
    // With KYMO first, Apply would turn KYMOFORWINDOWS into KymoraFORWINDOWS, which the longer
    // token no longer matches.
    built.Add(module, L"KYMOFORWINDOWS", L"Kymora");
    built.Add(module, L"KYMO", L"Kymora");
    built.Add(module, L"ACQUION", L"Acquion");
    built.Add(module, L"MVN", L"Morvane");
    built.Add(module, L"OEM", L"Morvane");
    built.Add(module, L"MORVANE", L"Morvane");
    return built;
  }();
  return table;
}

void OemBranding::Add(HINSTANCE, const String& token, const String& value) { entries_.emplace_back(token, value); }

void OemBranding::Apply(String& text) const {
  for (const auto& [token, value] : entries_) {
    // wcsstr finds an empty token at every position, so the loop below would never end.
    if (token.IsEmpty()) continue;
    int position = 0;
    while (const wchar_t* found = std::wcsstr(text.c_str() + position, token.c_str())) {
      position = static_cast<int>(found - text.c_str());
      text.Replace(position, token.Length(), value);
      position += value.Length();
    }
  }
}

}  // namespace MVN
