#include "platform/zef/recording/DelimitedText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/zef/recording/CoveringConverter.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/SampleInterval.h"

namespace ZefStandIn::Rec {

namespace {

// Text recordings beyond this size are refused rather than read.
constexpr uint64_t kMaxTextBytes = uint64_t{1} << 32;
// The longest line read: 256 bytes for each of the most columns a recording may have.
constexpr size_t kMaxLineBytes = size_t{256} * Files::kMaxChannels;
// A time column may stray from the even grid by this share of the sample interval, and one
// step from the mean step by this share (times rounded in the text stay within both).
constexpr double kTimeGridShare = 0.5;
constexpr double kTimeStepShare = 0.25;
// Rows read before the rest are estimated from the bytes they took, and room is made.
constexpr size_t kRowsBeforeEstimate = 256;

[[noreturn]] void FailAt(const std::string& source, int line, const std::string& message) {
  throw RecordingFileError(source + ": line " + std::to_string(line) + ": " + message);
}

enum class Separator { kTab, kComma, kSemicolon, kBlanks };

char MarkOf(Separator separator) {
  return separator == Separator::kTab ? '\t' : separator == Separator::kComma ? ',' : ';';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first of tab, comma and semicolon outside quotes decides; without any, blanks.
Separator SeparatorOf(std::string_view line) {
  bool quoted = false, comma = false, semicolon = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\t') return Separator::kTab;
    comma = comma || c == ',';
    semicolon = semicolon || c == ';';
  }
  return comma ? Separator::kComma : semicolon ? Separator::kSemicolon : Separator::kBlanks;
}

// The fields of a line, counted without splitting it (quotes not considered: a bound only).
size_t CountFields(std::string_view line, Separator separator) {
  if (separator != Separator::kBlanks) return static_cast<size_t>(std::count(line.begin(), line.end(), MarkOf(separator))) + 1;
  size_t count = 0;
  for (size_t i = 0; i < line.size(); ++i)
    if (!IsBlank(line[i]) && (i == 0 || IsBlank(line[i - 1]))) ++count;
  return count;
}

std::string_view Unquoted(std::string_view field) {
  field = Files::Trim(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
  return field;
}

// A row of names or units, quoted as RFC 4180 quotes: a field in quotes may hold the
// separator, and "" in it is a quote.
std::vector<std::string> SplitQuoted(std::string_view line, Separator separator) {
  const bool blanks = separator == Separator::kBlanks;
  const char mark = blanks ? ' ' : MarkOf(separator);
  const auto separates = [&](char c) { return blanks ? IsBlank(c) : c == mark; };
  std::vector<std::string> fields;
  size_t i = 0;
  if (blanks) line = Files::Trim(line);
  for (;;) {
    std::string field;
    while (i < line.size() && IsBlank(line[i]) && !separates(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    }
    const size_t start = i;
    while (i < line.size() && !separates(line[i])) ++i;
    field += std::string(Files::Trim(line.substr(start, i - start)));
    fields.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;
    if (blanks)
      while (i < line.size() && IsBlank(line[i])) ++i;
  }
  return fields;
}

bool IsGapText(std::string_view field) {
  if (field.empty()) return true;
  std::string lower(field);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "nan" || lower == "-nan";
}

// A value field: a number or a gap (an empty field, NaN; infinities and values beyond
// single precision become gaps as samples, those beyond a double's range too, as infinities).
bool ParseValue(std::string_view field, double& value) {
  if (!field.empty() && Files::ParseReal(field, value)) return true;
  const bool negative = !field.empty() && field[0] == '-';
  switch (Files::NumberOutOfRange(field)) {
    case Files::OutOfRange::kBeyond: value = negative ? -HUGE_VAL : HUGE_VAL; return true;
    case Files::OutOfRange::kBelow: value = negative ? -0.0 : 0.0; return true;
    case Files::OutOfRange::kNo: break;
  }
  if (!IsGapText(field)) return false;
  value = std::numeric_limits<double>::quiet_NaN();
  return true;
}

// A number written with a decimal comma ("85,5"), which this reader does not take.
bool IsCommaDecimal(std::string_view field) {
  const size_t comma = field.find(',');
  if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos) return false;
  std::string dotted(field);
  dotted[comma] = '.';
  double ignored = 0;
  return Files::ParseReal(dotted, ignored);
}

std::string NotANumber(size_t column, std::string_view field) {
  std::string text = "column " + std::to_string(column + 1) + ": " + Files::Shown(field) + " is not a number";
  if (IsCommaDecimal(field)) text += " (numbers take \".\" as their decimal point)";
  return text;
}

bool AllValues(const std::vector<std::string>& fields) {
  double ignored = 0;
  return std::all_of(fields.begin(), fields.end(), [&](const std::string& f) { return ParseValue(f, ignored); });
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

bool IsDigits(std::string_view field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Watches a file without a header row for two whole numbers a row, the second always of the
// same number of digits: decimals written with a comma ("85,50") read as two channels.
class CommaDecimalWatch {
 public:
  explicit CommaDecimalWatch(bool possible) : possible_(possible) {}
  void Row(std::string_view first, std::string_view second) {
    if (!possible_) return;
    if (!first.empty() && first.front() == '-') first.remove_prefix(1);
    const int digits = static_cast<int>(second.size());
    possible_ = IsDigits(first) && IsDigits(second) && (digits_ < 0 || digits == digits_);
    digits_ = digits;
  }
  bool Seen() const { return possible_ && digits_ > 0; }
  int Digits() const { return digits_; }

 private:
  bool possible_;
  int digits_ = -1;
};

// The times of a time column, checked for even spacing without keeping them: the mean step
// from the first and last time, each step's distance from it (through the shortest and
// longest step), and each time's distance from the even grid (through the convex hulls of
// the times over their row numbers, where the largest distances lie).
class TimeGrid {
 public:
  void Add(double time) {
    if (count_ == 0) first_ = time;
    const Point point{static_cast<double>(count_), time - first_, count_};
    if (count_ > 0) {
      const double step = time - last_;
      if (count_ == 1 || step < shortest_.step) shortest_ = {step, count_};
      if (count_ == 1 || step > longest_.step) longest_ = {step, count_};
    }
    Extend(upper_, point, +1);
    Extend(lower_, point, -1);
    last_ = time;
    ++count_;
  }
  size_t Count() const { return count_; }
  double MeanStep() const { return (last_ - first_) / static_cast<double>(count_ - 1); }

  // The row of a time off the even grid of step dt, or of a step far from dt; -1 when none.
  int64_t Uneven(double dt) const {
    int64_t row = -1;
    const auto note = [&](size_t r) { row = row < 0 ? static_cast<int64_t>(r) : std::min<int64_t>(row, r); };
    for (const std::vector<Point>* hull : {&upper_, &lower_})
      for (const Point& p : *hull)
        if (std::fabs(p.y - p.x * dt) > kTimeGridShare * dt) note(p.row);
    if (count_ >= 2) {
      if (std::fabs(shortest_.step - dt) > kTimeStepShare * dt) note(shortest_.row);
      if (std::fabs(longest_.step - dt) > kTimeStepShare * dt) note(longest_.row);
    }
    return row;
  }

 private:
  struct Point {
    double x, y;  // the row, the time from the first
    size_t row;
  };
  struct Step {
    double step;
    size_t row;  // of the time that ends it
  };
  // Adds a point to the upper (side +1) or lower (side -1) hull of points in order of x.
  static void Extend(std::vector<Point>& hull, const Point& p, int side) {
    while (hull.size() >= 2) {
      const Point& a = hull[hull.size() - 2];
      const Point& b = hull.back();
      const double turn = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (side * turn < 0) break;
      hull.pop_back();
    }
    hull.push_back(p);
  }

  size_t count_ = 0;
  double first_ = 0, last_ = 0;
  Step shortest_{0, 0}, longest_{0, 0};
  std::vector<Point> upper_, lower_;
};

// Reads the rows of a text recording, one line at a time, into its record.
class TextParser {
 public:
  TextParser(Files::LineReader& lines, const ReadOptions& options, const std::string& source)
      : lines_(lines), options_(options), source_(source) {}

  RecordingData Parse() {
    Files::Line line;
    if (!NextContent(line)) throw RecordingFileError(source_ + ": the file holds no samples");
    if (ReadHeader(line)) ReadRows(line);
    if (rows_ == 0) throw RecordingFileError(source_ + ": the file holds no samples");
    Record record;
    record.sampleInterval = SampleInterval();
    record.samples = std::move(channels_);
    for (auto& channel : record.samples) Fit(channel);
    RecordingData data;
    data.source = source_;
    for (size_t c = 0; c < columns_; ++c) {
      if (static_cast<int>(c) == timeColumn_) continue;
      ChannelInfo channel{names_[c], units_[c]};
      if (channel.name.empty()) channel.name = "Channel " + std::to_string(data.channels.size() + 1);
      channel.converterStep = CoveringConverterStep(LargestMagnitude(record.samples[data.channels.size()]));
      data.channels.push_back(std::move(channel));
    }
    data.records.push_back(std::move(record));
    if (commaDecimals_.Seen())
      data.warnings.push_back(source_ + ": every row holds two whole numbers, the second always of " +
                              std::to_string(commaDecimals_.Digits()) +
                              " digits: if these are decimals written with a comma (\"85,50\"), they were read as "
                              "two channels of whole numbers; numbers take \".\" as their decimal point");
    return data;
  }

 private:
  // The next line that is neither blank nor a comment; lines past the longest are refused.
  bool NextContent(Files::Line& line) {
    bool cut = false;
    while (lines_.Next(line, cut)) {
      if (cut)
        FailAt(source_, line.number, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes, with " +
                                         std::to_string(CountFields(line.text, SeparatorOf(line.text))) +
                                         " fields in its first " + std::to_string(kMaxLineBytes) +
                                         " bytes; a text recording has at most " +
                                         std::to_string(Files::kMaxChannels) + " columns");
      const std::string_view text = Files::Trim(line.text);
      if (!text.empty() && text[0] != '#') return true;
    }
    return false;
  }

  // The rows of names and units, when there are; true when line then holds the first row of
  // samples.
  bool ReadHeader(Files::Line& line) {
    if (line.text.size() >= 2 && ((line.text[0] == '\xFF' && line.text[1] == '\xFE') ||
                                  (line.text[0] == '\xFE' && line.text[1] == '\xFF')))
      throw RecordingFileError(source_ + ": UTF-16 text is not supported; save it as UTF-8");
    if (line.text.size() >= 3 && line.text.substr(0, 3) == "\xEF\xBB\xBF") line.text.remove_prefix(3);
    separator_ = SeparatorOf(line.text);
    const size_t width = CountFields(line.text, separator_);
    if (width > static_cast<size_t>(Files::kMaxChannels))
      FailAt(source_, line.number, std::to_string(width) + " columns, more than the " +
                                       std::to_string(Files::kMaxChannels) + " a text recording may have");
    std::vector<std::string> fields = SplitQuoted(line.text, separator_);
    columns_ = fields.size();
    names_.assign(columns_, {});
    units_.assign(columns_, {});
    const bool named = !AllValues(fields);
    commaDecimals_ = CommaDecimalWatch(!named && separator_ == Separator::kComma && columns_ == 2);
    int unitsLine = 0;
    if (named) {
      for (size_t c = 0; c < columns_; ++c) SplitNameAndUnit(fields[c], names_[c], units_[c]);
      const int namesLine = line.number;
      if (!NextContent(line)) {
        FindTimeColumn(namesLine, 0);
        return false;
      }
      fields = SplitQuoted(line.text, separator_);
      if (!AllValues(fields)) {  // a row of units
        unitsLine = line.number;
        if (fields.size() != columns_)
          FailAt(source_, line.number, "the units row has " + std::to_string(fields.size()) + " fields, the names row " +
                                           std::to_string(columns_));
        for (size_t c = 0; c < columns_; ++c) {
          if (IsCommaDecimal(fields[c]))
            FailAt(source_, line.number, "column " + std::to_string(c + 1) + ": " + Files::Shown(fields[c]) +
                                             " is a number with a decimal comma; numbers take \".\" as their "
                                             "decimal point (line " + std::to_string(line.number) +
                                             " was read as the row of units, as not all its fields are numbers)");
          if (!fields[c].empty()) units_[c] = fields[c];
        }
        FindTimeColumn(namesLine, unitsLine);
        return NextContent(line);
      }
      FindTimeColumn(namesLine, 0);
      return true;
    }
    FindTimeColumn(line.number, 0);
    return true;
  }

  // Every row from line on.
  void ReadRows(Files::Line& line) {
    channels_.assign(columns_ - (timeColumn_ >= 0 ? 1 : 0), {});
    Reserve(kRowsBeforeEstimate);
    const uint64_t firstRowBytes = lines_.BytesPassed() - line.text.size();
    do {
      Row(line);
      if (rows_ == kRowsBeforeEstimate) {
        const double perRow = static_cast<double>(lines_.BytesPassed() - firstRowBytes) / static_cast<double>(rows_);
        const double left = static_cast<double>(lines_.TotalBytes() - lines_.BytesPassed());
        Reserve(rows_ + static_cast<size_t>(left / std::max(perRow, 1.0) * 1.02) + kRowsBeforeEstimate);
      }
    } while (NextContent(line));
  }

  void FindTimeColumn(int namesLine, int unitsLine) {
    for (size_t c = 0; c < columns_; ++c)
      if (IsTimeName(names_[c])) {
        timeScale_ = SecondsPer(units_[c]);
        if (timeScale_ == 0)
          FailAt(source_, unitsLine ? unitsLine : namesLine,
                 "the time column's unit " + Files::Shown(units_[c]) + " is not one of s, ms, min, h" +
                     (unitsLine ? " (line " + std::to_string(unitsLine) +
                                      " was read as the row of units, as not all its fields are numbers)"
                                : std::string()));
        timeColumn_ = static_cast<int>(c);
        break;
      }
    if (columns_ - (timeColumn_ >= 0 ? 1 : 0) == 0) FailAt(source_, namesLine, "the file has no channel columns");
  }

  void Reserve(size_t rows) {
    for (auto& channel : channels_) channel.reserve(rows);
  }

  // Storage beyond a quarter more than the samples is given back.
  template <class T>
  static void Fit(std::vector<T>& values) {
    if (values.capacity() > values.size() + values.size() / 4) values.shrink_to_fit();
  }

  void Value(size_t column, std::string_view field, int line) {
    double value = 0;
    if (!ParseValue(field, value)) FailAt(source_, line, NotANumber(column, field));
    if (static_cast<int>(column) == timeColumn_) {
      if (Files::NumberOutOfRange(field) == Files::OutOfRange::kBeyond)
        FailAt(source_, line, "column " + std::to_string(column + 1) + ": the time " + Files::Shown(field) +
                                  " is beyond the range of a number");
      if (!std::isfinite(value)) FailAt(source_, line, "the time is missing");
      times_.Add(value * timeScale_);
    } else {
      channels_[column - (timeColumn_ >= 0 && static_cast<int>(column) > timeColumn_ ? 1 : 0)].push_back(
          Files::ToSample(value));
    }
  }

  [[noreturn]] void WrongWidth(const Files::Line& line) const {
    FailAt(source_, line.number, std::to_string(CountFields(line.text, separator_)) +
                                     " fields where the file's rows have " + std::to_string(columns_));
  }

  // One data row, each field straight into its channel.
  void Row(const Files::Line& line) {
    const char* at = line.text.data();
    const char* const end = at + line.text.size();
    std::string_view first, second;
    size_t column = 0;
    if (separator_ == Separator::kBlanks) {
      for (;;) {
        while (at < end && IsBlank(*at)) ++at;
        if (at == end) break;
        const char* start = at;
        while (at < end && !IsBlank(*at)) ++at;
        if (column == columns_) WrongWidth(line);
        const std::string_view field = Unquoted(std::string_view(start, static_cast<size_t>(at - start)));
        Value(column++, field, line.number);
      }
    } else {
      const char mark = MarkOf(separator_);
      for (;;) {
        const char* stop = static_cast<const char*>(std::memchr(at, mark, static_cast<size_t>(end - at)));
        if (!stop) stop = end;
        if (column == columns_) WrongWidth(line);
        const std::string_view field = Unquoted(std::string_view(at, static_cast<size_t>(stop - at)));
        (column == 0 ? first : second) = field;
        Value(column++, field, line.number);
        if (stop == end) break;
        at = stop + 1;
      }
    }
    if (column != columns_) WrongWidth(line);
    if (rows_ == 0) firstRowLine_ = line.number;
    lineOfRow_.Note(rows_, line.number);
    commaDecimals_.Row(first, second);
    ++rows_;
  }

  double SampleInterval() const {
    if (timeColumn_ >= 0 && times_.Count() >= 2) {
      const double dt = times_.MeanStep();
      if (!(dt > 0) || !std::isfinite(dt)) FailAt(source_, firstRowLine_, "the time column does not increase");
      if (!IsUsableSampleInterval(dt))
        FailAt(source_, firstRowLine_, "the time column steps by " + Files::NumberText(dt) +
                                           " s, outside what the analysis takes (" +
                                           SampleIntervalRange() + ")");
      const int64_t uneven = times_.Uneven(dt);
      if (uneven >= 0)
        FailAt(source_, lineOfRow_.Line(static_cast<size_t>(uneven)),
               "the time column is not evenly spaced (a row missing or out of order?)");
      return dt;
    }
    if (options_.sampleInterval > 0 && std::isfinite(options_.sampleInterval)) {
      if (!IsUsableSampleInterval(options_.sampleInterval))
        throw RecordingFileError(source_ + ": the sample interval given, " + Files::NumberText(options_.sampleInterval) +
                                 " s, is outside what the analysis takes (" + SampleIntervalRange() + ")");
      return options_.sampleInterval;
    }
    throw MissingSampleInterval(source_ + ": no sample interval: the file has no time column of two or more rows and none was given");
  }

  // The line of each row, kept as the few places where rows and lines part (blank lines and
  // comments between rows), so a time that is out of step can name its line.
  class RowLines {
   public:
    void Note(size_t row, int line) {
      if (starts_.empty() || line - starts_.back().second != static_cast<int>(row - starts_.back().first))
        starts_.push_back({row, line});
    }
    int Line(size_t row) const {
      auto it = std::upper_bound(starts_.begin(), starts_.end(), row,
                                 [](size_t r, const std::pair<size_t, int>& s) { return r < s.first; });
      --it;
      return it->second + static_cast<int>(row - it->first);
    }

   private:
    std::vector<std::pair<size_t, int>> starts_;  // row, its line
  };

  Files::LineReader& lines_;
  const ReadOptions& options_;
  const std::string& source_;
  Separator separator_ = Separator::kComma;
  size_t columns_ = 0;
  std::vector<std::string> names_, units_;
  int timeColumn_ = -1;
  double timeScale_ = 1;
  std::vector<std::vector<float>> channels_;
  TimeGrid times_;
  size_t rows_ = 0;
  int firstRowLine_ = 0;
  RowLines lineOfRow_;
  CommaDecimalWatch commaDecimals_{false};
};

}  // namespace

RecordingData ParseDelimitedText(std::string_view text, const ReadOptions& options, const std::string& source) {
  Files::LineReader lines(text, kMaxLineBytes);
  return TextParser(lines, options, source).Parse();
}

RecordingData ReadDelimitedText(const std::filesystem::path& file, const ReadOptions& options) {
  const std::string source = Files::PathText(file);
  const uint64_t size = Files::FileSize(file);
  if (size > kMaxTextBytes)
    throw RecordingFileError(source + ": the file holds " + std::to_string(size) +
                             " bytes, more than a recording of this kind can be read from (" +
                             std::to_string(kMaxTextBytes) + ")");
  Files::LineReader lines(file, kMaxLineBytes);
  return TextParser(lines, options, source).Parse();
}

}  // namespace ZefStandIn::Rec
