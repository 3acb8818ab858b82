#include <cwchar>

#include "foundation/String.h"

namespace MVN {

namespace {
constexpr int kWrapColumns = 70;
// How far the search moves on past a run of more than 70 columns without a break character.
constexpr int kUnbreakableStep = 8;
constexpr wchar_t kBreakCharacters[] = L" \t,.\\;:?]})!/|";
}  // namespace

String& WordWrap(String& text) {
  int start = 0;
  while (start + kWrapColumns < text.Length()) {
    const wchar_t* newline = std::wcschr(text.c_str() + start, L'\n');
    int lineEnd = newline ? static_cast<int>(newline - text.c_str()) : text.Length();
    while (start + kWrapColumns < lineEnd) {
      int breakAt = start + kWrapColumns;
      while (breakAt >= start && !std::wcschr(kBreakCharacters, text[breakAt])) --breakAt;
      if (breakAt < start) {
        start += kUnbreakableStep;
        continue;
      }
      int lineStop = breakAt + 1;  // the new line feed goes here
      if (text[breakAt] == L' ') {
        // The line ends at its last character that is not a space.
        while (lineStop > start && text[lineStop - 1] == L' ') --lineStop;
      }
      int removed = breakAt + 1 - lineStop;
      text.Replace(lineStop, removed, String(L"\n"));
      lineEnd += 1 - removed;
      start = lineStop + 1;
    }
    start = lineEnd + 1;
  }
  return text;
}

}  // namespace MVN
