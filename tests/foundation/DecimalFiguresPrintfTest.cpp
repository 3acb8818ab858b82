// MVN::WriteFixed, WriteScientific and WriteGeneral against the C run-time's printf of this
// toolchain (MinGW's own, which the host program's swprintf and std::to_wstring use): the host's
// time texts ("%f" and " s") and the texts of tables keep their characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/DecimalFigures.h"

namespace {

std::string Printf(const char* format, int precision, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

std::string Describe(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Written(char* (*writer)(char*, double, int), double value, int precision) {
  char text[MVN::kFixedRoom + 40];
  return std::string(text, writer(text, value, precision));
}

// The values: halves and quarters (ties of "%f" and of the figures), sample times of a day at
// the common rates, and doubles of every magnitude.
std::vector<double> Values() {
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, 0.0078125, 1.0 / 128 + 1.0 / 1024, 4.35, 86397.584,
                                1e-7, 5e-7, 4.9999999999999998e-7, 1e15, 1e22, 1e300,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(std::ldexp(static_cast<double>(random() % 100000000), -static_cast<int>(random() % 30)));
    values.push_back(static_cast<double>(random() % 10800000) * (1.0 / 125));
    values.push_back(static_cast<double>(random() % 86400000) * 0.001);
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  return values;
}

TEST(DecimalFiguresPrintf, TheHostsTimeTextIsToWstringsText) {
  int differences = 0;
  for (double value : Values()) {
    if (!std::isfinite(value)) continue;  // "-nan" is std::to_chars's, "nan" printf's: the host keeps printf's
    const std::wstring expected = std::to_wstring(value);
    const std::string written = Written(&MVN::WriteFixed, value, 6);
    if (std::wstring(written.begin(), written.end()) == expected) continue;
    ADD_FAILURE() << "%f of " << Describe(value) << ": " << written;
    if (++differences == 10) return;
  }
}

TEST(DecimalFiguresPrintf, EveryFormIsPrintfsAtEachPrecision) {
  struct Form {
    const char* printf;
    char* (*writer)(char*, double, int);
  };
  const Form forms[] = {{"%.*e", &MVN::WriteScientific}, {"%.*g", &MVN::WriteGeneral}, {"%.*f", &MVN::WriteFixed}};
  int differences = 0;
  std::mt19937_64 random(12);
  for (double value : Values()) {
    if (!std::isfinite(value)) continue;  // printf and std::to_chars name them otherwise
    for (const Form& form : forms) {
      const int precision = static_cast<int>(random() % 18);
      if (form.writer == &MVN::WriteFixed && std::fabs(value) > 1e30) continue;
      const std::string expected = Printf(form.printf, precision, value);
      const std::string written = Written(form.writer, value, precision);
      if (written == expected) continue;
      ADD_FAILURE() << form.printf << " at " << precision << " of " << Describe(value) << ": expected "
                    << expected << ", written " << written;
      if (++differences == 10) return;
    }
  }
}

}  // namespace
