// Regional settings are read from the prefix's registry (HKCU\Control Panel\International).
// The system may read them only when a process starts, so each case sets them, runs its
// checks in a child process (this program, filtered to LocaleChild), and puts the old values
// back whatever happens.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cwchar>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LocaleInfo.h"
#include "foundation/NumericText.h"
#include "platform/kymora/HostStringIds.h"
#include "tests/hostbinding/InternationalSettings.h"
#include "tests/support/TestSupport.h"

namespace {

using MVN::DoubleToWString;
using MVN::String;

constexpr wchar_t kCaseVariable[] = L"VASORA_LOCALE_CASE";
constexpr DWORD kChildTimeoutMs = 60000;

struct LocaleCase {
  const wchar_t* name;
  const wchar_t* decimal;
  const wchar_t* date;
  const wchar_t* list;
  UINT warning;  // host string of the expected warning, 0 for none
};

const LocaleCase kCases[] = {
    {L"comma", L",", L"/", L";", 0},
    {L"list-is-decimal", L",", L",", L",", IDS_HOST_LOCALE_LIST_IS_DECIMAL},  // not the date warning
    {L"date-is-decimal", L".", L".", L";", IDS_HOST_LOCALE_DATE_IS_DECIMAL},
    {L"two-characters", L"<>", L"/", L";", IDS_HOST_LOCALE_ODD_DECIMAL},
};

// Runs this program's LocaleChild test for one case; its exit code.
DWORD RunChild(const wchar_t* caseName) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=LocaleChild.*";
  SetEnvironmentVariableW(kCaseVariable, caseName);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(program, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(kCaseVariable, nullptr);
  if (!started) return 0xFFFFFFFF;
  DWORD code = 0xFFFFFFFE;
  if (WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  else TerminateProcess(process.hProcess, code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(Locale, UserSettingsFromTheRegistry) {
  for (const LocaleCase& c : kCases) {
    DWORD exitCode;
    {
      InternationalSettings settings;
      settings.Set(L"sDecimal", c.decimal);
      settings.Set(L"sThousand", std::wcscmp(c.decimal, L".") == 0 ? L"," : L".");
      settings.Set(L"sDate", c.date);
      // Wine takes the date separator from the short date format.
      std::wstring shortDate = std::wstring(L"dd") + c.date + L"MM" + c.date + L"yyyy";
      settings.Set(L"sShortDate", shortDate.c_str());
      settings.Set(L"sList", c.list);
      exitCode = RunChild(c.name);
    }
    EXPECT_EQ(exitCode, 0u) << "locale case " << testing::PrintToString(std::wstring(c.name));
  }
}

// The checks of one case, in the child process that the test above starts.
TEST(LocaleChild, Checks) {
  wchar_t caseName[64] = {};
  if (!GetEnvironmentVariableW(kCaseVariable, caseName, 64)) GTEST_SKIP() << "runs as a child of Locale tests";
  const LocaleCase* current = nullptr;
  for (const LocaleCase& c : kCases)
    if (std::wcscmp(c.name, caseName) == 0) current = &c;
  ASSERT_NE(current, nullptr);

  MVN::LocaleInfo& info = MVN::LocaleInfo::Instance();
  EXPECT_STREQ(info.decimalSeparator, current->decimal);
  EXPECT_STREQ(info.listSeparator, current->list);
  EXPECT_STREQ(info.dateSeparator, current->date);
  EXPECT_TRUE(info.globalLocaleInstalled);

  auto boxes = TestSupport::TakeMessageBoxes();
  if (current->warning == 0) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, String(nullptr, IDS_HOST_LOCALE_CAPTION, true).c_str());
    if (current->warning == IDS_HOST_LOCALE_ODD_DECIMAL) {
      EXPECT_NE(boxes[0].text.find(L"\"<>\""), std::wstring::npos) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find(L" 3C 3E"), std::wstring::npos) << boxes[0].text;
    } else {
      EXPECT_EQ(boxes[0].text, String(nullptr, current->warning, true).c_str());
    }
  }

  if (std::wcscmp(current->name, L"comma") != 0) return;
  EXPECT_STREQ(info.decimalSeparatorNarrow, ",");
  EXPECT_EQ(DoubleToWString(6, 3.14159265358979), L"3,14159");
  EXPECT_EQ(DoubleToWString(6, 1234567.0), L"1,23457e+06");
  EXPECT_EQ(DoubleToWString(8, 1234567.25), L"1234567,2");  // never a grouping separator
  EXPECT_EQ(MVN::IntToWString(1234567), L"1234567");
  std::wostringstream global;
  global << 2.5 << L' ' << 1000000;
  EXPECT_EQ(global.str(), L"2,5 1000000");
  // Formula and stored texts use the classic locale, and the C run-time is left alone.
  std::wostringstream formula;
  formula.imbue(std::locale::classic());
  formula << 2.5;
  EXPECT_EQ(formula.str(), L"2.5");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  wchar_t printed[32];
  swprintf(printed, 32, L"%.1f", 2.5);
  EXPECT_STREQ(printed, L"2.5");
  // Numbers the user types are read through the same locale.
  std::wistringstream typed(L"12,75");
  typed.imbue(info.UserLocale());
  double value = 0;
  typed >> value;
  EXPECT_EQ(value, 12.75);
}

TEST(NumericText, RoundsHalvesAwayFromZeroAndClamps) {
  struct Case {
    double value;
    int expected;
  } cases[] = {{2.5, 3},           {-2.5, -3},         {-0.4, 0},          {0.49, 0},          {1e10, 2147483647},
               {-1e10, -2147483647 - 1}, {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1},
               {std::numeric_limits<double>::quiet_NaN(), -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(MVN::RoundToInt(c.value), c.expected) << c.value;
}

TEST(NumericText, WritesValuesThatAreNotFiniteAsWords) {
  for (int precision : {0, 6, 17}) {
    EXPECT_EQ(DoubleToWString(precision, std::numeric_limits<double>::infinity()), L"infinity");
    EXPECT_EQ(DoubleToWString(precision, -std::numeric_limits<double>::infinity()), L"-infinity");
    EXPECT_EQ(DoubleToWString(precision, std::numeric_limits<double>::quiet_NaN()), L"NaN");
  }
  std::wstring decimal = MVN::LocaleInfo::Instance().decimalSeparator;
  EXPECT_EQ(DoubleToWString(4, 0.125), L"0" + decimal + L"125");
}

TEST(NumericText, MapsUnitPrefixesToTheHostsNumbers) {
  struct Case {
    wchar_t prefix;
    int expected;
  } cases[] = {{0, 1},      {L'a', 2}, {L'f', 3},  {L'p', 4},  {L'n', 5}, {L'u', 6}, {L'\x00B5', 6},
               {L'm', 7},   {L'k', 9}, {L'M', 10}, {L'G', 11}, {L'x', 0}, {L'K', 0}};
  for (const Case& c : cases) EXPECT_EQ(MVN::SIPrefixIndex(MVN::UnitDescription{L"V", c.prefix}), c.expected) << c.prefix;
}

}  // namespace
