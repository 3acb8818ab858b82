#pragma once
// Vasora::NumberText: numbers as a wide text stream writes them by default (general notation,
// 6 significant digits) with the program's stream locale, into a buffer of its own, so that a
// comment per cycle allocates nothing. Where that locale writes numbers as the classic one
// does (a '.' and no digit groups), finite numbers go through std::to_chars, which gives the
// same characters as the stream's formatting without its work per number.
#include <charconv>
#include <cmath>
#include <locale>
#include <type_traits>

#include "foundation/StrStream.h"

namespace Vasora {

class NumberText {
 public:
  NumberText() : out_(buffer_, kUnits) {
    const auto& punctuation = std::use_facet<std::numpunct<wchar_t>>(out_.getloc());
    classic_ = punctuation.decimal_point() == L'.' && punctuation.grouping().empty();
  }
  NumberText(const NumberText&) = delete;
  NumberText& operator=(const NumberText&) = delete;

  template <class Number>
  const wchar_t* Of(Number value) {
    if (classic_ && Converted(value)) return buffer_;
    out_.clear();
    out_.seekp(0);
    out_ << value << std::ends;
    return buffer_;
  }

 private:
  static constexpr int kUnits = 64;  // far more than any number in this format
  static constexpr int kDigits = 6;  // a stream's default precision

  // The number's characters into the buffer; false where the stream must write it.
  template <class Number>
  bool Converted(Number value) {
    char text[kUnits];
    std::to_chars_result result{};
    if constexpr (std::is_floating_point_v<Number>) {
      // A stream writes a float as the double it widens to.
      if (!std::isfinite(value)) return false;
      result = std::to_chars(text, text + kUnits - 1, static_cast<double>(value), std::chars_format::general, kDigits);
    } else {
      result = std::to_chars(text, text + kUnits - 1, value);
    }
    if (result.ec != std::errc()) return false;
    wchar_t* out = buffer_;
    for (const char* c = text; c != result.ptr; ++c) *out++ = static_cast<wchar_t>(*c);
    *out = L'\0';
    return true;
  }

  wchar_t buffer_[kUnits];
  MVN::basic_ostrstream<wchar_t> out_;
  bool classic_ = false;
};

}  // namespace Vasora
