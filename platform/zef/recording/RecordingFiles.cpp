/*
 * Turns recording files into numbers, lines, bytes and message text. Number parsing rests on one
 * whole-field conversion that reports failure through its result, whereas the file functions throw
 * RecordingFileError with the path in front. Lines come in two ways: split from text held in
 * memory, or drawn one at a time through a window that slides over the file, refilled while no
 * line end is in sight. Lines are views into the caller's text or into that window, and are valid
 * only while it stays unchanged.
 */
#include "platform/zef/recording/RecordingFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/zef/recording/RecordingData.h"

namespace ZefStandIn::Rec::Files {

namespace {

// The piece of a file read at a time.
constexpr size_t kPieceBytes = size_t{4} << 20;
// A field in a message shows at most this many bytes.
constexpr size_t kShownBytes = 60;

// The whole field as a T, a leading '+' allowed.
template <typename T>
bool ParseWhole(std::string_view field, T& value) {
  // from_chars accepts no leading '+', so it is dropped here. Before a '-' it stays, so that "+-5"
  // fails instead of passing as -5.
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value);
  // Anything left over fails the field: "12a" stops at the 'a'. By then value already holds 12, so
  // callers must not use it after a false result.
  return result.ec == std::errc() && result.ptr == end;
}
}  // namespace

bool ParseReal(std::string_view field, double& value) { return ParseWhole(field, value); }

OutOfRange NumberOutOfRange(std::string_view field) {
  if (field.size() > 1 && field[0] == '+' && field[1] != '-') field.remove_prefix(1);
  double value = 0;
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, value);
  // Goes on only when the whole field has the form of a number and its size alone was refused.
  if (field.empty() || result.ec != std::errc::result_out_of_range || result.ptr != end) return OutOfRange::kNo;
  // The power of ten of the first significant digit tells which end of the range was passed.
  const size_t e = field.find_first_of("eE");
  int64_t exponent = 0;
  if (e != std::string_view::npos && !ParseWhole(field.substr(e + 1), exponent)) return OutOfRange::kNo;
  const std::string_view mantissa = field.substr(0, std::min(e, field.size()));
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return OutOfRange::kNo;
  // The position of the digit against the point gives the power: "250" has 2, "0.001" has 3 - 1 -
  // 1 less than nothing, that is -(4 - 1) = -3.
  const int64_t power = first < point ? static_cast<int64_t>(point - first) - 1 : -static_cast<int64_t>(first - point);
  // "1e400" has power 0, and 400 > 0 is beyond; "0.001e-400" has power -3, and -400 > 3 fails, so
  // it is below. Negating the small power avoids a sum that could overflow with a huge exponent.
  return exponent > -power ? OutOfRange::kBeyond : OutOfRange::kBelow;
}
bool ParseInteger(std::string_view field, int64_t& value) { return ParseWhole(field, value); }

std::string NumberText(double value) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer always suffices.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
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
  // A last line without a terminator still counts, while a terminator at the very end adds no
  // empty line.
  if (start < text.size()) lines.push_back({number, text.substr(start)});
  return lines;
}

LineReader::LineReader(std::string_view text, size_t maxLineBytes)
    : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), total_(text.size()),
      maxLine_(maxLineBytes) {}

// Next refills only while the unread part is at most maxLineBytes long, so at least maxLineBytes +
// 2 bytes are free for Refill. A read of zero bytes therefore means the end of the file, never a
// full window.
size_t LineReader::WindowBytes(size_t maxLineBytes) { return std::max(kPieceBytes, 2 * maxLineBytes + 2); }

LineReader::LineReader(const std::filesystem::path& file, size_t maxLineBytes)
    : path_(PathText(file)), buffer_(WindowBytes(maxLineBytes), '\0'), finished_(false),
      total_(FileSize(file)), maxLine_(maxLineBytes) {
  in_.open(file, std::ios::binary);
  if (!in_) throw RecordingFileError(path_ + ": the file cannot be opened");
  // The window starts empty, so the first call of Next fills it.
  begin_ = at_ = end_ = buffer_.data();
}

bool LineReader::Refill() {
  if (finished_) return false;
  const size_t left = static_cast<size_t>(end_ - at_);
  passed_ += static_cast<uint64_t>(at_ - begin_);
  // This overwrites text that earlier lines point into: a line read from a file must be used or
  // copied before Next is called again.
  std::memmove(buffer_.data(), at_, left);
  in_.read(buffer_.data() + left, static_cast<std::streamsize>(buffer_.size() - left));
  const size_t read = static_cast<size_t>(in_.gcount());
  if (in_.bad()) throw RecordingFileError(path_ + ": byte " + std::to_string(passed_ + left) + ": the file cannot be read");
  begin_ = at_ = buffer_.data();
  end_ = begin_ + left + read;
  // The remembered LF belonged to the old window contents.
  lf_ = nullptr;
  if (read == 0) finished_ = true;
  return read > 0;
}

bool LineReader::Next(Line& line, bool& cut) {
  // The end of the line at at_: its first CR or LF, once it is in the window. The next LF is
  // sought once a window, not once a line: text whose lines end with CR alone holds none.
  const auto terminator = [this]() -> const char* {
    if (!lf_ || lf_ < at_) {
      lf_ = static_cast<const char*>(std::memchr(at_, '\n', static_cast<size_t>(end_ - at_)));
      if (!lf_) lf_ = end_;
    }
    const char* lf = lf_ == end_ ? nullptr : lf_;
    // The search for CR stops at the known LF, so it never runs past the current line when that LF
    // is in the window.
    const char* cr = static_cast<const char*>(std::memchr(at_, '\r', static_cast<size_t>((lf ? lf : end_) - at_)));
    const char* stop = cr ? cr : lf;
    // A CR that ends the window may be the start of a CR LF.
    if (stop && stop == cr && stop + 1 == end_ && !finished_) return nullptr;
    return stop;
  };
  const auto passTerminator = [this](const char* stop) {
    at_ = stop + 1;
    if (*stop == '\r' && at_ < end_ && *at_ == '\n') ++at_;
  };
  while (skipping_) {  // the rest of a line that came cut
    if (const char* stop = terminator()) {
      passTerminator(stop);
      skipping_ = false;
    } else {
      at_ = end_;
      if (!Refill() && !(at_ < end_)) return false;
    }
  }
  for (;;) {
    const char* stop = terminator();
    const size_t length = static_cast<size_t>((stop ? stop : end_) - at_);
    // Once the line is longer than maxLine_ no more is read for it: it will be cut anyway.
    if (!stop && length <= maxLine_ && Refill()) continue;
    if (!stop && at_ == end_) return false;
    cut = length > maxLine_;
    line = {++number_, std::string_view(at_, std::min(length, maxLine_))};
    // Only the first maxLine_ bytes are handed out; the next call drops the rest, so a cut line
    // takes one number.
    if (cut) {
      at_ += maxLine_;
      skipping_ = true;
    } else if (stop) {
      passTerminator(stop);
    } else {
      at_ = end_;
    }
    return true;
  }
}

namespace {

// The field cut to kShownBytes (not inside a UTF-8 sequence), its control characters escaped,
// between the marks; then the whole length when it was cut.
std::string Escaped(std::string_view field, const char* mark) {
  size_t length = std::min(field.size(), kShownBytes);
  while (length < field.size() && length > 0 && (static_cast<unsigned char>(field[length]) & 0xC0) == 0x80) --length;
  std::string text = mark;
  for (char c : field.substr(0, length)) {
    // A plain char may be signed, and UTF-8 bytes from 0x80 up would then compare as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    } else {
      text += c;
    }
  }
  text += mark;
  if (length < field.size()) text += "... (" + std::to_string(field.size()) + " bytes)";
  return text;
}

}  // namespace

std::string Shown(std::string_view field) { return Escaped(field, "\""); }
std::string Printable(std::string_view field) { return Escaped(field, ""); }

std::string PathText(const std::filesystem::path& file) {
  // u8string gives std::string in C++17 but std::u8string in C++20; copying by iterators compiles
  // with both.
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
  // The bound keeps the casts to size_t and to the signed streamsize below from changing the
  // count.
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
  // Checked before any memory is taken for the contents.
  if (size > maxBytes)
    throw RecordingFileError(PathText(file) + ": the file holds " + std::to_string(size) +
                             " bytes, more than a recording of this kind can be read from (" +
                             std::to_string(maxBytes) + ")");
  const std::vector<uint8_t> bytes = ReadBytes(file, size);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ZefStandIn::Rec::Files
