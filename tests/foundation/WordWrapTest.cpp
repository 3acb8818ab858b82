#include <gtest/gtest.h>

#include <string>

#include "foundation/String.h"

namespace {

std::wstring Wrapped(const std::wstring& text) {
  MVN::String s(text.c_str());
  return MVN::WordWrap(s).c_str();
}

// Words of five letters separated by single spaces, n characters in all.
std::wstring Words(int n) {
  std::wstring text;
  while (static_cast<int>(text.size()) < n) text += text.size() % 6 == 5 ? L' ' : L'a' + text.size() % 6;
  return text;
}

TEST(WordWrap, BreaksLinesLongerThanSeventyColumns) {
  EXPECT_EQ(Wrapped(std::wstring(70, L'x')), std::wstring(70, L'x'));

  std::wstring words = Words(75);
  std::wstring wrapped = Wrapped(words);
  size_t newline = wrapped.find(L'\n');
  ASSERT_NE(newline, std::wstring::npos);
  EXPECT_EQ(newline, words.rfind(L' ', 70));  // the space at the break is dropped
  EXPECT_NE(wrapped[newline - 1], L' ');
  EXPECT_EQ(wrapped.substr(0, newline) + L" " + wrapped.substr(newline + 1), words);

  // Other break characters stay at the end of the line.
  std::wstring commas = std::wstring(60, L'a') + L"," + std::wstring(20, L'b');
  EXPECT_EQ(Wrapped(commas), std::wstring(60, L'a') + L",\n" + std::wstring(20, L'b'));

  // Several spaces in front of the break all go.
  std::wstring spaces = std::wstring(60, L'a') + L"    " + std::wstring(20, L'b');
  EXPECT_EQ(Wrapped(spaces), std::wstring(60, L'a') + L"\n" + std::wstring(20, L'b'));

  EXPECT_EQ(Wrapped(std::wstring(100, L'z')), std::wstring(100, L'z'));
}

TEST(WordWrap, KeepsExistingLinesAndWrapsEachLongOne) {
  std::wstring shortLine = L"short line";
  std::wstring text = shortLine + L"\n" + Words(150);
  std::wstring wrapped = Wrapped(text);
  EXPECT_EQ(wrapped.substr(0, shortLine.size() + 1), shortLine + L"\n");
  size_t start = 0;
  int lines = 0;
  while (start <= wrapped.size()) {
    size_t end = wrapped.find(L'\n', start);
    if (end == std::wstring::npos) end = wrapped.size();
    EXPECT_LE(end - start, 70u);
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 4);
  // An unbreakable run longer than a line stays whole, and the text after it is still wrapped.
  std::wstring run = std::wstring(90, L'r') + L" " + Words(80);
  std::wstring wrappedRun = Wrapped(run);
  EXPECT_EQ(wrappedRun.substr(0, 91), std::wstring(90, L'r') + L"\n");
}

}  // namespace
