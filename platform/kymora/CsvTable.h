#pragma once
// A table written as comma-separated values (RFC 4180): fields that hold a comma, a quote
// or a line break are quoted, quotes doubled; lines end in CR LF; text is UTF-8.
#include <filesystem>
#include <string>
#include <vector>

namespace Kymora {

class CsvTable {
 public:
  void AddRow(const std::vector<std::string>& fields);
  const std::string& Text() const { return text_; }
  // Throws std::runtime_error when the file cannot be written.
  void Write(const std::filesystem::path& file) const;

  static std::string Field(const std::string& text);

 private:
  std::string text_;
};

}  // namespace Kymora
