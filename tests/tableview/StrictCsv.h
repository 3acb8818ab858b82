#pragma once
// A strict reader of RFC 4180 records, written for the tests and sharing nothing with the
// writer: every record ends in CR LF, a field is either plain (no quote, CR or LF) or quoted
// (doubled quotes inside). Anything else is an error.
#include <optional>
#include <string>
#include <vector>

namespace TableTest {

using Records = std::vector<std::vector<std::wstring>>;

// The records of text, or nothing when the text breaks a rule.
inline std::optional<Records> ReadStrictCsv(const std::wstring& text, const std::wstring& separator) {
  Records records;
  std::vector<std::wstring> record;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    std::wstring field;
    if (text[i] == L'"') {
      ++i;
      for (;;) {
        if (i >= n) return std::nullopt;  // unterminated quote
        if (text[i] == L'"') {
          if (i + 1 < n && text[i + 1] == L'"') {
            field += L'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < n && text[i] != L'\r' && text[i] != L'\n' && text.compare(i, separator.size(), separator) != 0) {
        if (text[i] == L'"') return std::nullopt;  // a quote inside a plain field
        field += text[i++];
      }
    }
    record.push_back(field);
    if (i < n && text.compare(i, separator.size(), separator) == 0) {
      i += separator.size();
      if (i >= n) return std::nullopt;  // a record cut after a separator
      continue;
    }
    if (i + 1 < n && text[i] == L'\r' && text[i + 1] == L'\n') {
      i += 2;
      records.push_back(record);
      record.clear();
      continue;
    }
    return std::nullopt;  // a bare CR or LF, text after a quoted field, or no CR LF at the end
  }
  if (!record.empty()) return std::nullopt;
  return records;
}

}  // namespace TableTest
