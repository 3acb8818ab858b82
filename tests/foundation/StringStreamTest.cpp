/*
 * Exercises wide text streams of three kinds: one that builds a String, one that fills numbered
 * placeholders, and strstreams over a given buffer or storage of their own. The first shares its
 * buffer with the Strings it returns, so later output must not show in them. The second works in a
 * cycle: write to Arg(), close with EndArgument(), and take Str() after the last argument.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "foundation/FormatStream.h"
#include "foundation/StrStream.h"
#include "foundation/StringStream.h"
#include "tests/support/TestSupport.h"

namespace {

using MVN::String;

TEST(OStringStream, GrowsTheStringBufferByDoublingFromTheEmptyString) {
  MVN::OStringStream empty;
  // With nothing written, the result is the shared empty text itself, not a new buffer.
  EXPECT_EQ(empty.Str().c_str(), String().c_str());

  struct Case {
    int characters;
    ULONG capacity;
  } cases[] = {{1, 17}, {16, 17}, {17, 34}, {100, 136}};
  // One unit is kept for the terminator: 16 characters fit in 17, 17 need 34, and 100 pass 34 and
  // 68 to reach 136.
  for (const Case& c : cases) {
    MVN::OStringStream stream;
    std::wstring written;
    for (int i = 0; i < c.characters; ++i) written += static_cast<wchar_t>(L'a' + i % 26);
    stream << written;
    String text = stream.Str();
    EXPECT_EQ(text, written.c_str());
    EXPECT_EQ(text.Capacity(), c.capacity) << c.characters;
  }
}

TEST(OStringStream, StrSharesTheTextAndLaterOutputLeavesItAlone) {
  MVN::OStringStream stream;
  stream << L"value " << 42 << L' ' << String(L"text");
  String first = stream.Str();
  String second = stream.Str();
  EXPECT_EQ(first, L"value 42 text");
  EXPECT_EQ(first.c_str(), second.c_str());  // no copy was made

  stream << L" and more";
  EXPECT_EQ(first, L"value 42 text");
  EXPECT_EQ(stream.Str(), L"value 42 text and more");

  // Written text can be read back through the input side.
  std::wistream reader(stream.rdbuf());
  std::wstring word;
  reader >> word;
  EXPECT_EQ(word, L"value");
}

String Format(const wchar_t* format, std::initializer_list<const wchar_t*> arguments) {
  MVN::OFormatStringStream stream{String(format)};
  for (const wchar_t* argument : arguments) {
    stream.Arg() << argument;
    stream.EndArgument();
  }
  return stream.Str();
}

// Arguments are matched by number, and one whose number does not occur is dropped. Too few
// arguments empty the whole result instead of leaving it half filled.
TEST(OFormatStringStream, FillsNumberedPlaceholders) {
  struct Case {
    const wchar_t* format;
    std::initializer_list<const wchar_t*> arguments;
    const wchar_t* expected;
  } cases[] = {
      {L"Height = %1 %2%3 Duration = %4 s", {L"10", L"mm", L"Hg", L"0.8"}, L"Height = 10 mmHg Duration = 0.8 s"},
      {L"Height = %1 %2%3 Duration = %4 s", {L"10", L"mm", L"Hg"}, L""},  // one missing
      {L"%2 before %1", {L"first", L"second"}, L"second before first"},
      {L"100%% of %1", {L"all"}, L"100% of all"},
      {L"100%% sure", {}, L"100% sure"},
      {L"%1 is 50%%", {L"half"}, L"half is 50%"},
      {L"%d stays, so does %", {}, L"%d stays, so does %"},
      {L"%1 and %3", {L"one", L"swallowed", L"three"}, L"one and three"},
      {L"%1 %2 %3 %4", {L"a", L"b", L"c", L"d", L"surplus"}, L"a b c d"},
      {L"%1\\2", {L"x"}, L"x2"},  // a backslash ends the number
      {L"%1 then %1", {L"late"}, L" then late"},  // only the last occurrence is filled
      {L"no placeholders", {L"ignored"}, L"no placeholders"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.arguments), c.expected) << c.format;
}

TEST(OFormatStringStream, ArgumentsPastTheBufferAreCutOffNotCorrupted) {
  MVN::OFormatStringStream stream{String(L"<%1|%2|%3>")};
  stream.Arg() << std::wstring(1000, L'a');
  stream.EndArgument();
  stream.Arg() << std::wstring(100, L'b');  // only 24 units still fit
  stream.EndArgument();
  stream.Arg() << L"lost";
  stream.EndArgument();
  // The arguments share 1024 units, and 1000 + 24 use them up. The third still counts as given, so
  // its placeholder becomes empty but the result does not.
  std::wstring expected = L"<" + std::wstring(1000, L'a') + L"|" + std::wstring(24, L'b') + L"|>";
  EXPECT_EQ(stream.Str(), expected.c_str());
}

TEST(OFormatStringStream, NumbersFollowTheArgumentStreamsLocale) {
  MVN::OFormatStringStream stream{String(L"%1 to %2")};
  // Makes the expected 0.5 independent of the user's decimal separator.
  stream.Arg().imbue(std::locale::classic());
  stream.Arg() << 0.5;
  stream.EndArgument();
  stream.Arg() << 12345678;
  stream.EndArgument();
  EXPECT_EQ(stream.Str(), L"0.5 to 12345678");
}

TEST(WideStrStream, ReadsATextInPlace) {
  const wchar_t settings[] = L"1.5\t-2\t300";
  MVN::basic_istrstream<wchar_t> in(settings);
  in.imbue(std::locale::classic());
  double a = 0;
  int b = 0;
  long c = 0;
  in >> a >> b >> c;
  // Reading the last number runs into the end of the text, which sets eof without failing.
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 300);
  EXPECT_STREQ(settings, L"1.5\t-2\t300");

  // Putting back is allowed only for the character that was read there.
  MVN::basic_istrstream<wchar_t> back(L"xy");
  EXPECT_EQ(back.get(), L'x');
  // Accepting another character would mean writing into the constant source text.
  EXPECT_FALSE(back.putback(L'z').good());
  MVN::basic_istrstream<wchar_t> same(L"xy");
  same.get();
  EXPECT_TRUE(same.putback(L'x').good());
  EXPECT_EQ(same.get(), L'x');
}

TEST(WideStrStream, WritingPastAFixedBufferFails) {
  wchar_t buffer[1024];
  MVN::basic_ostrstream<wchar_t> out(buffer, 1024);
  out << std::wstring(1024, L'u');
  EXPECT_TRUE(out.good());
  // All 1024 units hold text, with no room set aside for a terminator.
  EXPECT_EQ(out.pcount(), 1024);
  out << L'v';
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.pcount(), 1024);

  // Dynamic storage grows and keeps what was written.
  MVN::basic_ostrstream<wchar_t> grow;
  // The terminator is written by hand because str() returns the raw buffer and adds none.
  grow << std::wstring(1000, L'g') << L'\0';
  EXPECT_EQ(std::wstring(grow.str()), std::wstring(1000, L'g'));
  // str() froze the storage, handing it to the caller; unfreezing lets the stream free it again.
  grow.freeze(false);
}

}  // namespace
