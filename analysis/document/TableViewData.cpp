/*
 * Gives the table its columns, their descriptions and formats, and stores those formats in the
 * document stream. Everything known about the document comes through source_, so a model whose
 * source is null or has been let go describes columns as empty. RebuildColumns turns the column
 * flags into the id list that ColumnIdAt reads. Format changes go through TableViewSettings, whose
 * revision number tells readers that keep a format when to fetch it again. SaveState and LoadState
 * must agree on the order of the values, since the block carries no field names.
 */
#include "analysis/document/TableViewData.h"

#include <algorithm>
#include <atomic>

#include "analysis/document/Doc.h"
#include "analysis/document/HostQueries.h"
#include "analysis/module/ModuleStrings.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

// A negative first value tells the current block from the older form, which starts with a count.
constexpr std::int32_t kBlockMark = -1;
constexpr std::int32_t kBlockVersion = 2;
constexpr std::int32_t kEntryTag = 1;
constexpr std::int32_t kEndMark = 20;

// The arterial output of measurement columns 1 to 11; a ventricular column's output is its
// column flag.
constexpr std::int32_t kArterialOutputs[11] = {0, 1, 9, 2, 3, 5, 6, 8, 4, 7, 10};
// The Used column's output: the count of cycles in the group's record.
constexpr std::int32_t kVentricularCyclesUsed = 16;
constexpr std::int32_t kArterialCyclesUsed = 11;

// A value read from a failed reader is 0.
std::int32_t ReadValue(MVN::BinIStream& in) {
  // Callers can't tell a stored 0 from a failed read, so LoadState asks in.Good() wherever the
  // difference matters.
  std::int32_t value = 0;
  in >> value;
  return in.Good() ? value : 0;
}

// The document's answers: its settings, its detector's groups and times, its analysis
// enumerators and the units over its data object.
class DocumentTableSource final : public TableViewSource {
 public:
  DocumentTableSource(Doc& doc, CycleDetector& detector) : doc_(doc), detector_(detector) {}

  const AnalysisSettings& Settings() const override { return doc_.Settings(); }
  std::size_t GroupCount() const override { return detector_.GroupCount(); }
  CycleGroup Group(std::size_t index) const override { return detector_.GetGroup(index); }
  MVN::String CycleTime(std::size_t cycle) const override { return detector_.FormatCycleTime(cycle); }
  MVN::COMPtr<ZEF::IEnumEventEx> CreateAnalysisEnum(std::int32_t record, std::int32_t output,
                                                   LONG& length) override {
    // The call needs somewhere to put an interval; the source's interface has no place for it, so
    // it ends here.
    double interval = 0;
    return doc_.CreateAnalysisEnum(record, output, interval, length);
  }
  MVN::String UnitText(std::int32_t output) const override {
    const AnalysisSettings& settings = doc_.Settings();
    return MeasurementUnitText(doc_.DataObject(), settings.channel, 0, output,
                               settings.pressureType == kArterialPressure);
  }

 private:
  Doc& doc_;
  CycleDetector& detector_;
};

}  // namespace

MVN::COMPtr<VSTableViewData> VSTableViewData::Create(Doc& doc, CycleDetector& detector) {
  return Create(std::make_unique<DocumentTableSource>(doc, detector));
}

MVN::COMPtr<VSTableViewData> VSTableViewData::Create(std::unique_ptr<TableViewSource> source) {
  return MVN::COMPtr<VSTableViewData>(new VSTableViewData(std::move(source)));
}

VSTableViewData::VSTableViewData(std::unique_ptr<TableViewSource> source) : source_(std::move(source)) {
  // -1 means no entry in events_; a zero fill would point every output at entry 0.
  std::fill(std::begin(eventsOfOutput_), std::end(eventsOfOutput_), -1);
}

VSTableViewData::~VSTableViewData() = default;

// The run's text cells point into the kept cycle times, so both are dropped together. The column
// list and the formats stay.
void VSTableViewData::ForgetDocument() {
  ReleaseEnumerators();
  ForgetRun();
  ForgetCycleTimes();
  source_.reset();
}

ColumnDescription VSTableViewData::DescribeColumn(std::int32_t columnId) const {
  if (!source_) return {};
  ColumnDescription column = DescribeColumnName(columnId, source_->Settings());
  const bool measured = (columnId >= 1 && columnId <= 15) || columnId == kUsedColumn;
  if (measured) column.unit = source_->UnitText(column.measurement);
  return column;
}

std::int32_t ColumnMeasurement(std::int32_t columnId, const AnalysisSettings& settings) {
  const bool arterial = settings.pressureType == kArterialPressure;
  switch (columnId) {
    case kTimeDateColumn:
    case kFirstCycleColumn:
    case kLastCycleColumn: return kNoMeasurement;
    case kUsedColumn: return arterial ? kArterialCyclesUsed : kVentricularCyclesUsed;
    default: break;
  }
  // The ids 0 and 16 to 18 have returned by now. Arterial column 3 gives kArterialOutputs[2],
  // which is 9; arterial column 12 gives 0.
  if (columnId < 1 || columnId > (arterial ? 11 : 15)) return 0;
  return arterial ? kArterialOutputs[columnId - 1] : ColumnFlagOf(columnId);
}

ColumnDescription DescribeColumnName(std::int32_t columnId, const AnalysisSettings& settings) {
  const std::int32_t measurement = ColumnMeasurement(columnId, settings);
  MVN::String name;
  switch (columnId) {
    case kTimeDateColumn: name = ModuleString(IDS_TABLE_TIME_DATE); break;
    case kFirstCycleColumn: name = ModuleString(IDS_TABLE_FIRST_CYCLE); break;
    case kLastCycleColumn: name = ModuleString(IDS_TABLE_LAST_CYCLE); break;
    case kUsedColumn: name = ModuleString(IDS_TABLE_USED); break;
    default:
      // The range is tested again because measurement 0 is ambiguous: it is arterial column 1's
      // real output and also the answer for an id out of range, which must keep an empty name.
      if (columnId >= 1 && columnId <= (settings.pressureType == kArterialPressure ? 11 : 15))
        name = settings.MeasurementName(measurement);
      break;
  }
  return {name, measurement, MVN::String()};
}

std::uint32_t VSTableViewData::RebuildColumns(const bool (&columnShown)[kColumnFlags]) {
  std::int32_t shown[kUsedColumn + 1];
  std::size_t count = 0;
  for (std::int32_t id = kTimeDateColumn; id <= kUsedColumn; ++id)
    if (IsColumnShown(columnShown, id)) shown[count++] = id;
  // The change number moves only when the list really differs, so a rebuild with the same flags
  // leaves a run made with that list usable.
  if (!std::equal(shown, shown + count, columns_.begin(), columns_.end())) {
    columns_.assign(shown, shown + count);
    ++columnsChanged_;
  }
  return static_cast<std::uint32_t>(columns_.size()) + 1;
}

std::int32_t VSTableViewData::ColumnIdAt(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= columns_.size()) return kRowHeaderColumn;
  return columns_[static_cast<std::size_t>(index)];
}

bool ColumnFormat::UsesSignificantFigures() const {
  return columnId < kFirstCycleColumn || columnId > kUsedColumn;
}

// The revision is taken before the caller writes. Ask again for each change: a write through a
// reference kept from earlier is not counted.
ColumnFormat& TableViewSettings::FormatFor(std::int32_t columnId) {
  Revise();
  return const_cast<ColumnFormat&>(ReadFormat(columnId));
}

const ColumnFormat& TableViewSettings::ReadFormat(std::int32_t columnId) {
  // Indexing the map inserts a missing entry with column id 20, which the test below then fills
  // with 6 figures. References to other entries stay valid.
  ColumnFormat& format = formats[columnId];
  if (format.columnId == ColumnFormat::kUnsetColumn)
    format = {ColumnFormat::kDefaultSignificantFigures, columnId};
  return format;
}

void TableViewSettings::SetAllSignificantFigures(std::int32_t figures) {
  Revise();
  for (auto& entry : formats) entry.second.significantFigures = figures;
}

void TableViewSettings::Revise() {
  // One count for every settings object: a copy of other settings never takes a revision this
  // one had.
  static std::atomic<std::uint64_t> revisions{0};
  // The first number given is 1, so 0 stays with settings that were never revised.
  revision_ = ++revisions;
}

bool VSTableViewData::SaveState(MVN::BinOStream& out) const {
  out << kBlockMark << kBlockVersion;
  // Reading the row-header column's format makes an entry under key 20, the same number as the end
  // mark. An entry for column 4 with 3 figures is written as 4, 1, 3, 4.
  for (const auto& [key, format] : settings_.formats) {
    if (key == kEndMark) continue;  // it would end the block early: the entries after it would be lost
    out << key << kEntryTag << format.significantFigures << format.columnId;
  }
  out << kEndMark << kEndMark;
  return true;
}

bool VSTableViewData::LoadState(MVN::BinIStream& in) {
  const std::int32_t first = ReadValue(in);
  if (first != kBlockMark) {
    // The older form: a count n, then n + 1 values that are dropped. A failed reader ends
    // the loop at once; the values it would still give are 0.
    std::int32_t last = 0;
    // The 64-bit index lets the loop end even for the largest 32-bit count. With a count of 2 it
    // reads three values; if the third is 2 the block is accepted, otherwise one more value is
    // read and must be 2.
    for (std::int64_t i = 0; i <= first; ++i) {
      if (!in.Good()) {
        last = 0;
        break;
      }
      last = ReadValue(in);
    }
    if (first >= 0 && last == first) return true;
    return ReadValue(in) == first;
  }
  if (ReadValue(in) != kBlockVersion) return false;
  for (std::int32_t key = ReadValue(in); key != kEndMark; key = ReadValue(in)) {
    // A failed read gives key 0, not the end mark, so without this test the loop would go on past
    // the end of the stream.
    if (!in.Good()) return false;
    ReadValue(in);  // the tag, not tested
    const std::int32_t figures = ReadValue(in);
    const std::int32_t columnId = ReadValue(in);
    // Tested before the entry is stored, so a half-read one never replaces a format.
    if (!in.Good()) return false;
    // Entries are laid over those already in the map; keys the block does not name keep their
    // formats.
    settings_.FormatFor(key) = {figures, columnId};
  }
  return ReadValue(in) == kEndMark;
}

}  // namespace Vasora
