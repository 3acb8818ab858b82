#pragma once
// What the readers share: strict number fields, lines of text, and whole files read with
// their size checked first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ZefStandIn::Rec::Files {

// The whole field is a number in the classic locale (a leading '+' allowed).
bool ParseReal(std::string_view field, double& value);
bool ParseInteger(std::string_view field, int64_t& value);

// A value as a float sample: NaN where it is not finite or beyond the float range.
float ToSample(double value);

std::string_view Trim(std::string_view text);

// The lines of a text, without their terminators (LF, CRLF or CR), numbered from 1.
struct Line {
  int number;
  std::string_view text;
};
std::vector<Line> SplitLines(std::string_view text);

// The path as UTF-8, for messages.
std::string PathText(const std::filesystem::path& file);
// The file's size; an error naming the file when it cannot be read.
uint64_t FileSize(const std::filesystem::path& file);
// The first `count` bytes of the file (count <= its size).
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file, uint64_t count);
// The whole file as text, refused beyond maxBytes.
std::string ReadText(const std::filesystem::path& file, uint64_t maxBytes);

}  // namespace ZefStandIn::Rec::Files
