#include "platform/zef/recording/RecordingFiles.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "platform/zef/recording/RecordingData.h"

namespace ZefStandIn::Rec::Files {

namespace {
// The whole field as a T, a leading '+' allowed.
template <typename T>
bool ParseWhole(std::string_view field, T& value) {
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}
}  // namespace

bool ParseReal(std::string_view field, double& value) { return ParseWhole(field, value); }
bool ParseInteger(std::string_view field, int64_t& value) { return ParseWhole(field, value); }

float ToSample(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                                 : std::numeric_limits<float>::quiet_NaN();
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back({number++, text.substr(start, i - start)});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back({number, text.substr(start)});
  return lines;
}

std::string PathText(const std::filesystem::path& file) {
  const auto text = file.u8string();
  return std::string(text.begin(), text.end());
}

uint64_t FileSize(const std::filesystem::path& file) {
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(file, error);
  const uint64_t size = regular ? std::filesystem::file_size(file, error) : 0;
  if (!regular || error) throw RecordingFileError(PathText(file) + ": the file cannot be opened");
  return size;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file, uint64_t count) {
  if (count > static_cast<uint64_t>(SIZE_MAX / 2))
    throw RecordingFileError(PathText(file) + ": the file is too large to be read on this system");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecordingFileError(PathText(file) + ": the file cannot be opened");
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (static_cast<uint64_t>(in.gcount()) != count)
    throw RecordingFileError(PathText(file) + ": byte " + std::to_string(in.gcount()) + ": the file ends early");
  return bytes;
}

std::string ReadText(const std::filesystem::path& file, uint64_t maxBytes) {
  const uint64_t size = FileSize(file);
  if (size > maxBytes)
    throw RecordingFileError(PathText(file) + ": the file holds " + std::to_string(size) +
                             " bytes, more than a recording of this kind can be read from (" +
                             std::to_string(maxBytes) + ")");
  const std::vector<uint8_t> bytes = ReadBytes(file, size);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ZefStandIn::Rec::Files
