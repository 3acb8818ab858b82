#include "platform/zef/recording/WfdbRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <type_traits>

#include "foundation/FreshPages.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/SampleInterval.h"

namespace ZefStandIn::Rec {

namespace {

constexpr int kMaxSignals = Files::kMaxChannels;
constexpr int64_t kMaxSamplesPerFrame = 65536;
constexpr double kDefaultGain = 200;         // digital units per mV, where the header gives 0 or none
constexpr const char* kDefaultUnits = "mV";  // where the header names none
constexpr uint64_t kMaxHeaderBytes = 1 << 20;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A record may hold at most this many samples per stored sample (channels brought to the
// highest rate); beyond, the header is absurd.
constexpr uint64_t kMaxExpansion = 64;
// Signal files are read this many packing groups at a time.
constexpr uint64_t kPieceGroups = uint64_t{1} << 18;

[[noreturn]] void FailAt(const std::string& source, int line, const std::string& message) {
  throw RecordingFileError(source + ": line " + std::to_string(line) + ": " + message);
}

[[noreturn]] void FailAtByte(const std::string& file, uint64_t byte, const std::string& message) {
  throw RecordingFileError(file + ": byte " + std::to_string(byte) + ": " + message);
}

struct Token {
  std::string_view text;
  size_t position;  // in the line
};

std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) tokens.push_back({line.substr(start, i - start), start});
  }
  return tokens;
}

// The storage of each format: samples per packing group and the bytes a group takes
// (format 8 alone stores differences: each byte the step from the previous sample).
struct Layout {
  int groupSamples;
  int groupBytes;
  int partialBytes[3];  // the bytes of a last group holding 0, 1 or 2 samples
  bool hasInvalid;
  int32_t invalid;      // the digital value that marks an invalid sample
};

constexpr bool LayoutOf(int format, Layout& layout) {
  switch (format) {
    case 8: layout = {1, 1, {0, 0, 0}, false, 0}; return true;
    case 80: layout = {1, 1, {0, 0, 0}, true, -128}; return true;
    case 16:
    case 61:
    case 160: layout = {1, 2, {0, 0, 0}, true, -32768}; return true;
    case 24: layout = {1, 3, {0, 0, 0}, true, -8388608}; return true;
    case 32: layout = {1, 4, {0, 0, 0}, true, std::numeric_limits<int32_t>::min()}; return true;
    case 212: layout = {2, 3, {0, 2, 0}, true, -2048}; return true;
    case 310: layout = {3, 4, {0, 2, 4}, true, -512}; return true;
    case 311: layout = {3, 4, {0, 2, 3}, true, -512}; return true;
    default: return false;
  }
}

constexpr Layout LayoutOf(int format) {
  Layout layout{};
  LayoutOf(format, layout);
  return layout;
}

uint64_t BytesFor(const Layout& l, uint64_t samples) {
  return samples / l.groupSamples * l.groupBytes + l.partialBytes[samples % l.groupSamples];
}

// The samples that `bytes` bytes hold entirely.
uint64_t SamplesIn(const Layout& l, uint64_t bytes) {
  uint64_t samples = bytes / l.groupBytes * l.groupSamples;
  const uint64_t rest = bytes % l.groupBytes;
  for (int k = l.groupSamples - 1; k > 0; --k)
    if (rest >= static_cast<uint64_t>(l.partialBytes[k])) return samples + k;
  return samples;
}

int32_t SignExtend(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((value ^ sign) - sign);
}

// Decodes one packing group of format F into out[0..groupSamples).
template <int F>
void DecodeGroupOf(const uint8_t* b, int32_t* out) {
  if constexpr (F == 8) {
    out[0] = static_cast<int8_t>(b[0]);
  } else if constexpr (F == 80) {
    out[0] = static_cast<int32_t>(b[0]) - 128;
  } else if constexpr (F == 16) {
    out[0] = static_cast<int16_t>(b[0] | b[1] << 8);
  } else if constexpr (F == 61) {
    out[0] = static_cast<int16_t>(b[1] | b[0] << 8);
  } else if constexpr (F == 160) {
    out[0] = static_cast<int32_t>(b[0] | b[1] << 8) - 32768;
  } else if constexpr (F == 24) {
    out[0] = SignExtend(b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16, 24);
  } else if constexpr (F == 32) {
    out[0] = static_cast<int32_t>(b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  } else if constexpr (F == 212) {
    out[0] = SignExtend(b[0] | (b[1] & 0x0Fu) << 8, 12);
    out[1] = SignExtend(b[2] | (b[1] & 0xF0u) << 4, 12);
  } else if constexpr (F == 310) {
    // Two 16-bit words: bits 1-10 of each hold the first two samples, bits 11-15 of the
    // first and then of the second word the third.
    const uint32_t w0 = b[0] | b[1] << 8, w1 = b[2] | b[3] << 8;
    out[0] = SignExtend(w0 >> 1 & 0x3FF, 10);
    out[1] = SignExtend(w1 >> 1 & 0x3FF, 10);
    out[2] = SignExtend((w0 >> 11) | (w1 >> 11) << 5, 10);
  } else if constexpr (F == 311) {
    const uint32_t w = b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    out[0] = SignExtend(w & 0x3FF, 10);
    out[1] = SignExtend(w >> 10 & 0x3FF, 10);
    out[2] = SignExtend(w >> 20 & 0x3FF, 10);
  }
}

// The digital values a format's samples take, where it stores them in 16 bits or fewer.
// (Format 8's running sums take any value.)
bool DigitalRange(int format, int32_t& lowest, int32_t& highest) {
  switch (format) {
    case 80: lowest = -128, highest = 127; return true;
    case 16:
    case 61:
    case 160: lowest = -32768, highest = 32767; return true;
    case 212: lowest = -2048, highest = 2047; return true;
    case 310:
    case 311: lowest = -512, highest = 511; return true;
    default: return false;
  }
}

// Calls body(std::integral_constant<int, format>) for a format this reader knows.
template <class Body>
void WithFormat(int format, Body&& body) {
  switch (format) {
    case 8: body(std::integral_constant<int, 8>()); break;
    case 80: body(std::integral_constant<int, 80>()); break;
    case 16: body(std::integral_constant<int, 16>()); break;
    case 61: body(std::integral_constant<int, 61>()); break;
    case 160: body(std::integral_constant<int, 160>()); break;
    case 24: body(std::integral_constant<int, 24>()); break;
    case 32: body(std::integral_constant<int, 32>()); break;
    case 212: body(std::integral_constant<int, 212>()); break;
    case 310: body(std::integral_constant<int, 310>()); break;
    case 311: body(std::integral_constant<int, 311>()); break;
    default: break;
  }
}

// "212x4:2+512": the format with its samples per frame, skew and byte offset.
void ParseFormatField(std::string_view field, WfdbSignal& s, const std::string& source, int line) {
  size_t i = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  int64_t format = 0;
  if (!Files::ParseInteger(field.substr(0, i), format))
    FailAt(source, line, "the signal's format " + Files::Shown(field) + " is not a number");
  Layout layout{};
  if (format != 0 && !LayoutOf(static_cast<int>(format), layout))
    FailAt(source, line, "format " + std::to_string(format) + " is not a WFDB signal format this reader knows");
  s.format = static_cast<int>(format);
  const char* order = "x:+";
  for (const char* mark = order; *mark && i < field.size(); ++mark) {
    if (field[i] != *mark) continue;
    size_t j = ++i;
    while (j < field.size() && field[j] >= '0' && field[j] <= '9') ++j;
    int64_t value = 0;
    if (!Files::ParseInteger(field.substr(i, j - i), value))
      FailAt(source, line, Files::Shown(field) + ": a number must follow '" + *mark + "'");
    if (*mark == 'x') {
      if (value < 1 || value > kMaxSamplesPerFrame)
        FailAt(source, line, std::to_string(value) + " samples per frame: between 1 and " +
                                 std::to_string(kMaxSamplesPerFrame) + " are read");
      s.samplesPerFrame = static_cast<int>(value);
    } else if (*mark == ':') {
      if (value > std::numeric_limits<int>::max()) FailAt(source, line, "the skew is out of range");
      s.skew = static_cast<int>(value);
    } else {
      s.byteOffset = value;
    }
    i = j;
  }
  if (i != field.size()) FailAt(source, line, "the signal's format field " + Files::Shown(field) + " is malformed");
}

// "13.335(-1600)/mmHg": gain, baseline and units.
void ParseGainField(std::string_view field, WfdbSignal& s, bool& hasBaseline, const std::string& source, int line) {
  const size_t slash = field.find('/');
  if (slash != std::string_view::npos) {
    s.units = std::string(field.substr(slash + 1));
    field = field.substr(0, slash);
  }
  const size_t open = field.find('(');
  if (open != std::string_view::npos) {
    if (field.back() != ')') FailAt(source, line, "the baseline in " + Files::Shown(field) + " is not closed");
    if (!Files::ParseInteger(field.substr(open + 1, field.size() - open - 2), s.baseline))
      FailAt(source, line, "the baseline in " + Files::Shown(field) + " is not an integer");
    hasBaseline = true;
    field = field.substr(0, open);
  }
  double gain = 0;
  if (!Files::ParseReal(field, gain) || !std::isfinite(gain))
    FailAt(source, line, "the gain " + Files::Shown(field) + (Files::NumberOutOfRange(field) != Files::OutOfRange::kNo
                                                                  ? " is beyond the range of a number"
                                                                  : " is not a number"));
  s.gain = gain == 0 ? kDefaultGain : gain;
}

int64_t IntegerField(const Token& t, int64_t low, int64_t high, const char* what, const std::string& source, int line) {
  int64_t value = 0;
  if (!Files::ParseInteger(t.text, value)) FailAt(source, line, std::string("the ") + what + " " + Files::Shown(t.text) + " is not an integer");
  if (value < low || value > high) FailAt(source, line, std::string("the ") + what + " " + std::to_string(value) + " is out of range");
  return value;
}

WfdbSignal ParseSignalLine(const Files::Line& line, const std::string& source) {
  const std::vector<Token> t = Tokens(line.text);
  WfdbSignal s;
  s.line = line.number;
  if (t.size() < 2) FailAt(source, line.number, "a signal line needs at least a file name and a format");
  s.fileName = std::string(t[0].text);
  ParseFormatField(t[1].text, s, source, line.number);
  bool hasBaseline = false, hasInitial = false;
  constexpr int64_t kI32 = std::numeric_limits<int32_t>::max();
  if (t.size() > 2) ParseGainField(t[2].text, s, hasBaseline, source, line.number);
  if (t.size() > 3) s.adcResolution = static_cast<int>(IntegerField(t[3], 0, 64, "ADC resolution", source, line.number));
  if (t.size() > 4) s.adcZero = IntegerField(t[4], -kI32 - 1, kI32, "ADC zero", source, line.number);
  if (t.size() > 5) {
    s.initialValue = IntegerField(t[5], -kI32 - 1, kI32, "initial value", source, line.number);
    hasInitial = true;
  }
  if (t.size() > 6) {
    s.checksum = static_cast<int>(IntegerField(t[6], -32768, 65535, "checksum", source, line.number));
    s.hasChecksum = true;
  }
  if (t.size() > 7) s.blockSize = static_cast<int>(IntegerField(t[7], 0, kI32, "block size", source, line.number));
  if (t.size() > 8) s.description = std::string(Files::Trim(line.text.substr(t[8].position)));
  if (!hasBaseline) s.baseline = s.adcZero;
  if (!hasInitial) s.initialValue = s.adcZero;
  if (s.units.empty()) s.units = kDefaultUnits;
  return s;
}

}  // namespace

WfdbHeader ParseWfdbHeader(std::string_view text, const std::string& source) {
  WfdbHeader header;
  bool haveRecordLine = false;
  int64_t signalCount = 0;
  int lastLine = 0;
  for (const Files::Line& line : Files::SplitLines(text)) {
    lastLine = line.number;
    const std::string_view content = Files::Trim(line.text);
    if (content.empty()) continue;
    if (content[0] == '#') {
      header.comments.emplace_back(Files::Trim(content.substr(1)));
      continue;
    }
    if (haveRecordLine) {
      if (static_cast<int64_t>(header.signals.size()) < signalCount) {
        header.signals.push_back(ParseSignalLine(line, source));
        continue;
      }
      // Lines past the signals: WFDB writes only comments there; anything else is ignored.
      continue;
    }
    const std::vector<Token> t = Tokens(content);
    haveRecordLine = true;
    header.recordLine = line.number;
    if (t[0].text.find('/') != std::string_view::npos)
      FailAt(source, line.number, Files::Shown(t[0].text) + " is a multi-segment record; only single-segment records are read");
    header.recordName = std::string(t[0].text);
    if (t.size() < 2) FailAt(source, line.number, "the record line names no number of signals");
    signalCount = IntegerField(t[1], 0, kMaxSignals, "number of signals", source, line.number);
    if (signalCount == 0) FailAt(source, line.number, "the record has no signals");
    if (t.size() > 2) {
      std::string_view rate = t[2].text;
      rate = rate.substr(0, std::min(rate.find('/'), rate.find('(')));
      double fs = 0;
      if (!Files::ParseReal(rate, fs) || !(fs > 0) || !std::isfinite(fs))
        FailAt(source, line.number, "the sampling frequency " + Files::Shown(t[2].text) +
                                        (Files::NumberOutOfRange(rate) != Files::OutOfRange::kNo
                                             ? " is beyond the range of a number"
                                             : " is not a positive number"));
      if (!IsUsableSampleInterval(1 / fs))
        FailAt(source, line.number, "the sampling frequency " + Files::Shown(t[2].text) +
                                        " Hz is outside what the analysis takes (" + SampleIntervalRange() + ")");
      header.frameRate = fs;
    }
    if (t.size() > 3) {
      const int64_t frames = IntegerField(t[3], 0, std::numeric_limits<int64_t>::max(), "number of samples", source, line.number);
      header.frames = frames == 0 ? -1 : frames;
    }
  }
  if (!haveRecordLine) FailAt(source, std::max(lastLine, 1), "the header has no record line");
  if (static_cast<int64_t>(header.signals.size()) < signalCount)
    FailAt(source, std::max(lastLine, 1), "the record line names " + std::to_string(signalCount) + " signals, the header describes " +
                                 std::to_string(header.signals.size()));
  return header;
}

std::vector<WfdbFileGroup> WfdbFileGroups(const WfdbHeader& header, const std::string& source) {
  std::vector<WfdbFileGroup> groups;
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (s.format == 0) continue;  // a null signal: no samples stored
    if (!groups.empty() && groups.back().fileName == s.fileName && groups.back().first + groups.back().count == i) {
      WfdbFileGroup& g = groups.back();
      if (s.format != g.format) FailAt(source, s.line, "the signals of one file differ in format");
      ++g.count;
      g.samplesPerFrame += s.samplesPerFrame;
      continue;
    }
    for (const WfdbFileGroup& g : groups)
      if (g.fileName == s.fileName) FailAt(source, s.line, "the signals of " + Files::Shown(s.fileName) + " are not listed together");
    groups.push_back({s.fileName, i, 1, s.byteOffset, s.format, s.samplesPerFrame});
  }
  return groups;
}

int64_t WfdbFramesIn(const WfdbHeader& header, const WfdbFileGroup& group, uint64_t fileSize, const std::string& file) {
  const Layout layout = LayoutOf(group.format);
  if (static_cast<uint64_t>(group.byteOffset) > fileSize)
    FailAtByte(file, fileSize, "the file ends before the signals' byte offset " + std::to_string(group.byteOffset));
  const uint64_t samples = SamplesIn(layout, fileSize - group.byteOffset);
  const uint64_t frames = samples / group.samplesPerFrame;
  if (header.frames >= 0) {
    if (static_cast<uint64_t>(header.frames) > frames)
      FailAtByte(file, fileSize, "the file ends after " + std::to_string(frames) + " of the header's " +
                                     std::to_string(header.frames) + " frames");
    return header.frames;
  }
  // No stated length: the file holds whole frames, apart from the padding of a packed group.
  const uint64_t rest = samples - frames * group.samplesPerFrame;
  if (rest >= static_cast<uint64_t>(layout.groupSamples))
    FailAtByte(file, group.byteOffset + BytesFor(layout, frames * group.samplesPerFrame), "the file ends inside a frame");
  if (frames == 0) FailAtByte(file, fileSize, "the file holds no samples");
  return static_cast<int64_t>(frames);
}

namespace {

// Decodes the packing groups of one file group's signals, one sample after another in
// frame order, handing each to sink(k, value) with k the signal's index within the group.
// Holds the frame slot and the difference formats' running values from call to call.
class GroupDecoder {
 public:
  GroupDecoder(const WfdbHeader& header, const WfdbFileGroup& group)
      : format_(group.format), layout_(LayoutOf(group.format)), running_(group.count) {
    for (size_t k = 0; k < group.count; ++k) {
      const WfdbSignal& s = header.signals[group.first + k];
      slotSignal_.insert(slotSignal_.end(), static_cast<size_t>(s.samplesPerFrame), k);
      running_[k] = static_cast<int32_t>(s.initialValue);
    }
  }

  const Layout& Format() const { return layout_; }

  // `samples` samples from data: whole packing groups, the last of them perhaps partial
  // (then only its partialBytes are read).
  template <class Sink>
  void Decode(const uint8_t* data, uint64_t samples, Sink&& sink) {
    WithFormat(format_, [&](auto format) { DecodeAs<decltype(format)::value>(data, samples, sink); });
  }

  // The same for a group of one signal, whose samples all go to it: sink(values, count) with
  // the digital values of the next count samples (at most kRunSamples), in order.
  template <class RunSink>
  void DecodeRuns(const uint8_t* data, uint64_t samples, RunSink&& sink) {
    WithFormat(format_, [&](auto format) { DecodeRunsAs<decltype(format)::value>(data, samples, sink); });
  }

  // A multiple of every format's samples per packing group.
  static constexpr size_t kRunSamples = 512 * 6;

 private:
  template <int F, class RunSink>
  void DecodeRunsAs(const uint8_t* data, uint64_t samples, RunSink& sink) {
    constexpr Layout layout = LayoutOf(F);
    constexpr size_t groupSamples = static_cast<size_t>(layout.groupSamples);
    // Room for the last group's samples beyond the run's end.
    int32_t run[kRunSamples + 2];
    for (uint64_t done = 0; done < samples;) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kRunSamples, samples - done));
      const size_t whole = count / groupSamples * groupSamples;
      for (size_t n = 0; n < whole; n += groupSamples) DecodeGroupOf<F>(data + n / groupSamples * layout.groupBytes, run + n);
      data += whole / groupSamples * layout.groupBytes;
      if (whole < count) {  // the last, partial group
        uint8_t padded[4] = {0, 0, 0, 0};
        std::copy(data, data + layout.partialBytes[count - whole], padded);
        DecodeGroupOf<F>(padded, run + whole);
      }
      if constexpr (F == 8) {  // each byte the step from the previous sample
        uint32_t value = static_cast<uint32_t>(running_[0]);
        for (size_t j = 0; j < count; ++j) run[j] = static_cast<int32_t>(value += static_cast<uint32_t>(run[j]));
        running_[0] = static_cast<int32_t>(value);
      }
      sink(static_cast<const int32_t*>(run), count);
      done += count;
      slot_ = (slot_ + count) % slotSignal_.size();
    }
  }

  template <int F, class Sink>
  void DecodeAs(const uint8_t* data, uint64_t samples, Sink& sink) {
    const size_t frameSlots = slotSignal_.size();
    const int groupSamples = layout_.groupSamples;
    int32_t values[3];
    for (uint64_t done = 0; done < samples; done += groupSamples, data += layout_.groupBytes) {
      const uint64_t inGroup = std::min<uint64_t>(groupSamples, samples - done);
      if (inGroup < static_cast<uint64_t>(groupSamples)) {  // the last, partial group
        uint8_t padded[4] = {0, 0, 0, 0};
        std::copy(data, data + layout_.partialBytes[inGroup], padded);
        DecodeGroupOf<F>(padded, values);
      } else {
        DecodeGroupOf<F>(data, values);
      }
      for (uint64_t j = 0; j < inGroup; ++j) {
        const size_t k = frameSlots == 1 ? 0 : slotSignal_[slot_];
        int32_t value = values[j];
        if constexpr (F == 8)  // each byte the step from the signal's previous sample
          value = running_[k] = static_cast<int32_t>(static_cast<uint32_t>(running_[k]) + static_cast<uint32_t>(value));
        sink(k, value);
        if (++slot_ == frameSlots) slot_ = 0;
      }
    }
  }

  int format_;
  Layout layout_;
  std::vector<size_t> slotSignal_;  // the signal of each sample of a frame
  std::vector<int32_t> running_;
  size_t slot_ = 0;
};

bool FramesReadable(const WfdbFileGroup& group, size_t size, int64_t frames) {
  const Layout layout = LayoutOf(group.format);
  return frames >= 0 && group.samplesPerFrame >= 1 && static_cast<uint64_t>(group.byteOffset) <= size &&
         static_cast<uint64_t>(frames) <= SamplesIn(layout, size - group.byteOffset) / group.samplesPerFrame;
}

}  // namespace

void DecodeWfdbGroup(const WfdbHeader& header, const WfdbFileGroup& group, const uint8_t* data, size_t size,
                     int64_t frames, const std::string& file, WfdbDigital& digital) {
  if (!FramesReadable(group, size, frames))
    FailAtByte(file, size, "the file ends before the " + std::to_string(frames) + " frames of its signals");
  digital.resize(header.signals.size());
  for (size_t k = 0; k < group.count; ++k) {
    digital[group.first + k].clear();
    digital[group.first + k].reserve(static_cast<size_t>(frames) * header.signals[group.first + k].samplesPerFrame);
  }
  GroupDecoder decoder(header, group);
  decoder.Decode(data + group.byteOffset, static_cast<uint64_t>(frames) * group.samplesPerFrame,
                 [&](size_t k, int32_t value) { digital[group.first + k].push_back(value); });
}

namespace {

// One signal's digital samples, as they come, made its physical samples at its own rate:
// the skew applied (the last frames left as gaps), invalid samples NaN, the checksum summed.
class SignalConverter {
 public:
  SignalConverter(const WfdbSignal& s, int64_t frames, std::vector<float>& out)
      : out_(out), samples_(static_cast<uint64_t>(frames) * static_cast<uint64_t>(s.samplesPerFrame)),
        shift_(std::min<uint64_t>(samples_, static_cast<uint64_t>(s.skew) * static_cast<uint64_t>(s.samplesPerFrame))),
        baseline_(static_cast<double>(s.baseline)), gain_(s.gain) {
    const Layout layout = LayoutOf(s.format);
    hasInvalid_ = layout.hasInvalid;
    invalid_ = layout.invalid;
    int32_t highest = 0;
    if (DigitalRange(s.format, lowest_, highest) && samples_ > static_cast<uint64_t>(highest - lowest_)) {
      physical_.resize(static_cast<size_t>(highest - lowest_) + 1);
      for (int32_t d = lowest_; d <= highest; ++d) physical_[static_cast<size_t>(d - lowest_)] = Physical(d);
    }
    out_.clear();
    out_.reserve(static_cast<size_t>(samples_));
    // The samples' pages are backed ahead of the decode, which fills them in order.
    backing_ = std::make_unique<MVN::PagesBackedAhead>(out_.data(), out_.capacity() * sizeof(float));
  }

  void Add(int32_t digital) {
    sum_ += static_cast<uint32_t>(digital);
    if (seen_++ < shift_) return;
    Reach(out_.size() + 1);
    out_.push_back(physical_.empty() ? Physical(digital) : physical_[static_cast<size_t>(digital - lowest_)]);
  }
  // Add for each of count values, at most kRunValues: their samples go in at once.
  static constexpr size_t kRunValues = GroupDecoder::kRunSamples;
  void AddRun(const int32_t* digital, size_t count) {
    uint32_t sum = sum_;
    for (size_t j = 0; j < count; ++j) sum += static_cast<uint32_t>(digital[j]);
    sum_ = sum;
    const size_t skipped = seen_ < shift_ ? static_cast<size_t>(std::min<uint64_t>(count, shift_ - seen_)) : 0;
    seen_ += count;
    float samples[kRunValues];
    size_t n = 0;
    if (physical_.empty()) {
      for (size_t j = skipped; j < count; ++j) samples[n++] = Physical(digital[j]);
    } else {
      const float* physical = physical_.data();
      const int32_t lowest = lowest_;
      for (size_t j = skipped; j < count; ++j) samples[n++] = physical[digital[j] - lowest];
    }
    Reach(out_.size() + n);
    out_.insert(out_.end(), samples, samples + n);
  }
  // After the last sample: the frames the skew moved away are gaps.
  void Finish() {
    Reach(static_cast<size_t>(samples_));
    out_.resize(static_cast<size_t>(samples_), kNaN);
    backing_.reset();
  }
  uint32_t Sum() const { return sum_; }

 private:
  float Physical(int32_t digital) const {
    return hasInvalid_ && digital == invalid_ ? kNaN : Files::ToSample((static_cast<double>(digital) - baseline_) / gain_);
  }
  // Waits until the first `samples` samples' pages may be written.
  void Reach(size_t samples) {
    const size_t bytes = samples * sizeof(float);
    if (bytes > reached_) reached_ = backing_->Reach(bytes);
  }

  std::vector<float>& out_;
  std::unique_ptr<MVN::PagesBackedAhead> backing_;
  size_t reached_ = 0;  // the bytes of out_ that may be written
  uint64_t samples_, shift_;
  uint64_t seen_ = 0;
  double baseline_, gain_;
  bool hasInvalid_ = false;
  int32_t invalid_ = 0;
  uint32_t sum_ = 0;
  // The sample of each digital value from lowest_ on, for formats of a few values read often.
  std::vector<float> physical_;
  int32_t lowest_ = 0;
};

// A channel of n samples per frame brought to `target` samples per frame.
std::vector<float> Resampled(const std::vector<float>& x, int n, int target, int64_t frames) {
  std::vector<float> out(static_cast<size_t>(frames) * target);
  if (target == 1) {  // the frame's mean of what is valid
    for (size_t f = 0; f < out.size(); ++f) {
      double sum = 0;
      int valid = 0;
      for (int j = 0; j < n; ++j) {
        const float v = x[f * n + j];
        if (v == v) sum += v, ++valid;
      }
      out[f] = valid ? Files::ToSample(sum / valid) : kNaN;
    }
    return out;
  }
  // Slot s lies at s * n / target samples of the channel: between two of them, on the line.
  const uint64_t last = x.size() - 1;
  for (uint64_t s = 0; s < out.size(); ++s) {
    const uint64_t scaled = s * n, i = std::min<uint64_t>(scaled / target, last), j = std::min(i + 1, last);
    const uint64_t part = scaled % target;
    // A stored sample stays as it is, also beside a gap.
    out[s] = part == 0 ? x[i] : static_cast<float>(x[i] + (static_cast<double>(x[j]) - x[i]) * part / target);
  }
  return out;
}

// The record's frames: the header's, or what every stored signal holds alike
// (framesOf(i) for signal i); an error naming the first signal that differs.
template <class FramesOf>
int64_t RecordFrames(const WfdbHeader& header, FramesOf framesOf, const std::string& source) {
  int64_t frames = header.frames;
  bool stored = false;  // null signals take their length from the stored ones
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (s.format == 0) continue;
    stored = true;
    const int64_t held = framesOf(i);
    if (frames >= 0 && held != frames)
      FailAt(source, s.line, "the signal " + Files::Shown(s.description) + " holds " + std::to_string(held) +
                                 " frames, the others " + std::to_string(frames));
    frames = held;
  }
  if (!stored || frames < 0) FailAt(source, header.signals.empty() ? 1 : header.signals.front().line, "the record stores no samples");
  return frames;
}

// The recording of `frames` frames: decode(converters) hands every stored signal's digital
// samples to converters[i], in order. Checks the rate and size before anything is made,
// the checksums after; brings the channels to one rate. Null signals store nothing: their
// channels are empty. heldFrames: the frames each signal's file holds whole (empty when
// unknown), which a checksum that fails names when the header states fewer.
template <class Decode>
RecordingData Assemble(const WfdbHeader& header, int64_t frames, const std::vector<int64_t>& heldFrames,
                       const ReadOptions& options, const std::string& source, Decode decode) {
  int highest = 1;
  uint64_t storedSamples = 0, storedSignals = 0;
  for (const WfdbSignal& s : header.signals)
    if (s.format != 0) {
      highest = std::max(highest, s.samplesPerFrame);
      storedSamples += static_cast<uint64_t>(frames) * static_cast<uint64_t>(s.samplesPerFrame);
      ++storedSignals;
    }
  const int target = options.frameRate == FrameRate::kHighest ? highest : 1;
  const double interval = 1.0 / (header.frameRate * target);
  if (!IsUsableSampleInterval(interval))
    FailAt(source, header.recordLine, "at " + std::to_string(target) + " samples per frame the record's sampling frequency is " +
                                          Files::NumberText(header.frameRate * target) +
                                          " Hz, outside what the analysis takes (" + SampleIntervalRange() + ")");
  // The highest rate makes samples that no file holds: within bounds.
  const double made = static_cast<double>(frames) * target * static_cast<double>(storedSignals);
  if (made > static_cast<double>(kMaxExpansion) * static_cast<double>(storedSamples)) {
    char count[64];
    std::snprintf(count, sizeof count, "%.0f", made);
    FailAt(source, header.signals.front().line, std::string("the record would make ") + count + " samples of " +
                                                   std::to_string(storedSamples) + " stored ones");
  }
  Record record;
  record.sampleInterval = interval;
  record.samples.resize(header.signals.size());
  std::vector<std::vector<float>> native(header.signals.size());  // signals read at a rate of their own
  std::vector<SignalConverter> converters;
  converters.reserve(header.signals.size());
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    std::vector<float>& out = s.samplesPerFrame == target ? record.samples[i] : native[i];
    converters.emplace_back(s, s.format == 0 ? 0 : frames, out);
  }
  decode(converters);
  for (SignalConverter& converter : converters) converter.Finish();
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (!options.verifyChecksums || !s.hasChecksum || s.format == 0) continue;
    const uint32_t sum = converters[i].Sum();
    if ((sum & 0xFFFF) != (static_cast<uint32_t>(s.checksum) & 0xFFFF))
      FailAt(source, s.line, "the samples of signal " + std::to_string(i) + " (" + Files::Shown(s.description) + ", in " +
                                 s.fileName + ") do not match the header's checksum " + std::to_string(s.checksum) +
                                 " (they sum to " + std::to_string(static_cast<int16_t>(sum & 0xFFFF)) + ")" +
                                 (header.frames < 0 ? "; the header states no length, so a signal file cut short "
                                                      "shows this way (" + std::to_string(frames) + " frames were read)"
                                                    : std::string()) +
                                 (!heldFrames.empty() && header.frames >= 0 && heldFrames[i] > frames
                                      ? "; " + s.fileName + " holds " + std::to_string(heldFrames[i]) +
                                            " frames, more than the " + std::to_string(frames) +
                                            " the header states, which were read"
                                      : std::string()));
  }
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (s.format != 0 && s.samplesPerFrame != target) {
      record.samples[i] = Resampled(native[i], s.samplesPerFrame, target, frames);
      std::vector<float>().swap(native[i]);
    }
  }
  RecordingData data;
  data.source = source;
  for (const WfdbSignal& s : header.signals) {
    const double step = 1.0 / s.gain;  // physical units per digital unit
    data.channels.push_back({s.description, s.units, std::isfinite(step) ? step : 0.0, -static_cast<double>(s.baseline)});
  }
  data.records.push_back(std::move(record));
  for (const std::string& text : header.comments) data.comments.push_back({-1, 0, 0, text});
  return data;
}

}  // namespace

RecordingData WfdbRecording(const WfdbHeader& header, const WfdbDigital& digital, const ReadOptions& options,
                            const std::string& source) {
  const int64_t frames = RecordFrames(
      header,
      [&](size_t i) {
        if (i >= digital.size()) FailAt(source, header.signals[i].line, "the signal's samples were not read");
        return static_cast<int64_t>(digital[i].size() / header.signals[i].samplesPerFrame);
      },
      source);
  return Assemble(header, frames, {}, options, source, [&](std::vector<SignalConverter>& converters) {
    for (size_t i = 0; i < header.signals.size(); ++i) {
      if (header.signals[i].format == 0) continue;
      const size_t n = static_cast<size_t>(frames) * header.signals[i].samplesPerFrame;
      for (size_t j = 0; j < n; ++j) converters[i].Add(digital[i][j]);
    }
  });
}

RecordingData ReadWfdbRecord(const std::filesystem::path& headerFile, const ReadOptions& options) {
  const std::string source = Files::PathText(headerFile);
  const WfdbHeader header = ParseWfdbHeader(Files::ReadText(headerFile, kMaxHeaderBytes), source);
  struct GroupFile {
    std::filesystem::path path;
    int64_t frames;
  };
  std::vector<int64_t> heldFrames(header.signals.size(), 0);
  const std::vector<WfdbFileGroup> groups = WfdbFileGroups(header, source);
  std::vector<GroupFile> files;
  std::vector<size_t> groupOf(header.signals.size(), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    const WfdbFileGroup& group = groups[g];
    // Signal files lie beside the header: a name is never a path elsewhere.
    if (group.fileName.find_first_of("/\\:") != std::string::npos || group.fileName == "." || group.fileName == "..")
      FailAt(source, header.signals[group.first].line, "the signal file " + Files::Shown(group.fileName) + " is not a plain file name");
    const std::filesystem::path file = headerFile.parent_path() / std::filesystem::u8path(group.fileName);
    const uint64_t size = Files::FileSize(file);
    files.push_back({file, WfdbFramesIn(header, group, size, Files::PathText(file))});
    const uint64_t held = SamplesIn(LayoutOf(group.format), size - group.byteOffset) / group.samplesPerFrame;
    for (size_t k = 0; k < group.count; ++k) {
      groupOf[group.first + k] = g;
      heldFrames[group.first + k] = static_cast<int64_t>(held);
    }
  }
  const int64_t frames = RecordFrames(header, [&](size_t i) { return files[groupOf[i]].frames; }, source);
  return Assemble(header, frames, heldFrames, options, source, [&](std::vector<SignalConverter>& converters) {
    for (size_t g = 0; g < groups.size(); ++g) {
      const WfdbFileGroup& group = groups[g];
      const std::string name = Files::PathText(files[g].path);
      GroupDecoder decoder(header, group);
      const Layout& layout = decoder.Format();
      // Pieces of whole packing groups, read one after another into one buffer.
      const uint64_t total = static_cast<uint64_t>(frames) * group.samplesPerFrame;
      const uint64_t pieceSamples = kPieceGroups * layout.groupSamples;
      std::vector<uint8_t> piece(static_cast<size_t>(kPieceGroups) * layout.groupBytes);
      std::ifstream in(files[g].path, std::ios::binary);
      in.seekg(group.byteOffset);
      if (!in) throw RecordingFileError(name + ": the file cannot be opened");
      for (uint64_t done = 0; done < total; done += pieceSamples) {
        const uint64_t samples = std::min(pieceSamples, total - done);
        const uint64_t bytes = BytesFor(layout, samples);
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(bytes));
        if (static_cast<uint64_t>(in.gcount()) != bytes)
          FailAtByte(name, group.byteOffset + BytesFor(layout, done) + static_cast<uint64_t>(in.gcount()), "the file ends early");
        if (group.count == 1)
          decoder.DecodeRuns(piece.data(), samples, [&](const int32_t* values, size_t count) {
            converters[group.first].AddRun(values, count);
          });
        else
          decoder.Decode(piece.data(), samples, [&](size_t k, int32_t value) { converters[group.first + k].Add(value); });
      }
    }
  });
}

std::vector<std::filesystem::path> WfdbSignalFiles(const std::filesystem::path& headerFile) {
  const std::string source = Files::PathText(headerFile);
  const WfdbHeader header = ParseWfdbHeader(Files::ReadText(headerFile, kMaxHeaderBytes), source);
  std::vector<std::filesystem::path> files;
  for (const WfdbFileGroup& group : WfdbFileGroups(header, source))
    files.push_back(headerFile.parent_path() / std::filesystem::u8path(group.fileName));
  return files;
}

}  // namespace ZefStandIn::Rec
