#include "platform/kymora/CsvTable.h"

#include <fstream>
#include <stdexcept>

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

void CsvTable::AddRow(const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text_ += ',';
    text_ += Field(fields[i]);
  }
  text_ += "\r\n";
}

void CsvTable::Write(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  out << text_;
  if (!out) throw std::runtime_error("the table cannot be written to " + file.string());
}

}  // namespace Kymora
