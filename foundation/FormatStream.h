#pragma once
// Output streams for messages with numbered placeholders %1 to %20. Each argument is written
// into Arg() and closed with EndArgument(); arguments are numbered in the order they are
// closed. When the last one is closed, the finished text goes to the target.
//   OFormatStringStream message(String(module, id, true));
//   message.Arg() << minimum; message.EndArgument();
//   message.Arg() << maximum; message.EndArgument();
//   String text = message.Str();
#include <cstddef>
#include <ostream>

#include "foundation/StrStream.h"
#include "foundation/String.h"
#include "foundation/StringStream.h"

namespace MVN {

class OFormatStream : public std::wostream {
 public:
  static constexpr int kMaxPlaceholders = 20;
  static constexpr int kArgumentUnits = 1024;

  OFormatStream(const String& format, std::wstreambuf* target);
  OFormatStream(const OFormatStream&) = delete;
  OFormatStream& operator=(const OFormatStream&) = delete;

  std::wostream& Arg() { return arguments_; }
  void EndArgument();

 private:
  struct Placeholder {
    std::size_t start;          // index of its "%" in the format
    std::size_t end;            // index after its digits (and backslash)
    std::size_t argumentStart;  // in the argument buffer
    std::size_t argumentLength;
    bool literalHasPercent;     // the literal text before it holds "%%"
  };

  void Parse();
  void WriteLiteral(std::size_t from, std::size_t to, bool hasPercent);
  void WriteFinishedText();

  String format_;
  wchar_t argumentBuffer_[kArgumentUnits];
  basic_ostrstream<wchar_t> arguments_;
  std::size_t previousPosition_ = 0;
  int completed_ = 0;
  long highest_ = 0;
  Placeholder placeholders_[kMaxPlaceholders];
  int placeholderCount_ = 0;
  int byNumber_[kMaxPlaceholders + 1];
  bool tailHasPercent_ = false;
};

namespace detail {
// Holds the string buffer, so that it exists before the format stream writes to it.
struct FormatTarget {
  StringStreamBuf buffer;
};
}  // namespace detail

class OFormatStringStream : private detail::FormatTarget, public OFormatStream {
 public:
  explicit OFormatStringStream(const String& format) : OFormatStream(format, &buffer) {}
  // The finished text; empty while arguments are missing (the format itself when it has no
  // placeholder).
  String Str() { return buffer.Str(); }
};

}  // namespace MVN
