// The channel calculation's dialog with a comma as the user's decimal separator: the numbers
// it shows and the numbers it reads back are the same. The user's settings are read once per
// process, so the test sets them and runs its checks in a child process of this program.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "analysis/chancalc/ChanCalcDialog.h"
#include "foundation/LocaleInfo.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr wchar_t kInternational[] = L"Control Panel\\International";
constexpr wchar_t kChildVariable[] = L"VASORA_CHANCALC_LOCALE_CHILD";

// Sets values under the International key, and puts the old ones back when it goes.
class InternationalSettings {
 public:
  InternationalSettings() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kInternational, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~InternationalSettings() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      RegSetValueExW(key_, it->first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(it->second.c_str()),
                     static_cast<DWORD>((it->second.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key_);
  }
  void Set(const wchar_t* name, const wchar_t* value) {
    wchar_t old[256] = {};
    DWORD size = sizeof old - sizeof(wchar_t), type = 0;
    RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size);
    saved_.emplace_back(name, old);
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

TEST(ChannelCalculationLocale, NumbersRoundTripWithACommaAsDecimalSeparator) {
  ChildProcess::Result result;
  {
    InternationalSettings settings;
    settings.Set(L"sDecimal", L",");
    settings.Set(L"sThousand", L".");
    settings.Set(L"sList", L";");
    SetEnvironmentVariableW(kChildVariable, L"1");
    result = ChildProcess::Run(ThisProgram(), L"--gtest_filter=ChannelCalculationLocaleChild.*");
    SetEnvironmentVariableW(kChildVariable, nullptr);
  }
  for (const std::wstring& line : result.lines) std::printf("  %ls\n", line.c_str());
  EXPECT_EQ(result.exitCode, 0u);
}

TEST(ChannelCalculationLocaleChild, Checks) {
  wchar_t flag[4] = {};
  if (!GetEnvironmentVariableW(kChildVariable, flag, 4)) GTEST_SKIP() << "runs as a child of the locale test";
  HostFixture::Host();
  ASSERT_STREQ(MVN::LocaleInfo::Instance().decimalSeparator, L",");
  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  ASSERT_TRUE(frame.Create());
  MVN::COMPtr<Vasora::ChanCalcSettings> settings(new Vasora::ChanCalcSettings({4, false, -2.5, 1.125, 3}));
  auto* dialog = new Vasora::ChanCalcDialog(&frame, nullptr, settings.get(), nullptr);
  ASSERT_TRUE(dialog->Create());
  EXPECT_EQ(dialog->from->GetWindowText(), L"-2,5");
  EXPECT_EQ(dialog->to->GetWindowText(), L"1,125");
  dialog->to->SetWindowText(L"12,75");
  ::SendMessageW(dialog->GetHandle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog->ok->GetHandle()));
  EXPECT_EQ(settings->values.scaleFrom, -2.5);
  EXPECT_EQ(settings->values.scaleTo, 12.75);
  EXPECT_EQ(settings->values.decimalPlaces, 3);
  delete dialog;
}

}  // namespace
