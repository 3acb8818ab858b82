/*
 * Checks how an error code becomes a message and how exceptions become result codes. An XMVN takes
 * its text from the host program's string resources for the library's own codes and from Windows
 * for system codes, and a text given by the thrower comes before the text of the code. GuardedCall
 * and GuardedValue then stand at the boundary where no exception may pass, and turn whatever was
 * thrown into a failure code or a fallback value. Expected texts are read from the host or the
 * system at run time, so the tests do not depend on the language installed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/ComEntry.h"
#include "foundation/XMVN.h"
#include "platform/kymora/HostStringIds.h"
#include "tests/support/TestSupport.h"

namespace {

using MVN::String;

// The system's own text of a message number, as FormatMessageW gives it.
std::wstring SystemText(DWORD number) {
  // The buffer starts zeroed, so a number without a message gives an empty string.
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, number, LANG_USER_DEFAULT, text,
                 510, nullptr);
  return text;
}

bool HasLineBreak(const String& s) { return wcschr(s, L'\n') || wcschr(s, L'\r'); }

TEST(XMVN, LibraryCodesTakeTheirTextFromTheHostProgram) {
  XMVN malformed(MVN::kMalformedStreamString);
  EXPECT_EQ(malformed.Code(), MVN::kMalformedStreamString);
  String hostText(nullptr, IDS_HOST_ERROR_MALFORMED_STRING, true);
  // Guards the comparison below, which two empty strings would pass.
  ASSERT_FALSE(hostText.IsEmpty());
  EXPECT_EQ(malformed.Message(), hostText);

  XMVN tooNew(MVN::kVersionTooNew);
  EXPECT_EQ(tooNew.Message(), String(nullptr, IDS_HOST_ERROR_NEWER_VERSION, true));
  EXPECT_EQ(wcsstr(tooNew.Message(), L"KYMO"), nullptr);  // branded
  // Storage written by a newer version reads as the library's code but keeps its own.
  XMVN storage(static_cast<HRESULT>(0x80030105));
  EXPECT_EQ(storage.Code(), static_cast<HRESULT>(0x80030105));
  EXPECT_EQ(storage.Message(), tooNew.Message());

  // Codes with hostId 0 must give an empty text, not that of a neighbouring code.
  struct Case {
    unsigned code;
    UINT hostId;  // 0: no text
  } cases[] = {{0xA0048200, IDS_HOST_ERROR_INTERNAL}, {0xA0048204, IDS_HOST_ERROR_NEWER_VERSION},
               {0xA0048206, IDS_HOST_ERROR_BAD_FORMAT}, {0xA0048209, IDS_HOST_ERROR_CONVERSION},
               {0xA004820A, 0}, {0xA004820F, 0}, {0xA0048210, 0}, {0xA0048211, 0},
               {0xA0048212, IDS_HOST_ERROR_FRAMEWORK}, {0xA0048213, 0}, {0xA0040000 | 0x8000, 0}};
  for (const Case& c : cases) {
    String expected = c.hostId ? String(nullptr, c.hostId, true) : String();
    EXPECT_EQ(XMVN::MakerCodeText(static_cast<HRESULT>(c.code)), expected) << std::hex << c.code;
  }
}

TEST(XMVN, SystemCodesTakeTheSystemText) {
  std::wstring raw = SystemText(ERROR_ACCESS_DENIED);
  // An empty system text would make the prefix comparison below pass without testing anything.
  ASSERT_FALSE(raw.empty()) << "Wine has no text for error 5";
  while (!raw.empty() && (raw.back() == L'\n' || raw.back() == L'\r')) raw.pop_back();
  String text = XMVN(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)).Message();
  // The message is the system's text without its trailing line break and with a full stop at the
  // end. The stop is added only where it is missing, so the length grows by one at most.
  EXPECT_EQ(std::wstring(text.c_str()).substr(0, raw.size()), raw);
  EXPECT_EQ(text[text.Length() - 1], L'.');
  EXPECT_LE(text.Length(), static_cast<int>(raw.size()) + 1);
  EXPECT_FALSE(HasLineBreak(text));

  // A code that the system has no text for gives none.
  EXPECT_TRUE(XMVN::CodeText(static_cast<HRESULT>(0x8FFF1234)).IsEmpty());
}

TEST(XMVN, GivenTextsAreFollowedByTheCodesText) {
  // A code of 0 adds nothing to the given text, not even a line break.
  EXPECT_EQ(XMVN(String(L"Exactly this"), 0).Message(), L"Exactly this");
  EXPECT_EQ(XMVN(String(L"Theme failed."), MVN::kVisualStylesFailed).Message(), L"Theme failed.");
  String failText = XMVN::CodeText(E_FAIL);
  // Whether E_FAIL has a text depends on the system, so the test asks it rather than assuming
  // either answer.
  EXPECT_EQ(failText.IsEmpty(), SystemText(static_cast<DWORD>(E_FAIL)).empty());
  String withCode = XMVN(String(L"Could not save"), E_FAIL).Message();
  String expected(L"Could not save\n");
  // The line break is expected even when failText is empty.
  expected.Append(failText);
  EXPECT_EQ(withCode, expected);
}

TEST(XMVN, WhatGivesTheMessageInTheAnsiCodePage) {
  XMVN plain(String(L"plain message"), 0);
  EXPECT_STREQ(plain.what(), "plain message");
  String wide(L"\x4E2D");
  XMVN foreign(wide, 0);
  // The bytes depend on the thread's code page, so the expected text is converted here with the
  // same code page instead of being written out.
  char expected[8] = {};
  WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, expected, sizeof expected, nullptr, nullptr);
  EXPECT_STREQ(foreign.what(), expected);
  XMVN copy = foreign;
  EXPECT_EQ(copy.Code(), 0);
  // Compares the addresses of the characters, not the texts.
  EXPECT_EQ(copy.Message().c_str(), foreign.Message().c_str());  // the message is shared
}

TEST(GuardedCall, TurnsEveryEscapingExceptionIntoAResultCode) {
  // A function that returns nothing counts as a success once it ends normally; one that returns a
  // result code has it passed on.
  EXPECT_EQ(MVN::GuardedCall([] {}), S_OK);
  EXPECT_EQ(MVN::GuardedCall([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(MVN::GuardedCall([] { throw XMVN(MVN::kMalformedStreamString); }), MVN::kMalformedStreamString);
  // An exception carrying a success code still reports failure.
  EXPECT_EQ(MVN::GuardedCall([] { throw XMVN(String(L"odd"), S_FALSE); }), E_FAIL);
  EXPECT_EQ(MVN::GuardedCall([] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  // A negative length is reported like a failed allocation.
  EXPECT_EQ(MVN::GuardedCall([] { String(L"x", -1); }), E_OUTOFMEMORY);
  EXPECT_EQ(MVN::GuardedCall([] { throw std::runtime_error("other"); }), E_FAIL);
  // Even a thrown value that is no exception class must be caught, as it may not cross the
  // boundary.
  EXPECT_EQ(MVN::GuardedCall([] { throw 7; }), E_FAIL);
  // For calls whose result is not an HRESULT: the first argument is what the caller gets when the
  // function throws.
  EXPECT_EQ(MVN::GuardedValue(-1, []() -> int { throw XMVN(E_FAIL); }), -1);
  EXPECT_EQ(MVN::GuardedValue(-1, [] { return 3; }), 3);
}

}  // namespace
