// MVN::RoundToFigures and its writers against std::to_chars, character for character: the edge
// cases (zeros, subnormals, the largest values, infinities and NaNs, ties, figures that carry
// into a new power of ten) at every precision, and millions of values of every exponent, of the
// range a table shows and next to decimal ties.
#include "foundation/DecimalFigures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Writer = char* (*)(char*, double, int);

// Pairs a std::to_chars format with the writer that has to produce the same characters, so one
// loop can check all the forms.
struct Form {
  const char* name;
  std::chars_format format;
  Writer writer;
  int mostPrecision;  // the cases go from 0 to this
};

// Scientific writes one figure before the point, so its precision 18 means 19 figures, the same as
// general at 19. Fixed counts places after the point instead and goes to 21.
const Form kForms[] = {
    {"scientific", std::chars_format::scientific, &MVN::WriteScientific, 18},
    {"general", std::chars_format::general, &MVN::WriteGeneral, 19},
    {"fixed", std::chars_format::fixed, &MVN::WriteFixed, 21},
};

std::string Expected(double value, const Form& form, int precision) {
  // The longest text is DBL_MAX in fixed form: a sign, 309 digits, the point and the places asked
  // for, which 400 characters and the precision hold.
  std::vector<char> text(400 + static_cast<std::size_t>(precision));
  const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), value, form.format, precision);
  return std::string(text.data(), result.ptr);
}

// The writer returns the end of its text, as std::to_chars does, so the string is built from the
// two pointers and needs no terminating null.
std::string Written(double value, const Form& form, int precision) {
  std::vector<char> text(400 + static_cast<std::size_t>(precision));
  return std::string(text.data(), form.writer(text.data(), value, precision));
}

// The figures RoundToFigures gives, read from std::to_chars's scientific text.
MVN::DecimalFigures ExpectedFigures(double value, int count) {
  char text[64];
  // One figure stands before the point, so count figures take a precision of count - 1.
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1).ptr;
  MVN::DecimalFigures figures;
  const char* c = text;
  figures.negative = *c == '-';
  if (figures.negative) ++c;
  // Gathers the figures up to the exponent mark and drops the point. For 150 at 3 figures the text
  // is 1.50e+02, which gives figures 150 and exponent 2. The loop relies on finding an 'e', which
  // the texts of infinities and NaNs lack, so the caller passes finite values only.
  for (; *c != 'e'; ++c)
    if (*c != '.') figures.figures = figures.figures * 10 + static_cast<std::uint64_t>(*c - '0');
  // std::to_chars does not terminate its text, so the exponent is copied into a string before atoi
  // reads it.
  const int exponent = std::atoi(std::string(c + 1, static_cast<const char*>(end)).c_str());
  figures.exponent = figures.figures == 0 ? 0 : exponent;
  return figures;
}

double FromBits(std::uint64_t bits) {
  double value;
  // Copying the bytes reads the bits as a double without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Describe(double value) {
  char text[64];
  // Without a precision std::to_chars gives the shortest text that reads back as the same double,
  // so a failure message identifies the value exactly.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Counts the mismatches of one value at one precision of each form, showing the first few.
class Checker {
 public:
  // Compares the forms that allow this precision, then the rounding beneath them. At precision 20,
  // for example, only the fixed form is compared.
  void Check(double value, int precision) {
    for (const Form& form : kForms) {
      if (precision > form.mostPrecision) continue;
      const std::string expected = Expected(value, form, precision);
      const std::string written = Written(value, form, precision);
      if (expected != written) Fail(value, form.name, precision, expected, written);
    }
    // RoundToFigures is compared for finite values and for 1 to kMostDecimalFigures figures, the
    // range for which ExpectedFigures can supply an answer.
    if (std::isfinite(value) && precision >= 1 && precision <= MVN::kMostDecimalFigures) {
      const MVN::DecimalFigures expected = ExpectedFigures(value, precision);
      const MVN::DecimalFigures rounded = MVN::RoundToFigures(value, precision);
      if (expected.figures != rounded.figures || expected.exponent != rounded.exponent ||
          expected.negative != rounded.negative)
        Fail(value, "RoundToFigures", precision,
             std::to_string(expected.figures) + "e" + std::to_string(expected.exponent),
             std::to_string(rounded.figures) + "e" + std::to_string(rounded.exponent));
    }
    ++checked_;
  }
  void CheckEveryPrecision(double value) {
    // 21 is the largest precision in kForms; Check leaves out the forms that stop earlier.
    for (int precision = 0; precision <= 21; ++precision) Check(value, precision);
  }
  // The verdict falls when the checker goes out of scope, so each test keeps its checker as a
  // local variable.
  ~Checker() { EXPECT_EQ(failures_, 0) << "of " << checked_ << " values checked"; }

 private:
  void Fail(double value, const char* form, int precision, const std::string& expected, const std::string& written) {
    // Every mismatch counts, but only the first 20 are printed, since a broken writer could fail
    // on millions of values.
    if (++failures_ <= 20)
      ADD_FAILURE() << form << " at precision " << precision << " of " << Describe(value) << ": expected \""
                    << expected << "\", written \"" << written << "\"";
  }
  long long failures_ = 0;
  long long checked_ = 0;
};

TEST(DecimalFigures, EdgeCasesAtEveryPrecision) {
  // Several of these tie or carry. In fixed form without places, 0.5 gives 0 while 1.5 and 2.5
  // both give 2, as ties go to the even figure. 9.5 at one figure carries to 1e+01, and 999999.5
  // at six figures to 1e+06, where the general form also changes its notation.
  const double kEdges[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           FromBits(0x000FFFFFFFFFFFFFull),  // the largest subnormal
                           DBL_MIN,
                           -DBL_MIN,
                           DBL_MAX,
                           -DBL_MAX,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           1.0,
                           -1.0,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.125,
                           0.375,
                           9.5,
                           99.5,
                           999999.5,
                           9.9999995,
                           9.99999995,
                           99999.95,
                           999999.95,
                           0.99999999999999989,
                           9.9999999999999982,
                           1e-5,
                           1e-4,
                           0.001,
                           0.1,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           9007199254740992.0,  // 2^53
                           9007199254740993.0,
                           18446744073709551616.0,  // 2^64
                           1.8446744073709552e19,
                           1e-300,
                           1e300,
                           123456789012345678.0,
                           5e-324,
                           2.2250738585072009e-308,
                           0.30000000000000004,
                           86397.584,
                           1.008,
                           120.35799999999999,
                           4.35,
                           0.0078125};
  Checker checker;
  for (double value : kEdges) {
    // Names the edge case, since a failure may come from one of its neighbours below.
    SCOPED_TRACE(Describe(value));
    checker.CheckEveryPrecision(value);
    // One step to either side of a tie the rounding is no longer a matter of even figures, so a
    // writer that loses the last bits shows here.
    checker.CheckEveryPrecision(std::nextafter(value, HUGE_VAL));
    checker.CheckEveryPrecision(std::nextafter(value, -HUGE_VAL));
  }
}

TEST(DecimalFigures, PowersOfTenAndTheirNeighbours) {
  Checker checker;
  // The range runs past what a double holds on both sides: the lowest powers come out as 0 and
  // those above 1e308 as infinity.
  for (int exponent = -330; exponent <= 310; ++exponent) {
    const double power = std::pow(10.0, exponent);
    for (double value : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL), -power}) {
      SCOPED_TRACE(Describe(value));
      checker.CheckEveryPrecision(value);
    }
  }
}

TEST(DecimalFigures, PowersOfTwo) {
  Checker checker;
  // From the smallest subnormal, 2^-1074, to the largest power of two that is finite.
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double value = std::ldexp(1.0, exponent);
    SCOPED_TRACE(Describe(value));
    checker.CheckEveryPrecision(value);
    // Doubles lie closer together just below a normal power of two than above it, so this
    // neighbour is only half a step away.
    checker.CheckEveryPrecision(std::nextafter(value, 0.0));
  }
}

// Halves of whole numbers and of short binary fractions: the decimal ties that a double holds
// exactly, where the rounding to even shows.
TEST(DecimalFigures, ExactTies) {
  Checker checker;
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int shift = static_cast<int>(random() % 12);
    const double whole = static_cast<double>(random() % 100000000);
    // The odd numerator makes the last decimal a 5 that the double holds exactly: whole 3 with
    // shift 0 is 7/2 = 3.5, and whole 0 with shift 2 is 1/8 = 0.125, a tie at two places. In
    // general the tie lies at shift places.
    const double value = std::ldexp(whole * 2 + 1, -1 - shift);
    checker.Check(i % 2 ? value : -value, static_cast<int>(random() % 22));
  }
}

// Any bit pattern: every exponent, NaNs and infinities too.
TEST(DecimalFigures, MillionsOfBitPatterns) {
  Checker checker;
  // The constant seed lets a failure be seen again on the next run.
  std::mt19937_64 random(1);
  // One exponent in 2048 marks an infinity or a NaN, so roughly a thousand of the two million
  // patterns are of that kind.
  for (int i = 0; i < 2000000; ++i) checker.Check(FromBits(random()), static_cast<int>(random() % 22));
}

// The values a table shows: from 1e-4 to 1e6, at the precisions it uses.
TEST(DecimalFigures, MillionsOfTableValues) {
  Checker checker;
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> exponent(-4.0, 6.0);
  for (int i = 0; i < 2000000; ++i) {
    // The exponent is drawn evenly rather than the value, so small numbers come up as often as
    // large ones. One in eight is negative.
    const double value = std::pow(10.0, exponent(random)) * (random() % 8 == 0 ? -1 : 1);
    checker.Check(value, static_cast<int>(random() % 18) + 1);
  }
}

// Short decimals as a double reads them, and their neighbours, at and around their figures:
// the values nearest to a decimal tie.
TEST(DecimalFigures, MillionsNextToDecimalTies) {
  Checker checker;
  std::mt19937_64 random(3);
  for (int i = 0; i < 1000000; ++i) {
    const int figures = static_cast<int>(random() % 17) + 1;
    std::uint64_t digits = random() % 100000000000000000ull;
    // The appended 5 puts the decimal halfway between two numbers of the length of digits. With
    // digits 123 and exponent -4 the text is 1235e-4, or 0.1235, a tie at three figures.
    std::string text = std::to_string(digits) + "5e" + std::to_string(static_cast<int>(random() % 60) - 30);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Step 0 keeps the double nearest to the decimal; 1 and 2 move it one double toward zero or
    // away from it.
    const int step = static_cast<int>(random() % 3);
    if (step == 1) value = std::nextafter(value, 0.0);
    if (step == 2) value = std::nextafter(value, HUGE_VAL);
    checker.Check(value, figures);
    // As many figures as digits has, which cuts right before the appended 5; the check above cuts
    // at a random place.
    checker.Check(value, static_cast<int>(std::to_string(digits).size()));
  }
}

// The time texts of a day of samples: whole samples at the common rates, as "%f" writes them.
TEST(DecimalFigures, SampleTimes) {
  Checker checker;
  for (double rate : {125.0, 128.0, 250.0, 360.0, 500.0, 1000.0, 1024.0}) {
    const double interval = 1.0 / rate;
    // At 1000 samples a second this spans exactly one day, and more at the lower rates. Steps of
    // 997, a prime, keep the fractions of a second varied with under 90000 values for each rate.
    for (long long sample = 0; sample < 86400LL * 1000; sample += 997) {
      // Multiplying by the rounded interval carries its error into the value: 1/360 has no exact
      // double, so these products differ from the ideal decimals in their last bits.
      const double seconds = static_cast<double>(sample) * interval;
      checker.Check(seconds, 6);
    }
  }
}

}  // namespace
