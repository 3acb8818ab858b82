#include "platform/zef/recording/DelimitedText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/zef/recording/RecordingFiles.h"

namespace ZefStandIn::Rec {

namespace {

// Text recordings beyond this size are refused rather than read into memory.
constexpr uint64_t kMaxTextBytes = uint64_t{1} << 32;
// A time column may stray from the even grid by this share of the sample interval, and one
// step from the mean step by this share (times rounded in the text stay within both).
constexpr double kTimeGridShare = 0.5;
constexpr double kTimeStepShare = 0.25;

[[noreturn]] void FailAt(const std::string& source, int line, const std::string& message) {
  throw RecordingFileError(source + ": line " + std::to_string(line) + ": " + message);
}

enum class Separator { kTab, kComma, kSemicolon, kBlanks };

Separator SeparatorOf(std::string_view line) {
  if (line.find('\t') != std::string_view::npos) return Separator::kTab;
  if (line.find(',') != std::string_view::npos) return Separator::kComma;
  if (line.find(';') != std::string_view::npos) return Separator::kSemicolon;
  return Separator::kBlanks;
}

std::string_view Unquoted(std::string_view field) {
  field = Files::Trim(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
  return field;
}

void SplitFields(std::string_view line, Separator separator, std::vector<std::string_view>& fields) {
  fields.clear();
  if (separator == Separator::kBlanks) {
    size_t i = 0;
    line = Files::Trim(line);
    while (i < line.size()) {
      const size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      fields.push_back(Unquoted(line.substr(start, i - start)));
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    }
    return;
  }
  const char mark = separator == Separator::kTab ? '\t' : separator == Separator::kComma ? ',' : ';';
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(mark, start);
    fields.push_back(Unquoted(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

bool IsGapText(std::string_view field) {
  if (field.empty()) return true;
  std::string lower(field);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "nan" || lower == "-nan";
}

// A value field: a number or a gap.
bool ParseValue(std::string_view field, double& value) {
  if (IsGapText(field)) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return Files::ParseReal(field, value);
}

bool AllValues(const std::vector<std::string_view>& fields) {
  double ignored = 0;
  return std::all_of(fields.begin(), fields.end(), [&](std::string_view f) { return ParseValue(f, ignored); });
}

// "ABP (mmHg)" or "ABP [mmHg]": the name and the unit.
void SplitNameAndUnit(std::string_view text, std::string& name, std::string& unit) {
  text = Files::Trim(text);
  for (const char* pair : {"()", "[]"}) {
    if (text.size() < 2 || text.back() != pair[1]) continue;
    const size_t open = text.rfind(pair[0]);
    if (open == std::string_view::npos) continue;
    name = std::string(Files::Trim(text.substr(0, open)));
    unit = std::string(Files::Trim(text.substr(open + 1, text.size() - open - 2)));
    return;
  }
  name = std::string(text);
  unit.clear();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Seconds per unit of a time column; 0 when the unit is not one of time.
double SecondsPer(const std::string& unit) {
  const std::string u = Lower(unit);
  if (u.empty() || u == "s" || u == "sec" || u == "seconds") return 1;
  if (u == "ms") return 1e-3;
  if (u == "min") return 60;
  if (u == "h") return 3600;
  return 0;
}

bool IsTimeName(const std::string& name) {
  const std::string n = Lower(name);
  return n == "time" || n == "t" || n == "elapsed time";
}

}  // namespace

RecordingData ParseDelimitedText(std::string_view text, const ReadOptions& options, const std::string& source) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Files::Line> lines = Files::SplitLines(text);
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const Files::Line& l) {
                               const std::string_view t = Files::Trim(l.text);
                               return t.empty() || t[0] == '#';
                             }),
              lines.end());
  if (lines.empty()) throw RecordingFileError(source + ": the file holds no samples");

  const Separator separator = SeparatorOf(lines.front().text);
  std::vector<std::string_view> fields;
  size_t next = 0;
  SplitFields(lines[0].text, separator, fields);
  const size_t columns = fields.size();
  std::vector<std::string> names(columns), units(columns);
  bool named = false;
  if (!AllValues(fields)) {  // a row of names, perhaps a row of units
    named = true;
    for (size_t c = 0; c < columns; ++c) SplitNameAndUnit(fields[c], names[c], units[c]);
    next = 1;
    if (next < lines.size()) {
      SplitFields(lines[next].text, separator, fields);
      if (!AllValues(fields)) {
        if (fields.size() != columns)
          FailAt(source, lines[next].number, "the units row has " + std::to_string(fields.size()) + " fields, the names row " +
                                                 std::to_string(columns));
        for (size_t c = 0; c < columns; ++c)
          if (!fields[c].empty()) units[c] = std::string(fields[c]);
        next = 2;
      }
    }
  }

  int timeColumn = -1;
  double timeScale = 1;
  for (size_t c = 0; named && c < columns && timeColumn < 0; ++c)
    if (IsTimeName(names[c])) {
      timeScale = SecondsPer(units[c]);
      if (timeScale == 0) FailAt(source, lines[0].number, "the time column's unit \"" + units[c] + "\" is not one of s, ms, min, h");
      timeColumn = static_cast<int>(c);
    }
  if (columns - (timeColumn >= 0 ? 1 : 0) == 0) FailAt(source, lines[0].number, "the file has no channel columns");

  const size_t rows = lines.size() - next;
  if (rows == 0) throw RecordingFileError(source + ": the file holds no samples");
  Record record;
  record.samples.assign(columns - (timeColumn >= 0 ? 1 : 0), {});
  for (auto& channel : record.samples) channel.reserve(rows);
  std::vector<double> times;
  if (timeColumn >= 0) times.reserve(rows);
  for (size_t r = next; r < lines.size(); ++r) {
    SplitFields(lines[r].text, separator, fields);
    if (fields.size() != columns)
      FailAt(source, lines[r].number, std::to_string(fields.size()) + " fields where the file's rows have " + std::to_string(columns));
    size_t channel = 0;
    for (size_t c = 0; c < columns; ++c) {
      double value = 0;
      if (!ParseValue(fields[c], value))
        FailAt(source, lines[r].number, "column " + std::to_string(c + 1) + ": \"" + std::string(fields[c]) + "\" is not a number");
      if (static_cast<int>(c) == timeColumn) {
        if (!std::isfinite(value)) FailAt(source, lines[r].number, "the time is missing");
        times.push_back(value * timeScale);
      } else {
        record.samples[channel++].push_back(Files::ToSample(value));
      }
    }
  }

  if (timeColumn >= 0 && times.size() >= 2) {
    const double dt = (times.back() - times.front()) / static_cast<double>(times.size() - 1);
    if (!(dt > 0) || !std::isfinite(dt)) FailAt(source, lines[next].number, "the time column does not increase");
    for (size_t i = 0; i < times.size(); ++i)
      if (std::fabs(times[i] - (times.front() + static_cast<double>(i) * dt)) > kTimeGridShare * dt ||
          (i > 0 && std::fabs(times[i] - times[i - 1] - dt) > kTimeStepShare * dt))
        FailAt(source, lines[next + i].number, "the time column is not evenly spaced (a row missing or out of order?)");
    record.sampleInterval = dt;
  } else if (options.sampleInterval > 0 && std::isfinite(options.sampleInterval)) {
    record.sampleInterval = options.sampleInterval;
  } else {
    throw RecordingFileError(source + ": no sample interval: the file has no time column of two or more rows and none was given");
  }

  RecordingData data;
  data.source = source;
  for (size_t c = 0; c < columns; ++c)
    if (static_cast<int>(c) != timeColumn) data.channels.push_back({names[c], units[c]});
  data.records.push_back(std::move(record));
  return data;
}

RecordingData ReadDelimitedText(const std::filesystem::path& file, const ReadOptions& options) {
  return ParseDelimitedText(Files::ReadText(file, kMaxTextBytes), options, Files::PathText(file));
}

}  // namespace ZefStandIn::Rec
