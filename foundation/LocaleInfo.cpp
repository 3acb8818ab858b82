/*
 * Copies the user's Windows regional settings into one object and derives a stream locale from
 * them. Instance() builds that object on first use, and the constructor does the rest: it reads
 * the settings, puts a wide and a narrow punctuation facet over the classic locale and, if the C
 * run-time's numeric locale is still "C", makes the result the global C++ locale and checks the
 * separators for clashes. The destructor uses globalLocaleInstalled to decide whether the global
 * locale has to be replaced again.
 */
#include "foundation/LocaleInfo.h"

#include <clocale>
#include <cstring>
#include <cwchar>

#include "foundation/FormatStream.h"
#include "foundation/MessageBox.h"
#include "foundation/String.h"

namespace MVN {

namespace {

// Host program texts (module 0).
constexpr UINT kCaptionText = 20007;
constexpr UINT kUnreadableText = 20008;
constexpr UINT kDateIsDecimalText = 20009;
constexpr UINT kListIsDecimalText = 20010;
constexpr UINT kOddDecimalText = 20011;

constexpr UINT kWarningFlags = MB_OK | MB_ICONWARNING | MB_TASKMODAL;

template <int N>
bool Read(LCTYPE item, wchar_t (&target)[N]) {
  // N counts characters, as the call expects; a result of 0 means failure, which includes a value
  // too long for the array.
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, item, target, N) > 0;
}

bool ReadNarrow(LCTYPE item, char* target, int size) { return GetLocaleInfoA(LOCALE_USER_DEFAULT, item, target, size) > 0; }

String HostText(UINT id) { return String(nullptr, id, true); }

// The separator's characters as hexadecimal codes, each after a space.
String CharacterCodes(const wchar_t* text) {
  OStringStream codes;
  codes << std::hex << std::uppercase;
  for (const wchar_t* c = text; *c; ++c) codes << L' ' << static_cast<unsigned>(*c);
  return codes.Str();
}

}  // namespace

LocaleInfo& LocaleInfo::Instance() {
  static LocaleInfo instance;
  return instance;
}

LocaleInfo::LocaleInfo() : userLocale_(std::locale::classic()) {
  if (!ReadSettings()) {
    ShowMessageBox(nullptr, HostText(kUnreadableText), HostText(kCaptionText), kWarningFlags);
    // userLocale_ stays the classic locale, and nothing is installed for the destructor to undo.
    return;
  }
  userLocale_ = std::locale(std::locale::classic(), new CRTBug_UserRadix_NoThousandsSep<wchar_t>(
                                                        decimalSeparator[0], thousandsSeparator[0]));
  // Builds on the locale just made, so the wide facet stays; streams of each character type look
  // up their own facet.
  userLocale_ = std::locale(userLocale_, new CRTBug_UserRadix_NoThousandsSep<char>(decimalSeparatorNarrow[0],
                                                                                   static_cast<char>(thousandsSeparator[0])));
  // Only when nothing has set the C run-time's numeric locale (the host may have chosen one).
  const char* runtimeNumeric = std::setlocale(LC_NUMERIC, nullptr);
  if (runtimeNumeric && std::strcmp(runtimeNumeric, "C") == 0) {
    InstallGlobalLocale();
    WarnAboutAmbiguousSettings();
  }
}

LocaleInfo::~LocaleInfo() {
  // An unnamed copy of the classic locale: installing a named one would also reset the C
  // run-time's locale, which is the process's, not ours.
  if (globalLocaleInstalled) std::locale::global(std::locale(std::locale::classic(), new std::numpunct<wchar_t>));
}

bool LocaleInfo::ReadSettings() {
  wchar_t clock[4] = {}, codePage[8] = {};
  // The chain stops at the first item that fails, so the fields after it keep their zeros.
  bool read = ReadNarrow(LOCALE_SDECIMAL, decimalSeparatorNarrow, sizeof decimalSeparatorNarrow) &&
              Read(LOCALE_SDECIMAL, decimalSeparator) && Read(LOCALE_STHOUSAND, thousandsSeparator) &&
              Read(LOCALE_STIME, timeSeparator) && Read(LOCALE_SDATE, dateSeparator) &&
              Read(LOCALE_SLIST, listSeparator) && Read(LOCALE_S1159, amText) && Read(LOCALE_S2359, pmText) &&
              Read(LOCALE_IDEFAULTCODEPAGE, codePage) && Read(LOCALE_ITIME, clock);
  if (!read) return false;
  clock24Hour = std::wcstol(clock, nullptr, 10) == 1;
  oemCodePage = static_cast<WORD>(std::wcstol(codePage, nullptr, 10));
  return true;
}

void LocaleInfo::InstallGlobalLocale() {
  // A locale with added facets has no name, so this leaves the C run-time's locale alone. Streams
  // constructed later start with it; existing ones keep theirs.
  std::locale::global(userLocale_);
  globalLocaleInstalled = true;
}

void LocaleInfo::WarnAboutAmbiguousSettings() {
  // The last warning that applies is the one shown.
  String warning;
  if (std::wcscmp(dateSeparator, decimalSeparator) == 0) warning = HostText(kDateIsDecimalText);
  if (std::wcscmp(listSeparator, decimalSeparator) == 0) warning = HostText(kListIsDecimalText);
  // With "-" as both date and decimal separator, the first test sets its text and this one
  // replaces it, since "-" is neither point nor comma.
  if (std::wcscmp(decimalSeparator, L".") != 0 && std::wcscmp(decimalSeparator, L",") != 0) {
    OFormatStringStream message{HostText(kOddDecimalText)};
    message.Arg() << decimalSeparator;
    message.EndArgument();
    message.Arg() << CharacterCodes(decimalSeparator);
    message.EndArgument();
    warning = message.Str();
  }
  if (!warning.IsEmpty()) ShowMessageBox(nullptr, warning, HostText(kCaptionText), kWarningFlags);
}

}  // namespace MVN
