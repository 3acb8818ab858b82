/*
 * Checks a saved document stream once, then reads and patches its settings block in place by byte
 * offset. A table ties each user setting's name to its offset, storage kind and accepted range,
 * and the parsing, the messages and the help text all draw on it. Set and CheckValue share one
 * check, so a value is judged alike with or without a stream. Reads and writes do no bounds checks
 * of their own: they rely on the constructor having refused a stream that is too short.
 */
#include "platform/kymora/DocumentSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "platform/kymora/BatchOptions.h"

namespace Kymora {
namespace {

// The binary stream's header: magic 0xAAAA, the format version in byte 2, 0x55.
constexpr std::uint32_t kHeaderMask = 0xFF00FFFFu;
// Compared after masking, so any format version passes: with 7 in byte 2 the header reads
// 0x5507AAAA and masks to 0x5500AAAA.
constexpr std::uint32_t kHeaderMagic = 0x5500AAAAu;
// The stored form: version 3 first, the end marker at its end.
constexpr std::int32_t kStoredVersion = 3;
constexpr size_t kBlockSize = 276;
// The marker is the last 32-bit value of the block: 272 + 4 = 276.
constexpr size_t kEndMarkerOffset = 272;
constexpr std::int32_t kEndMarker = 29347;

// The kind fixes the stored width: kDouble takes 8 bytes, the other three a 32-bit integer.
// kChannel is also shifted by one between the user's number and the stored one.
enum class Kind { kBool, kInt, kChannel, kDouble };

// What the module accepts when it loads the block. Bounds are inclusive unless marked.
constexpr double kHuge = std::numeric_limits<double>::max();

// One user setting. The offset counts from the start of the block, not of the stream, so offset 44
// is stream byte 48. The bounds are in the user's terms, before a channel number is shifted.
struct Field {
  const char* name;
  size_t offset;
  Kind kind;
  double low, high;
  bool lowExclusive;
  const char* meaning;
};

// The channel numbers a stored block may hold, counted from 1 here.
constexpr double kMostChannels = 10000;

const Field kFields[] = {
    {"showCycleMarkers", 28, Kind::kBool, 0, 1, false, "write a comment at each detected cycle into the recording"},
    {"minPeakHeight", 44, Kind::kDouble, 1e-9, kHuge, true, "smallest cycle height the detector counts, channel units"},
    {"minPeriod", 52, Kind::kDouble, 0, 10000, false, "shortest cycle period, s (0: none)"},
    {"smoothingWidth", 60, Kind::kDouble, -kHuge, kHuge, false, "smoothing window before detection, s (0: none)"},
    {"edpFromEcg", 68, Kind::kBool, 0, 1, false, "end-diastolic point from the ECG channel (ventricular only)"},
    {"ecgTriggerOnMaximum", 72, Kind::kBool, 0, 1, false, "the ECG trigger is the R-wave maximum (0: the minimum)"},
    {"ecgChannel", 76, Kind::kChannel, 1, kMostChannels, false, "the ECG channel, from 1"},
    {"classifyAllGood", 80, Kind::kBool, 0, 1, false, "every cycle counts (0: only those inside the box)"},
    {"boxMaxDuration", 84, Kind::kDouble, -kHuge, kHuge, false, "longest cycle counted, s"},
    {"boxMinDuration", 92, Kind::kDouble, -kHuge, kHuge, false, "shortest cycle counted, s"},
    {"boxMaxHeight", 100, Kind::kDouble, -kHuge, kHuge, false, "highest cycle counted, channel units"},
    {"boxMinHeight", 108, Kind::kDouble, -kHuge, kHuge, false, "lowest cycle counted, channel units"},
    {"cyclesToAverage", 148, Kind::kInt, 1, 10000, false, "consecutive cycles averaged into one group"},
    {"tauFitWithoutAsymptote", 152, Kind::kBool, 0, 1, false, "fit Tau without the constant term"},
    {"tauFitEnd", 156, Kind::kDouble, -10000, 10000, false, "the Tau fit ends below EDP plus this, channel units"},
    {"notchMinHeight", 196, Kind::kDouble, 0, 1, false, "smallest dicrotic notch, fraction of the pulse"},
};

// Names match exactly, case included; null when the table has no such name.
const Field* Find(const std::string& name) {
  for (const Field& field : kFields)
    if (name == field.name) return &field;
  return nullptr;
}

// The classic locale keeps digit grouping and a decimal comma out of messages: 10000 stays
// "10000", and 1e-9 prints as "1e-09".
std::string Number(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

// The wording must agree with the test in Checked, since a refused value is answered with this
// text. For minPeakHeight it gives "a number above 1e-09", for minPeriod "a number from 0 to
// 10000".
std::string Range(const Field& field) {
  switch (field.kind) {
    case Kind::kBool: return "0 or 1";
    case Kind::kInt:
    case Kind::kChannel: return "a whole number from " + Number(field.low) + " to " + Number(field.high);
    case Kind::kDouble:
      if (field.low == -kHuge && field.high == kHuge) return "any number";
      if (field.high == kHuge) return std::string("a number ") + (field.lowExclusive ? "above " : "from ") + Number(field.low);
      return "a number from " + Number(field.low) + " to " + Number(field.high);
  }
  return std::string();
}

// The number in text in the classic form ("." decimal point), nothing else; false when none.
bool ParseNumber(const std::string& text, double& value) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> value;
  // The state is tested before peek, because peeking once the end has been reached can itself set
  // the fail bit. "12abc" stops at "a" and is refused; 1e400 already fails the extraction.
  return !text.empty() && in && in.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

}  // namespace

DocumentSettings::DocumentSettings(std::vector<std::uint8_t> stream) : stream_(std::move(stream)) {
  std::uint32_t header = 0;
  if (stream_.size() >= kBlockStart) std::memcpy(&header, stream_.data(), sizeof header);
  // The size test comes first, so the reads after it stay inside the stream: at least 4 + 276 =
  // 280 bytes are needed. A longer stream is accepted, and what follows the block is kept
  // untouched.
  if (stream_.size() < kBlockStart + kBlockSize || (header & kHeaderMask) != kHeaderMagic ||
      Read<std::int32_t>(0) != kStoredVersion ||
      Read<std::int32_t>(kEndMarkerOffset) != kEndMarker) {
    std::string bytes;
    // At most the first 16 bytes are shown, in decimal.
    for (size_t i = 0; i < std::min<size_t>(stream_.size(), 16); ++i) bytes += " " + std::to_string(stream_[i]);
    throw std::runtime_error("the module's document stream (" + std::to_string(stream_.size()) +
                             " bytes:" + bytes + ") does not begin with a settings block this host knows");
  }
}

namespace {

// The field of a user's setting and its value; throws BadInput.
std::pair<const Field*, double> Checked(const std::string& name, const std::string& value) {
  const Field* field = Find(name);
  if (!field) throw BadInput("unknown setting \"" + name + "\"; the settings are:\n" + DocumentSettings::Describe());
  double number = 0;
  // Flags take words as well as digits, so they are settled here without the number parser;
  // "false" and "0" leave number at 0.
  if (field->kind == Kind::kBool) {
    if (value == "1" || value == "true")
      number = 1;
    else if (value != "0" && value != "false")
      throw BadInput("setting " + name + " is 0 or 1 (or false or true), not \"" + value + "\"");
    return {field, number};
  }
  bool whole = field->kind != Kind::kDouble;
  // Whole kinds are parsed as doubles too, so "1e2" is accepted as 100, while "2.5" is refused
  // because its floor is 2.
  bool parsed = ParseNumber(value, number) && (!whole || number == std::floor(number));
  bool inside = parsed && (field->lowExclusive ? number > field->low : number >= field->low) && number <= field->high;
  if (!inside)
    throw BadInput("setting " + name + " is " + Range(*field) + ", not \"" + value + "\"" + BeyondTheRange(value));
  return {field, number};
}

}  // namespace

void DocumentSettings::SetArterial(bool arterial) {
  // With the type unchanged, the column flags stay as the stream has them.
  if (Arterial() == arterial) return;
  Write(kPressureType, std::int32_t{arterial ? 1 : 0});
  // Each column flag is stored as a 32-bit value.
  for (size_t flag : kVentricularOnlyColumnFlags) Write(kColumnFlags + 4 * flag, std::int32_t{arterial ? 0 : 1});
}

void DocumentSettings::CheckValue(const std::string& name, const std::string& value) { Checked(name, value); }

void DocumentSettings::Set(const std::string& name, const std::string& value) {
  // The check throws before anything is written, so a refused setting leaves the stream as it was.
  // Its range also keeps the casts below within 32 bits.
  auto [field, number] = Checked(name, value);
  switch (field->kind) {
    case Kind::kDouble: Write(field->offset, number); break;
    // Stored from 0: ecgChannel=3 is written as 2, and Int adds the one back.
    case Kind::kChannel: Write(field->offset, static_cast<std::int32_t>(number) - 1); break;
    default: Write(field->offset, static_cast<std::int32_t>(number)); break;
  }
}

std::int32_t DocumentSettings::Int(const std::string& name) const {
  const Field* field = Find(name);
  // An unknown name or a kDouble field here is a mistake in the calling code, not in user input,
  // hence logic_error rather than BadInput.
  if (!field || field->kind == Kind::kDouble) throw std::logic_error("no whole-number setting " + name);
  std::int32_t value = Read<std::int32_t>(field->offset);
  return field->kind == Kind::kChannel ? value + 1 : value;
}

double DocumentSettings::Double(const std::string& name) const {
  const Field* field = Find(name);
  if (!field || field->kind != Kind::kDouble) throw std::logic_error("no number setting " + name);
  return Read<double>(field->offset);
}

std::string DocumentSettings::Describe() {
  std::string text;
  for (const Field& field : kFields) text += std::string("  ") + field.name + " (" + Range(field) + "): " + field.meaning + "\n";
  return text;
}

}  // namespace Kymora
