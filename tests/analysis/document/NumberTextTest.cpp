// The numbers of the cycle comments: the same characters as a default wide stream writes, in
// the classic locale and in one with another decimal point and digit groups.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "analysis/document/NumberText.h"

namespace {

template <class Number>
std::wstring Streamed(Number value) {
  std::wostringstream out;
  out << value;
  return out.str();
}

// A comma for the decimal point and groups of three digits.
class Commas : public std::numpunct<wchar_t> {
 protected:
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

void ExpectAsStreamed() {
  const float floats[] = {0.0f, -0.0f, 1.0f, 0.1f, 70.0664f, 40.9294f, 0.870575547f, 123456.5f, 999999.5f,
                          1234567.0f, 1e-5f, 0.0001f, 1e-40f, FLT_MAX, -FLT_MAX, FLT_MIN, -3.25e-7f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  Vasora::NumberText text;
  for (float value : floats) EXPECT_EQ(std::wstring(text.Of(value)), Streamed(value)) << value;
  const double doubles[] = {0.9999995, 9.999995e-5, 1e21, 1e-300, 5e-324, 2.5, 1.0 / 3.0};
  for (double value : doubles) EXPECT_EQ(std::wstring(text.Of(value)), Streamed(value)) << value;
  const std::size_t counts[] = {0, 1, 9, 10, 999, 1000, 100812, std::numeric_limits<std::size_t>::max()};
  for (std::size_t value : counts) EXPECT_EQ(std::wstring(text.Of(value)), Streamed(value)) << value;
}

TEST(NumberText, WritesWhatADefaultStreamWritesInTheClassicLocale) { ExpectAsStreamed(); }

TEST(NumberText, WritesWhatADefaultStreamWritesInALocaleWithAnotherPointAndDigitGroups) {
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Commas));
  EXPECT_EQ(Streamed(1234.5), L"1.234,5");  // the locale is the stream's
  ExpectAsStreamed();
  std::locale::global(before);
}

}  // namespace
