#pragma once
// A table as comma-separated values (RFC 4180): fields that hold a comma, a quote or a line
// break are quoted, quotes doubled; lines end in CR LF; text is UTF-8. Rows of numbers are
// formatted straight into the table's text, with nothing made per row.
#include <cstddef>
#include <string>
#include <vector>

namespace Kymora {

class CsvTable {
 public:
  void Reserve(size_t bytes) { text_.reserve(bytes); }
  // Room for exactly the text to come, its pages backed now (a large table's are fresh memory).
  void ReserveBacked(size_t bytes);
  // A row of texts (the titles).
  void AddRow(const std::vector<std::string>& fields);

  // A row of numbers: each Add is the next field.
  void AddInteger(long long value);
  // In printf's %.*g form with `digits` significant digits, "." as the decimal point; a value
  // that is not finite is an empty field.
  void AddNumber(double value, int digits);
  void EndRow();
  // The whole rows of another table, after this one's.
  void AddRows(const CsvTable& rows) { text_ += rows.text_; }

  const std::string& Text() const { return text_; }
  std::string Release() { return std::move(text_); }

  static std::string Field(const std::string& text);

 private:
  void Separate();
  std::string text_;
  bool rowStarted_ = false;
};

}  // namespace Kymora
