// The bit-set list grammar as tables: what each typed list sets, where reading stops, and the
// bound that keeps huge numbers from growing the set.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "controls/BitsetParser.h"
#include "foundation/LocaleInfo.h"

namespace {

std::vector<int> SetBits(const MVN::Bitset& bits) {
  std::vector<int> set;
  for (int i = 0; i < bits.WordCount() * 32; ++i)
    if (bits.TestBit(i)) set.push_back(i);
  return set;
}

TEST(ParseBitsetText, NumbersAndRangesSetTheirBits) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    int limit;
    std::vector<int> bits;
  } cases[] = {
      {L"1,3,5-7", L",", 100, {0, 2, 4, 5, 6}},
      {L"7-5", L",", 100, {4, 6}},  // a falling range sets its ends only
      {L"3-3", L",", 100, {2}},
      {L"0", L",", 100, {1}},       // |0 - 1|
      {L"1, 3", L",", 100, {0}},    // no blanks: reading stops at the blank
      {L"1;3;5-7", L";", 100, {0, 2, 4, 5, 6}},
      {L"1,3", L";", 100, {0}},     // another locale's separator does not fit
      {L"2-", L",", 100, {1}},      // an unfinished range is its first number
      {L"40", L",", 100, {39}},
      {L"", L",", 100, {}},
      {L"x1", L",", 100, {}},
      {L"1,200,3", L",", 100, {0, 2}},  // beyond the limit: ignored, reading goes on
      {L"95-2000000000", L",", 100, {94, 95, 96, 97, 98, 99}},
      {L"2,4000000000,3", L",", 100, {1}},  // beyond 32 bits: reading stops
      {L"2,2147483648", L",", 100, {1}},
      {L"2,2147483647", L",", 100, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
    const MVN::Bitset bits = ParseBitsetText(c.text, L"all", c.separator, c.limit);
    EXPECT_EQ(SetBits(bits), c.bits);
    EXPECT_FALSE(bits.FillSet());
  }
}

TEST(ParseBitsetText, HugeRangesStayWithinTheLimit) {
  const MVN::Bitset bits = ParseBitsetText(L"1-2000000000", L"all", L",", 40);
  EXPECT_EQ(bits.WordCount(), 2);  // the words a new set has
  EXPECT_EQ(bits.FindFirstSet(), 0);
  EXPECT_EQ(bits.FindLastSetEnd(), 40);

  // Without a list of its own the caller still gets a bounded set.
  const MVN::Bitset unbounded = ParseBitsetText(L"2000000000,1-2000000000", L"all", L",", kBitsetTextPositionLimit);
  EXPECT_EQ(unbounded.FindLastSetEnd(), kBitsetTextPositionLimit);
  EXPECT_LE(unbounded.WordCount(), kBitsetTextPositionLimit / 32);
}

TEST(ParseBitsetText, TheAllKeywordInAnyCaseSetsEveryBit) {
  for (const wchar_t* text : {L"ALL", L"All", L"all", L"1,all", L"x all y"}) {
    SCOPED_TRACE(testing::Message() << std::string(text, text + wcslen(text)));
    const MVN::Bitset bits = ParseBitsetText(text, L"all", L",", 10);
    EXPECT_TRUE(bits.FillSet());
    EXPECT_EQ(bits.FindLastSetEnd(), -1);
    EXPECT_TRUE(bits.TestBit(0));
    EXPECT_TRUE(bits.TestBit(100000));
  }
  EXPECT_EQ(SetBits(ParseBitsetText(L"al,3", L"all", L",", 10)), std::vector<int>{});
  // An empty keyword never matches.
  EXPECT_EQ(SetBits(ParseBitsetText(L"2", L"", L",", 10)), std::vector<int>{1});
}

TEST(ParseBitsetText, TheShortFormTakesTheUserListSeparator) {
  const std::wstring separator = MVN::LocaleInfo::Instance().listSeparator;
  const std::wstring text = L"1" + separator + L"3";
  EXPECT_EQ(SetBits(ParseBitsetText(text.c_str(), L"all")), (std::vector<int>{0, 2}));
}

TEST(BitsetParser, ActionsReportPositionsAndRespectTheFill) {
  MVN::Bitset bits;
  MVN::bitsetparser<MVN::Bitset> parser(bits, 1000);
  int position = -1;
  const wchar_t number[] = L"12";
  MVN::bitsetparser<MVN::Bitset>::set_bitpos(parser, &position)(number, number + 2);
  EXPECT_EQ(position, 11);
  const wchar_t range[] = L"3-6";
  MVN::bitsetparser<MVN::Bitset>::set_range{parser}(range, range + 3);
  EXPECT_EQ(SetBits(bits), (std::vector<int>{2, 3, 4, 5, 11}));
  EXPECT_EQ(parser.Parse(L"9,10;4", L","), 4);  // the characters read

  // Beyond the stored words of a set whose fill already holds the bit, nothing grows.
  MVN::Bitset open;
  open.SetAll();
  const int words = open.WordCount();
  MVN::bitsetparser<MVN::Bitset>(open, 1000).SetPosition(900);
  EXPECT_EQ(open.WordCount(), words);
  EXPECT_TRUE(open.TestBit(900));
}

}  // namespace
