#pragma once
// The parameter texts of the formula functions: numbers separated by white space in the
// classic locale, whatever the program's locale is.
#include <cstddef>
#include <vector>

#include "foundation/String.h"
#include "foundation/StringStream.h"

namespace Vasora {

// Up to max numbers from the start of text; reading stops at the first one missing or
// unreadable, so the result holds the leading numbers that could be read.
std::vector<double> ReadParameterNumbers(MVN::IMVNString* text, size_t max);

// Writes numbers and texts in the classic locale.
class ParameterWriter {
 public:
  ParameterWriter();
  template <class Value>
  ParameterWriter& operator<<(const Value& value) {
    stream_ << value;
    return *this;
  }
  MVN::String Str() { return stream_.Str(); }

 private:
  MVN::OStringStream stream_;
};

}  // namespace Vasora
