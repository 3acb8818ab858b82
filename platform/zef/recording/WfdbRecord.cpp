#include "platform/zef/recording/WfdbRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/zef/recording/RecordingFiles.h"

namespace ZefStandIn::Rec {

namespace {

constexpr int kMaxSignals = 4096;
constexpr int64_t kMaxSamplesPerFrame = 65536;
constexpr double kDefaultGain = 200;         // digital units per mV, where the header gives 0 or none
constexpr const char* kDefaultUnits = "mV";  // where the header names none
constexpr uint64_t kMaxHeaderBytes = 1 << 20;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A record may hold at most this many samples per stored sample (null signals, channels
// brought to the highest rate); beyond, the header is absurd.
constexpr uint64_t kMaxExpansion = 64;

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

// The storage of each format: samples per packing group and the bytes a group takes.
struct Layout {
  int groupSamples;
  int groupBytes;
  int partialBytes[3];  // the bytes of a last group holding 0, 1 or 2 samples
  bool difference;      // each byte is the step from the previous sample
  bool hasInvalid;
  int32_t invalid;      // the digital value that marks an invalid sample
};

bool LayoutOf(int format, Layout& layout) {
  switch (format) {
    case 8: layout = {1, 1, {0, 0, 0}, true, false, 0}; return true;
    case 80: layout = {1, 1, {0, 0, 0}, false, true, -128}; return true;
    case 16:
    case 61:
    case 160: layout = {1, 2, {0, 0, 0}, false, true, -32768}; return true;
    case 24: layout = {1, 3, {0, 0, 0}, false, true, -8388608}; return true;
    case 32: layout = {1, 4, {0, 0, 0}, false, true, std::numeric_limits<int32_t>::min()}; return true;
    case 212: layout = {2, 3, {0, 2, 0}, false, true, -2048}; return true;
    case 310: layout = {3, 4, {0, 2, 4}, false, true, -512}; return true;
    case 311: layout = {3, 4, {0, 2, 3}, false, true, -512}; return true;
    default: return false;
  }
}

Layout LayoutOf(int format) {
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

// Decodes one packing group of the format into out[0..groupSamples).
void DecodeGroup(int format, const uint8_t* b, int32_t* out) {
  switch (format) {
    case 8: out[0] = static_cast<int8_t>(b[0]); break;
    case 80: out[0] = static_cast<int32_t>(b[0]) - 128; break;
    case 16: out[0] = static_cast<int16_t>(b[0] | b[1] << 8); break;
    case 61: out[0] = static_cast<int16_t>(b[1] | b[0] << 8); break;
    case 160: out[0] = static_cast<int32_t>(b[0] | b[1] << 8) - 32768; break;
    case 24: out[0] = SignExtend(b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16, 24); break;
    case 32:
      out[0] = static_cast<int32_t>(b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16 |
                                    static_cast<uint32_t>(b[3]) << 24);
      break;
    case 212:
      out[0] = SignExtend(b[0] | (b[1] & 0x0Fu) << 8, 12);
      out[1] = SignExtend(b[2] | (b[1] & 0xF0u) << 4, 12);
      break;
    case 310: {
      // Two 16-bit words: bits 1-10 of each hold the first two samples, bits 11-15 of the
      // first and then of the second word the third.
      const uint32_t w0 = b[0] | b[1] << 8, w1 = b[2] | b[3] << 8;
      out[0] = SignExtend(w0 >> 1 & 0x3FF, 10);
      out[1] = SignExtend(w1 >> 1 & 0x3FF, 10);
      out[2] = SignExtend((w0 >> 11) | (w1 >> 11) << 5, 10);
      break;
    }
    case 311: {
      const uint32_t w = b[0] | b[1] << 8 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
      out[0] = SignExtend(w & 0x3FF, 10);
      out[1] = SignExtend(w >> 10 & 0x3FF, 10);
      out[2] = SignExtend(w >> 20 & 0x3FF, 10);
      break;
    }
    default: break;
  }
}

// "212x4:2+512": the format with its samples per frame, skew and byte offset.
void ParseFormatField(std::string_view field, WfdbSignal& s, const std::string& source, int line) {
  size_t i = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  int64_t format = 0;
  if (!Files::ParseInteger(field.substr(0, i), format))
    FailAt(source, line, "the signal's format \"" + std::string(field) + "\" is not a number");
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
      FailAt(source, line, "\"" + std::string(field) + "\": a number must follow '" + *mark + "'");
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
  if (i != field.size()) FailAt(source, line, "the signal's format field \"" + std::string(field) + "\" is malformed");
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
    if (field.back() != ')') FailAt(source, line, "the baseline in \"" + std::string(field) + "\" is not closed");
    if (!Files::ParseInteger(field.substr(open + 1, field.size() - open - 2), s.baseline))
      FailAt(source, line, "the baseline in \"" + std::string(field) + "\" is not an integer");
    hasBaseline = true;
    field = field.substr(0, open);
  }
  double gain = 0;
  if (!Files::ParseReal(field, gain) || !std::isfinite(gain))
    FailAt(source, line, "the gain \"" + std::string(field) + "\" is not a number");
  s.gain = gain == 0 ? kDefaultGain : gain;
}

int64_t IntegerField(const Token& t, int64_t low, int64_t high, const char* what, const std::string& source, int line) {
  int64_t value = 0;
  if (!Files::ParseInteger(t.text, value)) FailAt(source, line, std::string("the ") + what + " \"" + std::string(t.text) + "\" is not an integer");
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
    if (t[0].text.find('/') != std::string_view::npos)
      FailAt(source, line.number, "\"" + std::string(t[0].text) + "\" is a multi-segment record; only single-segment records are read");
    header.recordName = std::string(t[0].text);
    if (t.size() < 2) FailAt(source, line.number, "the record line names no number of signals");
    signalCount = IntegerField(t[1], 0, kMaxSignals, "number of signals", source, line.number);
    if (signalCount == 0) FailAt(source, line.number, "the record has no signals");
    if (t.size() > 2) {
      std::string_view rate = t[2].text;
      rate = rate.substr(0, std::min(rate.find('/'), rate.find('(')));
      double fs = 0;
      if (!Files::ParseReal(rate, fs) || !(fs > 0) || !std::isfinite(fs))
        FailAt(source, line.number, "the sampling frequency \"" + std::string(t[2].text) + "\" is not a positive number");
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
      if (g.fileName == s.fileName) FailAt(source, s.line, "the signals of \"" + s.fileName + "\" are not listed together");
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

void DecodeWfdbGroup(const WfdbHeader& header, const WfdbFileGroup& group, const uint8_t* data, size_t size,
                     int64_t frames, const std::string& file, WfdbDigital& digital) {
  const Layout layout = LayoutOf(group.format);
  if (frames < 0 || group.samplesPerFrame < 1 || static_cast<uint64_t>(group.byteOffset) > size ||
      static_cast<uint64_t>(frames) > SamplesIn(layout, size - group.byteOffset) / group.samplesPerFrame)
    FailAtByte(file, size, "the file ends before the " + std::to_string(frames) + " frames of its signals");
  const uint64_t total = static_cast<uint64_t>(frames) * group.samplesPerFrame;
  digital.resize(header.signals.size());
  // Which signal each sample of a frame belongs to, and where its running value starts.
  std::vector<size_t> slotSignal;
  std::vector<int32_t> running(group.count);
  for (size_t k = 0; k < group.count; ++k) {
    const WfdbSignal& s = header.signals[group.first + k];
    slotSignal.insert(slotSignal.end(), s.samplesPerFrame, k);
    running[k] = static_cast<int32_t>(s.initialValue);
    digital[group.first + k].clear();
    digital[group.first + k].reserve(static_cast<size_t>(frames) * s.samplesPerFrame);
  }
  const uint8_t* at = data + group.byteOffset;
  const size_t frameSlots = slotSignal.size();
  size_t slot = 0;
  int32_t values[3];
  for (uint64_t done = 0; done < total; done += layout.groupSamples, at += layout.groupBytes) {
    const uint64_t inGroup = std::min<uint64_t>(layout.groupSamples, total - done);
    if (inGroup < static_cast<uint64_t>(layout.groupSamples)) {  // the last, partial group
      uint8_t padded[4] = {0, 0, 0, 0};
      std::copy(at, at + layout.partialBytes[inGroup], padded);
      DecodeGroup(group.format, padded, values);
    } else {
      DecodeGroup(group.format, at, values);
    }
    for (uint64_t j = 0; j < inGroup; ++j) {
      const size_t k = slotSignal[slot];
      int32_t value = values[j];
      if (layout.difference) value = running[k] = static_cast<int32_t>(static_cast<uint32_t>(running[k]) + static_cast<uint32_t>(value));
      digital[group.first + k].push_back(value);
      if (++slot == frameSlots) slot = 0;
    }
  }
}

namespace {

// The signal's physical samples, its skew applied, invalid samples NaN.
std::vector<float> PhysicalSamples(const WfdbSignal& s, const std::vector<int32_t>& digital, int64_t frames) {
  const size_t n = static_cast<size_t>(frames) * s.samplesPerFrame;
  std::vector<float> values(n, kNaN);
  const Layout layout = LayoutOf(s.format);
  const size_t shift = static_cast<size_t>(std::min<uint64_t>(n, static_cast<uint64_t>(s.skew) * s.samplesPerFrame));
  for (size_t i = 0; i + shift < n; ++i) {
    const int32_t d = digital[i + shift];
    if (!(layout.hasInvalid && d == layout.invalid))
      values[i] = Files::ToSample((static_cast<double>(d) - static_cast<double>(s.baseline)) / s.gain);
  }
  return values;
}

// A channel of n samples per frame brought to `target` samples per frame.
std::vector<float> Resampled(const std::vector<float>& x, int n, int target, int64_t frames) {
  if (n == target) return x;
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

}  // namespace

RecordingData WfdbRecording(const WfdbHeader& header, const WfdbDigital& digital, const ReadOptions& options,
                            const std::string& source) {
  RecordingData data;
  data.source = source;
  int64_t frames = header.frames;
  int highest = 1;      // of the stored signals
  bool stored = false;  // null signals take their length from the stored ones
  uint64_t storedSamples = 0;
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (s.format == 0) continue;
    highest = std::max(highest, s.samplesPerFrame);
    stored = true;
    if (i >= digital.size()) FailAt(source, s.line, "the signal's samples were not read");
    const int64_t held = static_cast<int64_t>(digital[i].size() / s.samplesPerFrame);
    if (frames >= 0 && held != frames)
      FailAt(source, s.line, "the signal \"" + s.description + "\" holds " + std::to_string(held) + " frames, the others " +
                                 std::to_string(frames));
    frames = held;
    storedSamples += digital[i].size();
  }
  if (!stored || frames < 0) FailAt(source, header.signals.empty() ? 1 : header.signals.front().line, "the record stores no samples");
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (!options.verifyChecksums || !s.hasChecksum || s.format == 0) continue;
    uint32_t sum = 0;
    for (int32_t d : digital[i]) sum += static_cast<uint32_t>(d);
    if ((sum & 0xFFFF) != (static_cast<uint32_t>(s.checksum) & 0xFFFF))
      FailAt(source, s.line, "the samples of signal " + std::to_string(i) + " (\"" + s.description + "\", in " + s.fileName +
                                 ") do not match the header's checksum " + std::to_string(s.checksum) + " (they sum to " +
                                 std::to_string(static_cast<int16_t>(sum & 0xFFFF)) + ")");
  }
  const int target = options.frameRate == FrameRate::kHighest ? highest : 1;
  // Null signals and the highest rate make samples that no file holds: within bounds.
  const double made = static_cast<double>(frames) * target * static_cast<double>(header.signals.size());
  if (made > static_cast<double>(kMaxExpansion) * static_cast<double>(storedSamples))
    FailAt(source, header.signals.front().line, "the record would make " + std::to_string(made) + " samples of " +
                                                   std::to_string(storedSamples) + " stored ones");
  Record record;
  record.sampleInterval = 1.0 / (header.frameRate * target);
  for (size_t i = 0; i < header.signals.size(); ++i) {
    const WfdbSignal& s = header.signals[i];
    if (s.format == 0)
      record.samples.emplace_back(static_cast<size_t>(frames) * target, kNaN);
    else
      record.samples.push_back(Resampled(PhysicalSamples(s, digital[i], frames), s.samplesPerFrame, target, frames));
    data.channels.push_back({s.description, s.units});
  }
  data.records.push_back(std::move(record));
  for (const std::string& text : header.comments) data.comments.push_back({-1, 0, 0, text});
  return data;
}

RecordingData ReadWfdbRecord(const std::filesystem::path& headerFile, const ReadOptions& options) {
  const std::string source = Files::PathText(headerFile);
  const WfdbHeader header = ParseWfdbHeader(Files::ReadText(headerFile, kMaxHeaderBytes), source);
  WfdbDigital digital(header.signals.size());
  for (const WfdbFileGroup& group : WfdbFileGroups(header, source)) {
    // Signal files lie beside the header: a name is never a path elsewhere.
    if (group.fileName.find_first_of("/\\:") != std::string::npos || group.fileName == "." || group.fileName == "..")
      FailAt(source, header.signals[group.first].line, "the signal file \"" + group.fileName + "\" is not a plain file name");
    const std::filesystem::path file = headerFile.parent_path() / std::filesystem::u8path(group.fileName);
    const std::string name = Files::PathText(file);
    const int64_t frames = WfdbFramesIn(header, group, Files::FileSize(file), name);
    const Layout layout = LayoutOf(group.format);
    const std::vector<uint8_t> bytes =
        Files::ReadBytes(file, group.byteOffset + BytesFor(layout, static_cast<uint64_t>(frames) * group.samplesPerFrame));
    DecodeWfdbGroup(header, group, bytes.data(), bytes.size(), frames, name, digital);
  }
  return WfdbRecording(header, digital, options, source);
}

}  // namespace ZefStandIn::Rec
