// What the document gives its views: the current cycle group and how it moves, the group's
// place in the host's trace view with its comment, and the Analysis Plot's labels and
// waveforms, from the analysis and average functions evaluated for one record.
#include <cmath>
#include <cstring>

#include "analysis/measure/CycleRecord.h"
#include "analysis/document/Doc.h"
#include "analysis/document/ShowComment2Msg.h"
#include "analysis/functions/FormulaText.h"
#include "analysis/functions/KymoBuffer.h"
#include "analysis/module/ModuleStrings.h"
#include "analysis/functions/VSAverageEvent.h"
#include "graph/PlotData.h"
#include "hostbinding/calc/InterfaceCursor.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/HostUnits.h"
#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"
#include "resources/StringIds.h"

namespace Vasora {

namespace {

// The largest value a LONG holds, passed as the limit argument of Next so that the position never
// bounds the fetch.
constexpr LONG kNoLimit = 0x7FFFFFFF;
constexpr ULONG kRecordSamples = 0xC0001100;
constexpr ULONG kBlockWithData = 0x40000000;
// The trace view centres the time it is scrolled to.
constexpr ULONG kScrollCentred = 1;
// What the comment message hands back to the host with the comment.
constexpr ULONG kShowCommentValue = 0x60000000;
constexpr std::uint32_t kLabelColour = 0x808080;
constexpr std::uint32_t kUsedCycleColour = 0xA0FFA0;
constexpr std::uint32_t kUnusedCycleColour = 0xA0A0FF;
// Points of the Tau curve per sample of the fit range.
constexpr int kTauPointsPerSample = 10;

void AddLabel(std::vector<MGraph1::EventLabel>& labels, double x, double y, const MVN::String& text) {
  labels.push_back(MGraph1::EventLabel{x, y, kLabelColour, text.c_str()});
}

double PointTime(const CyclePoint& point, double dt) { return (point.index + double(point.fraction)) * dt; }

}  // namespace

// Returns false and leaves start untouched when the group has no record, so callers use start only
// after a true result.
bool Doc::GroupStart(std::uint32_t group, SamplePosition& start) const {
  CycleGroup found = detector_->GetGroup(group);
  if (found.groupRecord == CycleGroup::kNoRecord) return false;
  start = {found.startSample, found.groupRecord};
  return true;
}

// Takes the group as given, without a range check; SetCurrentCycleIfAny clamps before it calls.
// The group is stored before the views are told, because GetEventLabels and GetAverageWaveform
// work from currentGroup_. With syncTable false the table's selection stays as it is.
void Doc::SetCurrentCycle(std::uint32_t group, bool syncTable) {
  currentGroup_ = group;
  if (RegisteredView* analysis = View(kAnalysisSlot)) analysis->Refresh();
  if (syncTable)
    if (auto* table = View(kTableSlot)) table->SelectCycleInTable(group);
  SamplePosition start;
  if (GroupStart(group, start)) ShowPositionInHost(start);
}

// Moves by step groups and stops at either end: with 10 groups, group 8 and step 5 give 13, which
// becomes 9. A step of 0 or an empty detector changes nothing.
void Doc::SetCurrentCycleIfAny(std::int32_t step) {
  std::size_t groups = detector_->GroupCount();
  if (step == 0 || groups == 0) return;
  // The sum needs a signed 64-bit type: in unsigned 32-bit arithmetic, group 0 and step -1 would
  // wrap to 4294967295 and be clamped to the last group instead of the first.
  std::int64_t next = static_cast<std::int64_t>(currentGroup_) + step;
  if (next < 0) next = 0;
  if (next >= static_cast<std::int64_t>(groups)) next = static_cast<std::int64_t>(groups) - 1;
  SetCurrentCycle(static_cast<std::uint32_t>(next), true);
}

void Doc::ShowCurrentCycleMarker() {
  SamplePosition start;
  if (GroupStart(currentGroup_, start)) ShowCycleMarker(start);
}

// The argument is a cycle's index, not a group's or a sample's. The cycle's group becomes current,
// while the trace view and the marker go to the cycle itself, which need not be the first of its
// group.
bool Doc::SelectCycleAtPosition(std::size_t cycle) {
  ZEF::HostTime time = detector_->GetCycleTime(cycle);
  SetCurrentCycle(static_cast<std::uint32_t>(detector_->GroupOfCycle(cycle)), true);
  // Has to follow SetCurrentCycle, which scrolls to the start of the group; in the other order the
  // view would end up there instead of at the cycle.
  ScrollHostViewTo(time);
  ZEF::SamplePosition position = {ZEF::kNoPosition, ZEF::kNoPosition};
  if (ZEF::IHostDataObject* data = DataObject()) data->TimeToPosition(&time, &position);
  ShowCycleMarker({position.sample, position.record});
  return true;
}

void Doc::ShowPositionInHost(SamplePosition position) {
  ZEF::HostTime time = {0, 0};
  ZEF::SamplePosition at = {position.sample, position.record};
  if (ZEF::IHostDataObject* data = DataObject()) data->PositionToTime(&at, &time);
  ScrollHostViewTo(time);
}

void Doc::ScrollHostViewTo(ZEF::HostTime time) {
  ZEF::IHostDocument* host = HostDocument();
  if (!host) return;
  MVN::COMPtr<IUnknown> object;
  host->GetObjectById(MsgIdClass<&ZEF::GUID_HostObjectClass, ZEF::kHostObjectCycleDisplay>::Id(), object.Out());
  // The view is found by asking the display object for the trace view interface; when it yields
  // none, the request to scroll is dropped.
  if (auto view = MVN::COMPtr<ZEF::IHostTraceView>::Query(object.get())) view->ScrollTo(&time, kScrollCentred);
}

void Doc::ShowCycleMarker(SamplePosition position) {
  if (!Settings().showCycleMarkers) return;
  auto comments = MVN::COMPtr<ZEF::IHostComments>::Query(DataObject());
  if (!comments) return;
  ZEF::SamplePosition from = {position.sample, position.record};
  MVN::COMPtr<IUnknown> enumeration;
  // The marker is the first cycle comment from the position on: one is all it asks for.
  constexpr LONG kFirstOnly = 1;
  // A call can succeed and still hand back no enumeration, so both the result and the pointer are
  // tested before the cursor is attached.
  if (FAILED(comments->EnumerateTagged(0, Settings().channel, &from, kFirstOnly, CycleDetector::CycleCommentTag(),
                                       enumeration.Out())) ||
      !enumeration)
    return;
  InterfaceCursor cursor;
  cursor.Attach(enumeration.get());
  if (!cursor.Fill() || !cursor.HasObject()) return;
  auto* message = new ShowComment2Msg(cursor.Current(), kShowCommentValue);
  // This reference keeps the message alive while Send runs; the Release after it gives the
  // reference back.
  message->AddRef();
  Send(message, this);
  message->Release();
}

// Returns an empty pointer when the framework, the data object, the calculation class or the
// calculation is missing. The result has only its formula loaded: the caller still has to call
// Setup with sources and units, then Start, before reading from it.
MVN::COMPtr<ZEF::ICalcEnum> Doc::CreateCalculation(const MVN::String& formula) {
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework || !DataObject()) return {};
  MVN::COMPtr<ZEF::IHostCalculationClass> calculationClass;
  framework->GetService(MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>::Id(),
                        IID_IHostCalculationClass, calculationClass.OutVoid());
  if (!calculationClass) return {};
  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  calculationClass->CreateCalculation(DataObject(), calculation.Out());
  if (!calculation) return {};
  ULONG kind = 0;
  calculation->Load(formula.Interface(), &kind);
  return calculation;
}

// Evaluates the analysis formula over one record and returns its events, or an empty pointer when
// a step fails. The interval comes from the pressure source, and length is 0 when there is no
// channel data or no valid record.
MVN::COMPtr<ZEF::IEnumEventEx> Doc::CreateAnalysisEnum(std::int32_t record, std::int32_t output, double& interval,
                                                      LONG& length) {
  length = 0;
  ZEF::IHostChannelData* data = ChannelData();
  if (!data || record < 0 || record == CycleGroup::kNoRecord) return {};
  length = ReadableLength(record);
  AnalysisSettings& s = Settings();
  MVN::COMPtr<IUnknown> pressure;
  OpenRecordSource(s.channel, record, length, pressure, interval);
  MVN::COMPtr<IUnknown> ecg;
  if (s.edpFromEcg) {
    // The ECG source reports into its own variable, so that its sampling interval can't replace
    // the pressure's, which goes to Setup and back to the caller.
    double ecgInterval = interval;
    OpenRecordSource(s.ecgChannel, record, length, ecg, ecgInterval);
    // Updated before the formula is built from these same settings and before the number of
    // sources is chosen below.
    s.ecgAvailable = static_cast<bool>(ecg);
  }
  if (!pressure) return {};  // nothing to evaluate the record over
  MVN::COMPtr<ZEF::ICalcEnum> calculation = CreateCalculation(BuildAnalysisFormula(s, output, false));
  if (!calculation) return {};
  MVN::COMPtr<ZEF::IUnitName> unit;
  LookupUnitName(MVN::UnitDescription{L"V"}, unit.Out());
  // The ECG counts as a second source only when it is asked for, was opened and the pressure is
  // ventricular. Otherwise Setup is told of one source and the second array entries go unused.
  bool withEcg = s.edpFromEcg && s.ecgAvailable && s.pressureType == kVentricularPressure;
  IUnknown* sources[] = {pressure.get(), ecg.get()};
  ZEF::IUnitName* units[] = {unit.get(), unit.get()};
  // Positions are record-relative: the record's start is position 0.
  if (FAILED(calculation->Setup(record, withEcg ? 2 : 1, sources, units, interval, 0)) ||
      FAILED(calculation->Start(0)))
    return {};
  return MVN::COMPtr<ZEF::IEnumEventEx>::Query(calculation.get());
}

// Samples a * exp(-t / tau) + b from x0 on, both ends included: n = 20 at a dt of 0.001 gives 201
// points over 0.020, the first with the value a + b. A negative n leaves the curve empty, and n =
// 0 gives a single point.
void Doc::BuildTauCurve(std::int32_t n, double a, double b, double tau, double dt, double x0) {
  tauX_.clear();
  tauY_.clear();
  std::int64_t points = static_cast<std::int64_t>(kTauPointsPerSample) * n;
  if (points < 0) return;
  for (std::int64_t j = 0; j <= points; ++j) {
    // Computed from j each time rather than summed up, so rounding errors don't build up along the
    // curve.
    double t = j * dt / kTauPointsPerSample;
    tauX_.push_back(static_cast<float>(x0 + t));
    tauY_.push_back(static_cast<float>(a * std::exp(-t / tau) + b));
  }
}

// Labels and curve are cleared first, so an early return leaves none from the group shown before.
// The group's event is then fetched from the evaluated record and turned into labels according to
// its pressure type.
void Doc::GetEventLabels(std::int32_t& count, std::vector<MGraph1::EventLabel>& labels) {
  count = 0;
  labels.clear();
  tauX_.clear();
  tauY_.clear();
  RegisteredView* analysisView = View(kAnalysisSlot);
  CycleGroup group = detector_->GetGroup(currentGroup_);
  if (group.groupRecord == CycleGroup::kNoRecord) {
    if (analysisView) analysisView->SetStatusText(0, 0, MVN::String());
    return;
  }
  double dt = 0;
  LONG length = 0;
  MVN::COMPtr<ZEF::IEnumEventEx> events = CreateAnalysisEnum(group.groupRecord, 0, dt, length);
  if (!events) return;
  ULONG size = 0;
  events->GetRecordSize(&size);
  // The copy below takes sizeof(CycleRecord) bytes from a buffer of this size, so a smaller record
  // would be read past its end.
  if (size < sizeof(CycleRecord)) return;
  ULONG index = 0;
  events->GetIndex(&index);
  LONG skipped = 0;
  // Skip gets a distance, not a target: with the enumeration at index 2 and the group at 5 within
  // its record, it is asked to move 3.
  events->Skip(group.recordGroup - static_cast<LONG>(index), &skipped);
  std::vector<std::uint8_t> buffer(size);
  ULONG fetched = 0;
  LONG position = 0;
  events->Next(size, kNoLimit, buffer.data(), &fetched, &position);
  if (fetched == 0) return;
  CycleRecord record;
  std::memcpy(&record, buffer.data(), sizeof record);
  MVN::String note;
  // A group without used cycles gets no labels or curve, but its count of 0 still reaches the
  // status text.
  if (record.usedCycleCount > 0) {
    bool ventricular = !record.isArterial;
    if (ventricular) {
      AddLabel(labels, PointTime(record.edp, dt), record.edp.value, CachedModuleString<IDS_LABEL_EDP>());
      AddLabel(labels, record.maxDpdt.index * dt, record.maxDpdt.value, CachedModuleString<IDS_LABEL_MAX_DPDT>());
      AddLabel(labels, record.minDpdt.index * dt, record.minDpdt.value, CachedModuleString<IDS_LABEL_MIN_DPDT>());
      // The curve runs from the steepest fall to the end of the fit: indices 340 and 400 at a dt
      // of 0.001 give n = 60, so 601 points starting at 0.34. A failed fit puts a note in the
      // status text instead.
      if (record.fitOk)
        BuildTauCurve(record.tauFitEndIndex - record.minDpdt.index, record.tauA, record.tauB, record.tau, dt,
                      record.minDpdt.index * dt);
      else
        note = CachedModuleString<IDS_TAU_FIT_FAILED>();
      AddLabel(labels, PointTime(record.peak, dt), record.peak.value, CachedModuleString<IDS_LABEL_MAX_PRESSURE>());
      AddLabel(labels, PointTime(record.minAfterRef, dt), record.minAfterRef.value, CachedModuleString<IDS_LABEL_MIN_PRESSURE>());
    } else {
      // A missing notch costs only its own label; the systolic and diastolic labels are added
      // either way.
      if (record.notchFound)
        AddLabel(labels, PointTime(record.notch, dt), record.notch.value, CachedModuleString<IDS_LABEL_DICROTIC_NOTCH>());
      else
        note = CachedModuleString<IDS_NOTCH_NOT_FOUND>();
      AddLabel(labels, PointTime(record.peak, dt), record.peak.value, CachedModuleString<IDS_LABEL_SYSTOLIC_PRESSURE>());
      AddLabel(labels, PointTime(record.diastolic, dt), record.diastolic.value,
               CachedModuleString<IDS_LABEL_DIASTOLIC_PRESSURE>());
    }
  }
  count = static_cast<std::int32_t>(labels.size());
  if (analysisView) analysisView->SetStatusText(record.usedCycleCount, Settings().cyclesToAverage, note);
}

// Series 0 is the average; series s from 1 on is the stretch around event s, read from the
// channel. The descriptor points into waveform_, so its samples hold only until the next call
// refills that vector. Every early return leaves a count of 0 and null samples.
void Doc::GetAverageWaveform(std::int32_t series, WaveformDescriptor& descriptor) {
  descriptor.count = 0;
  descriptor.samples = nullptr;
  waveform_.clear();
  CycleGroup group = detector_->GetGroup(currentGroup_);
  ZEF::IHostChannelData* data = ChannelData();
  if (group.groupRecord == CycleGroup::kNoRecord || !data || series < 0) return;
  MVN::COMPtr<IUnknown> pressure;
  double dt = 0;
  OpenRecordSource(Settings().channel, group.groupRecord, ReadableLength(group.groupRecord), pressure, dt);
  if (!pressure) return;
  MVN::COMPtr<ZEF::ICalcEnum> calculation = CreateCalculation(BuildAverageFormula(Settings()));
  if (!calculation) return;
  MVN::COMPtr<ZEF::IUnitName> unit;
  LookupUnitName(MVN::UnitDescription{L"?"}, unit.Out());
  IUnknown* sources[] = {pressure.get()};
  ZEF::IUnitName* units[] = {unit.get()};
  if (FAILED(calculation->Setup(group.groupRecord, 1, sources, units, dt, 0)) || FAILED(calculation->Start(0))) return;
  auto objects = MVN::COMPtr<ZEF::IEnumEventObjectEx>::Query(calculation.get());
  if (!objects) return;
  ULONG index = 0;
  objects->GetIndex(&index);
  LONG skipped = 0;
  objects->Skip(group.recordGroup - static_cast<LONG>(index), &skipped);
  ZEF::EventObjectRecord event = {};
  ULONG fetched = 0;
  LONG next = 0;
  objects->Next(1, kNoLimit, &event, &fetched, &next);
  // Takes over the reference that came with the event, so each return below releases it; with
  // nothing fetched the pointer is empty.
  MVN::COMPtr<ZEF::IEventObject> object = MVN::COMPtr<ZEF::IEventObject>::Adopt(fetched ? event.object : nullptr);
  if (!object) return;
  ULONG type = 0;
  object->GetTypeId(&type);
  // The static_cast below checks nothing itself, so an object of another type has to be turned
  // away here.
  if (type != VSEnums::VSAverageEvent::TypeId()) return;
  const auto& average = static_cast<const VSEnums::VSAverageEvent&>(*object.get());
  double offset = 0;
  std::uint32_t colour = 0;
  if (series == 0) {
    waveform_ = average.samples;
    offset = average.referenceIndex;
  } else {
    std::size_t s = static_cast<std::size_t>(series);
    // Series s needs events s - 1 and s, so with 3 events the last series is 2.
    if (average.events.size() <= s) return;
    const AlignmentEvent& before = average.events[s - 1];
    const AlignmentEvent& cycle = average.events[s];
    // The stretch begins with the previous event's range: a start of 200 and an end of 1000 give
    // 800 samples. With the cycle's own sample at 600 the offset is 400, and at a dt of 0.001 the
    // x axis starts at -0.4.
    std::int32_t samples = cycle.rangeEnd - before.rangeStart;
    // A negative count would turn into a huge size in the cast below.
    if (samples <= 0) return;
    waveform_.assign(static_cast<std::size_t>(samples), 0.0f);
    KymoBuffer(DataObject(), Settings().channel).Read(waveform_, before.rangeStart, group.groupRecord);
    offset = cycle.sample - before.rangeStart;
    // A cycle beyond the end of the used list is coloured as unused.
    colour = s < average.used.size() && average.used[s] ? kUsedCycleColour : kUnusedCycleColour;
  }
  descriptor.count = static_cast<std::int32_t>(waveform_.size());
  descriptor.samples = waveform_.empty() ? nullptr : waveform_.data();
  descriptor.xStep = dt;
  // Puts x = 0 at the reference sample, so the average and the single cycles line up there.
  descriptor.xOrigin = -offset * dt;
  descriptor.colour = colour;
}

}  // namespace Vasora
