/*
 * Builds comma-separated text in one growing string, field by field. Texts pass through the
 * quoting of Field, while numbers are formatted in a local buffer and appended. Both call Separate
 * first, whose flag decides whether a comma is due. EndRow clears that flag, so a row of numbers
 * must be ended before the next one starts.
 */
#include "platform/kymora/CsvTable.h"

#include <charconv>
#include <cmath>

#include "foundation/DecimalFigures.h"
#include "foundation/FreshPages.h"

namespace Kymora {

std::string CsvTable::Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void CsvTable::ReserveBacked(size_t bytes) {
  text_.reserve(bytes);
  MVN::BackPagesNow(text_.data(), text_.capacity());
}

void CsvTable::AddRow(const std::vector<std::string>& fields) {
  for (const std::string& field : fields) {
    Separate();
    text_ += Field(field);
  }
  EndRow();
}

void CsvTable::Separate() {
  if (rowStarted_) text_ += ',';
  rowStarted_ = true;
}

void CsvTable::AddInteger(long long value) {
  Separate();
  // The longest value, -9223372036854775808, takes 20 characters.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text_.append(digits, end);
}

void CsvTable::AddNumber(double value, int digits) {
  Separate();
  // The separator is already written, so 1, NaN, 2 gives "1,,2" and later columns keep their
  // place.
  if (!std::isfinite(value)) return;
  // std::to_chars's general form at that precision, made without its big-number arithmetic.
  char text[MVN::kFixedRoom + 32];
  if (digits < 0 || digits > 32) {
    text_.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr);
    return;
  }
  text_.append(text, MVN::WriteGeneral(text, value, digits));
}

void CsvTable::EndRow() {
  text_ += "\r\n";
  rowStarted_ = false;
}

}  // namespace Kymora
