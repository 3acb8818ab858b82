#pragma once
// The user's regional settings, read once per process, and the stream locale for numbers that
// the user sees or types: the classic locale with the user's decimal separator and no digit
// grouping (a grouping separator would make numbers in tables, CSV files and edits
// ambiguous). Formula texts, parameter texts and stored files use the classic locale and do
// not depend on this one, nor on the C run-time's locale, which is left alone.
#include <windows.h>

#include <locale>

namespace MVN {

// Numeric punctuation with the given decimal point and thousands separator and no grouping.
// (The run-time library cannot build the user's locale by name, so these carry the user's
// characters into a locale built on the classic one.)
template <class CharT>
class CRTBug_UserRadix_NoThousandsSep : public std::numpunct<CharT> {
 public:
  CRTBug_UserRadix_NoThousandsSep(CharT decimalPoint, CharT thousandsSeparator)
      : decimalPoint_(decimalPoint), thousandsSeparator_(thousandsSeparator) {}

 protected:
  CharT do_decimal_point() const override { return decimalPoint_; }
  CharT do_thousands_sep() const override { return thousandsSeparator_; }
  std::string do_grouping() const override { return std::string(); }

 private:
  CharT decimalPoint_;
  CharT thousandsSeparator_;
};

class LocaleInfo {
 public:
  // The process-wide snapshot, built on the first call (which may warn the user once about
  // ambiguous settings).
  static LocaleInfo& Instance();
  virtual ~LocaleInfo();
  LocaleInfo(const LocaleInfo&) = delete;
  LocaleInfo& operator=(const LocaleInfo&) = delete;

  // The locale for numbers shown to or typed by the user.
  const std::locale& UserLocale() const { return userLocale_; }

  char decimalSeparatorNarrow[8] = {};  // LOCALE_SDECIMAL in 8 bits
  wchar_t decimalSeparator[8] = {};     // LOCALE_SDECIMAL
  wchar_t thousandsSeparator[8] = {};   // LOCALE_STHOUSAND
  wchar_t timeSeparator[8] = {};        // LOCALE_STIME
  wchar_t dateSeparator[8] = {};        // LOCALE_SDATE
  wchar_t listSeparator[8] = {};        // LOCALE_SLIST: the field separator of CSV exports
  wchar_t amText[16] = {};              // LOCALE_S1159
  wchar_t pmText[16] = {};              // LOCALE_S2359
  WORD oemCodePage = 0;                 // LOCALE_IDEFAULTCODEPAGE
  bool clock24Hour = false;             // LOCALE_ITIME is 1
  bool globalLocaleInstalled = false;   // this object made UserLocale() the global locale

 private:
  LocaleInfo();
  bool ReadSettings();
  void InstallGlobalLocale();
  void WarnAboutAmbiguousSettings();

  std::locale userLocale_;
};

}  // namespace MVN
