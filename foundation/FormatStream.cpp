/*
 * Splits a format at its numbered placeholders once, in the constructor, then gathers the
 * arguments as text in one shared buffer. EndArgument records the stretch written since the
 * previous call under the next number, so the format may place arguments in another order than
 * they were closed. Closing the highest number found joins literals and stretches in format order
 * and writes them to the target.
 */
#include "foundation/FormatStream.h"

#include <cwchar>

namespace MVN {

OFormatStream::OFormatStream(const String& format, std::wstreambuf* target)
    : std::wostream(target), format_(format), arguments_(argumentBuffer_, kArgumentUnits) {
  for (int& index : byNumber_) index = -1;
  Parse();
  // Without placeholders EndArgument returns at once, so the text has to be written here.
  if (highest_ == 0) WriteLiteral(0, static_cast<std::size_t>(format_.Length()), tailHasPercent_);
}

void OFormatStream::Parse() {
  const wchar_t* text = format_.c_str();
  std::size_t length = static_cast<std::size_t>(format_.Length());
  bool literalHasPercent = false;
  std::size_t i = 0;
  while (i < length) {
    if (text[i] != L'%') {
      ++i;
      continue;
    }
    if (text[i + 1] == L'%') {
      literalHasPercent = true;
      i += 2;
      continue;
    }
    wchar_t* digitsEnd = nullptr;
    long number = std::wcstol(text + i + 1, &digitsEnd, 10);
    if (number <= 0) {  // no number: an ordinary "%"
      ++i;
      continue;
    }
    std::size_t end = static_cast<std::size_t>(digitsEnd - text);
    if (text[end] == L'\\') ++end;  // a backslash ends the number and is not written
    // The highest number, not the count of placeholders, sets how many arguments must be closed:
    // with only %1 and %3 the text waits for three, and the second is left out.
    if (number > highest_) highest_ = number;
    if (number <= kMaxPlaceholders && placeholderCount_ < kMaxPlaceholders) {
      placeholders_[placeholderCount_] = {i, end, 0, 0, literalHasPercent};
      byNumber_[number] = placeholderCount_++;
      literalHasPercent = false;
    }
    i = end;
  }
  tailHasPercent_ = literalHasPercent;
}

void OFormatStream::EndArgument() {
  if (completed_ >= highest_) return;  // surplus arguments are ignored
  // Only the units actually in the buffer count: text past its end was lost.
  std::size_t position = static_cast<std::size_t>(arguments_.pcount());
  // Keeps the length computed below from wrapping round, as both positions are unsigned.
  if (position < previousPosition_) position = previousPosition_;
  int number = completed_ + 1;
  if (number <= kMaxPlaceholders && byNumber_[number] >= 0)
    placeholders_[byNumber_[number]].argumentLength = position - previousPosition_;
  completed_ = number;
  if (completed_ < highest_) {
    int next = completed_ + 1;
    // The next argument starts where this one ended: 10 and then 250 take units 0 to 2 and 2 to 5
    // of the buffer.
    if (next <= kMaxPlaceholders && byNumber_[next] >= 0) placeholders_[byNumber_[next]].argumentStart = position;
    previousPosition_ = position;
    return;
  }
  WriteFinishedText();
}

void OFormatStream::WriteLiteral(std::size_t from, std::size_t to, bool hasPercent) {
  const wchar_t* text = format_.c_str();
  if (!hasPercent) {
    write(text + from, static_cast<std::streamsize>(to - from));
    return;
  }
  // "%%" stands for "%": each "%" is dropped and the unit after it written unchanged.
  for (std::size_t i = from; i < to; ++i) {
    if (text[i] == L'%' && ++i >= to) break;
    put(text[i]);
  }
}

void OFormatStream::WriteFinishedText() {
  std::size_t literalStart = 0;
  for (int i = 0; i < placeholderCount_; ++i) {
    const Placeholder& p = placeholders_[i];
    WriteLiteral(literalStart, p.start, p.literalHasPercent);
    write(argumentBuffer_ + p.argumentStart, static_cast<std::streamsize>(p.argumentLength));
    literalStart = p.end;
  }
  WriteLiteral(literalStart, static_cast<std::size_t>(format_.Length()), tailHasPercent_);
  flush();
}

}  // namespace MVN
