#pragma once
// What the readers share: strict number fields, lines of text (whole, or one at a time from a
// file read in pieces), fields shown in messages, and files read with their size checked first.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace ZefStandIn::Rec::Files {

// The channels a recording may have: a WFDB record's signals, a text file's columns.
constexpr int kMaxChannels = 4096;

// The whole field is a number in the classic locale (a leading '+' allowed).
bool ParseReal(std::string_view field, double& value);
bool ParseInteger(std::string_view field, int64_t& value);
// A field written as a number that a double cannot hold: beyond its range (1e400) or too small
// to be told from zero (1e-400).
enum class OutOfRange { kNo, kBeyond, kBelow };
OutOfRange NumberOutOfRange(std::string_view field);

// A number as text in its shortest exact form ("0.001", "1e+300").
std::string NumberText(double value);

// A value as a float sample: NaN where it is not finite or beyond the float range.
inline float ToSample(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                                 : std::numeric_limits<float>::quiet_NaN();
}

std::string_view Trim(std::string_view text);

// The lines of a text, without their terminators (LF, CRLF or CR), numbered from 1.
struct Line {
  int number;
  std::string_view text;
};
std::vector<Line> SplitLines(std::string_view text);

// The lines of a text one at a time, from memory or from a file read in pieces of a few
// MiB, so that a large file is never held whole. A line longer than maxLineBytes comes cut
// to that length, marked, and the rest of it is passed over.
class LineReader {
 public:
  LineReader(std::string_view text, size_t maxLineBytes);
  // Throws RecordingFileError when the file cannot be opened or read.
  LineReader(const std::filesystem::path& file, size_t maxLineBytes);
  // The bytes of a file held at a time: the window of text at hand ends there, so that a line's
  // end (a CR LF among them) may fall across two windows.
  static size_t WindowBytes(size_t maxLineBytes);

  // The next line without its terminator; false at the end of the text. The view lasts
  // until the next call; cut tells whether it was longer than maxLineBytes.
  bool Next(Line& line, bool& cut);
  // Bytes of the text passed so far, and in all (for estimates of what is left).
  uint64_t BytesPassed() const { return passed_ + static_cast<uint64_t>(at_ - begin_); }
  uint64_t TotalBytes() const { return total_; }

 private:
  // Moves what is left to the front of the buffer and reads more after it; false at the end.
  bool Refill();

  std::ifstream in_;
  std::string path_;
  std::string buffer_;
  const char* begin_ = nullptr;  // the window of text at hand
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  bool finished_ = true;  // nothing more to read after end_
  bool skipping_ = false; // passing over the rest of a cut line
  uint64_t passed_ = 0;   // bytes before begin_
  uint64_t total_ = 0;
  size_t maxLine_;
  int number_ = 0;
  const char* lf_ = nullptr;  // the window's next LF at or after at_, end_ when none; null: not sought
};

// A field echoed in a message: quoted, cut to a readable length, other than printable
// characters escaped (\xNN).
std::string Shown(std::string_view field);
// The same without the quotes, for a field written into a text of its own (a summary).
std::string Printable(std::string_view field);

// The path as UTF-8, for messages.
std::string PathText(const std::filesystem::path& file);
// The file's size; an error naming the file when it cannot be read.
uint64_t FileSize(const std::filesystem::path& file);
// The first `count` bytes of the file (count <= its size).
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file, uint64_t count);
// The whole file as text, refused beyond maxBytes.
std::string ReadText(const std::filesystem::path& file, uint64_t maxBytes);

}  // namespace ZefStandIn::Rec::Files
