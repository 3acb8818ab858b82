/*
 * Checks a copy-on-write wide string through its public calls and through the counted
 * representation behind its text. RepOf finds that representation from the text pointer, so a test
 * can tell shared from separate text, read the reference count and compare capacities. Length
 * counts characters, while LengthField and Capacity count units with the terminator, so "abc" has
 * length 3 and length field 4. The later tests let a callee write into the string's own buffer or
 * hand over a BSTR, and then read the string to see that its length follows what was written.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/String.h"
#include "tests/support/TestSupport.h"

namespace {

using MVN::String;
using MVN::StringRep;

StringRep* RepOf(const String& s) { return StringRep::OfText(s.c_str()); }
LONG References(const String& s) { return RepOf(s)->References(); }

TEST(String, EveryEmptyStringSharesOneRepresentation) {
  StringRep* empty = String::EmptyRep();
  EXPECT_EQ(empty->Capacity(), 17u);
  EXPECT_EQ(empty->LengthField(), 1u);
  // The representation is shared by the whole process and other empty strings may hold it, so the
  // test compares the growth of the count, six for six strings, and not an absolute number.
  LONG before = empty->References();
  String byDefault;
  // The cast picks the wide constructor; a bare nullptr would fit the narrow one equally well.
  String fromNull(static_cast<const wchar_t*>(nullptr));
  String fromEmpty(L"");
  String fromCount(L"abc", 0);
  String fromNarrow("");
  String fromId(nullptr, 0, true);
  for (const String* s : {&byDefault, &fromNull, &fromEmpty, &fromCount, &fromNarrow, &fromId}) {
    EXPECT_EQ(RepOf(*s), empty);
    EXPECT_EQ(s->Length(), 0);
  }
  EXPECT_EQ(empty->References(), before + 6);
}

TEST(String, CapacityFollowsTheNeededLength) {
  String abc(L"abc");
  EXPECT_EQ(RepOf(abc)->LengthField(), 4u);
  EXPECT_EQ(abc.Capacity(), 16u);
  // Construction takes what the text needs with a floor of 16 units: "abc" needs 4 and gets 16, 20
  // characters need 21 and get 21.
  EXPECT_EQ(String(std::wstring(20, L'x').c_str()).Capacity(), 21u);

  // Appends grow to half again of the length they need.
  String sixteen(std::wstring(16, L'a').c_str());
  ASSERT_EQ(sixteen.Capacity(), 17u);
  // 16 + 5 characters and the terminator need 22 units, more than the 17 at hand, so the new
  // capacity is 22 * 3 / 2 = 33.
  sixteen.Append(L"bcdef");
  EXPECT_EQ(sixteen.Capacity(), 33u);
  EXPECT_EQ(sixteen, (std::wstring(16, L'a') + L"bcdef").c_str());

  // 20 characters and the terminator fill the 21 units exactly, so even one more character must
  // grow the buffer.
  String full(std::wstring(20, L'y').c_str());
  ASSERT_EQ(RepOf(full)->LengthField(), full.Capacity());
  full.AppendChar(L'z');
  EXPECT_EQ(full.Capacity(), 22u * 3 / 2);
  EXPECT_EQ(full.Length(), 21);
}

TEST(String, CountedConstructionStopsAtNulAndRejectsNegativeCounts) {
  const wchar_t units[] = {L'a', L'b', L'\0', L'd', L'e'};
  // The count is an upper bound: the NUL at index 2 ends the text although five units are offered.
  EXPECT_EQ(String(units, 5).Length(), 2);
  EXPECT_EQ(String(L"abcdef", 3), L"abc");
  try {
    String(L"abc", -1);
    FAIL() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "MVN::String size too big");
  }
}

TEST(String, NarrowTextUsesTheAnsiCodePage) {
  EXPECT_EQ(String("plain 8-bit"), L"plain 8-bit");
  // A character outside the code page comes back as the code page's replacement.
  String wide(L"\x4E2D|\x00E9");
  std::string expected(8, '\0');
  // With a length of -1 the conversion counts the terminator too, hence the - 1. The expected
  // bytes come from the system because they depend on the code page of the machine.
  expected.resize(WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, &expected[0], 8, nullptr, nullptr) - 1);
  EXPECT_EQ(std::string(wide.NarrowText()), expected);
  EXPECT_EQ(String(expected.c_str()).Length(), 3);
}

TEST(String, ChangingACopyLeavesTheOriginal) {
  String original(L"shared text");
  String copy = original;
  EXPECT_EQ(RepOf(copy), RepOf(original));
  EXPECT_EQ(References(original), 2);

  // The append gives the copy a representation of its own, and the original's count falls from 2
  // back to 1.
  copy.Append(L"!");
  EXPECT_NE(RepOf(copy), RepOf(original));
  EXPECT_EQ(References(original), 1);
  EXPECT_EQ(original, L"shared text");
  EXPECT_EQ(copy, L"shared text!");

  // The unary plus turns each lambda into a plain function pointer; without it the list would have
  // no common element type. Each change starts from a fresh copy that still shares the original's
  // text.
  for (auto change : {+[](String& s) { s.AssignChar(L'x'); }, +[](String& s) { s.Erase(0, 3); },
                      +[](String& s) { s.Clear(); }, +[](String& s) { s.MakeLower(); },
                      +[](String& s) { s.Replace(2, 1, String(L"ZZ")); }}) {
    String other = original;
    change(other);
    EXPECT_EQ(original, L"shared text");
  }
  String upper(L"MiXeD");
  EXPECT_EQ(upper.MakeLower(), L"mixed");
}

TEST(String, AppendingOrReplacingWithItselfUsesTheTextBeforeTheCall) {
  String s(L"abc");
  s.Append(s);
  EXPECT_EQ(s, L"abcabc");
  // The source lies inside the string being changed: offset 4 of "abcabc" is "bc".
  s.Append(s.c_str() + 4);
  EXPECT_EQ(s, L"abcabcbc");
  // Takes out "bc" at 1 and puts in the eight old characters: "a" + "abcabcbc" + "abcbc".
  s.Replace(1, 2, s);
  EXPECT_EQ(s, L"aabcabcbcabcbc");
}

TEST(String, ReplaceEraseAndSubString) {
  const std::wstring forty(40, L'o');
  // A null expected text marks the growth row, whose result is built from forty below.
  struct Case {
    int position, count;
    const wchar_t* replacement;
    const wchar_t* expected;
  } cases[] = {
      {5, 0, L"!", L"hello!"},          // at the end: an append
      {1, 100, L"", L"h"},              // count clipped: the rest goes
      {0, 0, L"", L"hello"},            // Erase(0, 0) changes nothing
      {1, 3, L"ipp", L"hippo"},         // same length
      {0, 1, L"J", L"Jello"},
      {2, 0, L"--", L"he--llo"},        // pure insertion
      {4, 1, forty.c_str(), nullptr},  // growth beyond the capacity
  };
  for (const Case& c : cases) {
    String s(L"hello");
    s.Replace(c.position, c.count, String(c.replacement));
    if (c.expected) {
      EXPECT_EQ(s, c.expected) << c.position << "," << c.count;
    } else {
      EXPECT_EQ(s, (L"hell" + forty).c_str());
      // 5 - 1 + 40 characters and the terminator make 45; unlike Append, Replace adds no spare
      // half.
      EXPECT_EQ(s.Capacity(), 45u);  // exactly old length + replacement after removal
    }
  }

  String text(L"abcdef");
  EXPECT_EQ(text.SubString(2, 2), L"cd");
  EXPECT_EQ(text.SubString(4, 10), L"ef");
  EXPECT_EQ(text.SubString(3), L"def");
  EXPECT_TRUE(text.SubString(6, 1).IsEmpty());
  // A start beyond the end is no error and gives the shared empty representation.
  EXPECT_EQ(RepOf(text.SubString(9, 1)), String::EmptyRep());
  // The result is an index into the whole text, not relative to the start position; -1 means not
  // found.
  EXPECT_EQ(text.FindAnyOf(0, L"dx"), 3);
  EXPECT_EQ(text.FindAnyOf(4, L"ad"), -1);
  EXPECT_EQ(text.FindAnyOf(6, L"f"), -1);
  EXPECT_EQ(String::StringOfChars(3, L'*'), L"***");
  EXPECT_TRUE(String::StringOfChars(3, L'\0').IsEmpty());
}

TEST(String, ClearAndCapacityOperations) {
  String s(std::wstring(30, L'q').c_str());
  (void)s.NarrowText();
  ULONG capacity = s.Capacity();
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Capacity(), capacity);

  String shared(L"abc");
  String copy = shared;
  // Setting the capacity of a shared string separates it first, so the text is kept and the other
  // holder's count falls to 1.
  copy.SetCapacity(40);
  EXPECT_EQ(copy.Capacity(), 40u);
  EXPECT_EQ(copy, L"abc");
  EXPECT_EQ(References(shared), 1);

  // A narrow copy follows changes of the text.
  String narrow(L"one");
  EXPECT_STREQ(narrow.NarrowText(), "one");
  narrow.Append(L" two");
  EXPECT_STREQ(narrow.NarrowText(), "one two");
}

// A stand-in for a COM call that fills a caller's buffer.
int FillBuffer(wchar_t* buffer, int units, const wchar_t* text) {
  int n = 0;
  for (; n < units && text[n]; ++n) buffer[n] = text[n];
  // A text that fills the buffer gets no terminator, which is what the full-buffer case below
  // relies on.
  if (n < units) buffer[n] = L'\0';
  return n;
}

TEST(String, BufferWriterSetsTheLengthFromWhatTheCalleeWrote) {
  String s(L"old");
  FillBuffer(s.GetBuffer(10), 11, L"written");
  EXPECT_EQ(s, L"written");
  // Seven characters written and the terminator, no matter how many units were asked for.
  EXPECT_EQ(RepOf(s)->LengthField(), 8u);

  // A callee that fills the whole buffer (the minimum capacity of 16 units): the last unit
  // becomes the terminator.
  String full;
  FillBuffer(full.GetBuffer(4), 16, L"0123456789abcdefXYZ");
  EXPECT_EQ(full, L"0123456789abcde");
}

HRESULT ReturnBSTR(BSTR* out, const wchar_t* text, UINT length) {
  *out = text ? SysAllocStringLen(text, length) : nullptr;
  return S_OK;
}

TEST(String, AdoptsTheTextOfABSTROutParameter) {
  String s(L"before");
  ReturnBSTR(s.BSTROut(), L"from COM", 8);
  EXPECT_EQ(s, L"from COM");
  // The BSTR's length of 16 includes the NUL written in the literal; the adopted text ends before
  // it, at 15.
  ReturnBSTR(s.BSTROut(), L"with terminator\0", 16);
  EXPECT_EQ(s, L"with terminator");
  EXPECT_EQ(s.Length(), 15);
  ReturnBSTR(s.BSTROut(), nullptr, 0);
  EXPECT_EQ(RepOf(s), String::EmptyRep());
}

}  // namespace
