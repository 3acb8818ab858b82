// The cycle detector over the alignment events of synthetic ventricular pressure whose beats
// are known: cycles, unused first and last cycles, colours and the groups to average.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/document/Doc.h"
#include "foundation/ComObject.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {

constexpr double kRate = 1000.0;  // Hz

// A started calculation that hands out the given alignment events, one per Next, as the
// host's engine does for the alignment formula.
class ScriptedAlignment : public MVN::SimpleUnknownImp1<ZEF::IEnumEventEx> {
 public:
  // Takes the list over by value and moves it in, so a test can go on using its own events after
  // the run, for instance to compare counts.
  explicit ScriptedAlignment(std::vector<Vasora::AlignmentEvent> events) : events_(std::move(events)) {}
  // Hands over at most one event a call. An event at or past limit is held back for a later call,
  // and position then comes back as limit; after an event it is the sample behind it, so an event
  // at 800 gives 801.
  HRESULT STDMETHODCALLTYPE Next(ULONG bytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    *count = 0;
    // The index is tested first because events_[next_] must not be read once the list is used up.
    // The last condition keeps an event from being written into a buffer too small for it.
    if (next_ < events_.size() && events_[next_].sample < limit && bytes >= sizeof(Vasora::AlignmentEvent)) {
      *static_cast<Vasora::AlignmentEvent*>(buffer) = events_[next_++];
      *count = 1;
      *position = events_[next_ - 1].sample + 1;
    } else {
      *position = limit;
    }
    // Judged after next_ has moved on, so the last event arrives with count 1 and S_FALSE
    // together. S_OK with count 0 means that events remain beyond limit.
    return next_ < events_.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Seek(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx**) override { return E_NOTIMPL; }
  // The same size that Next demands of its buffer, so a caller that allocates by this answer gets
  // its events.
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override {
    *bytes = sizeof(Vasora::AlignmentEvent);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase*) override { return E_NOTIMPL; }

 private:
  std::vector<Vasora::AlignmentEvent> events_;
  std::size_t next_ = 0;
};

// A calculation with just enough behaviour for the detector: it can be loaded, set up, started and
// stopped, and it leads to its events through QueryInterface. What the tests don't need answers
// E_NOTIMPL.
class ScriptedCalculation : public MVN::SimpleUnknownImp1<ZEF::ICalcEnum> {
 public:
  // The tests take no reference of their own on the events object. This one, given back in the
  // destructor, keeps it alive as long as the calculation.
  explicit ScriptedCalculation(ScriptedAlignment* events) : events_(events) { events_->AddRef(); }
  ~ScriptedCalculation() override { events_->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // The event interface is answered by the separate events object; other interfaces go to the
    // base class.
    if (IsEqualIID(iid, IID_IEnumEventEx)) return events_->QueryInterface(iid, out);
    return SimpleUnknownImp1::QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE GetClassId(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString*, ULONG*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG, IUnknown**, ZEF::IUnitName**, double, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Start(LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override {
    // Counted so that a test can tell that a finished run stops its calculation, and how often.
    ++stops;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double*, ZEF::IUnitName**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override {
    *kind = ZEF::kOutputEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase*) override { return E_NOTIMPL; }
  int stops = 0;

 private:
  ScriptedAlignment* events_;
};

// One alignment event per beat of the waveform, at its peak, for a record of duration seconds.
std::vector<Vasora::AlignmentEvent> BeatsOf(const Synthetic::VentricularShape& shape, double duration) {
  // Seconds per beat: at 70 beats a minute 60 / 70 = 0.857 s.
  double period = 60.0 / shape.heartRate;
  std::vector<Vasora::AlignmentEvent> events;
  // The first peak lies one rise time into the record, as the waveform begins with a beat's onset.
  // A peak exactly at duration is left out, since the record's samples end before it.
  for (double t = shape.riseTime; t < duration; t += period) {
    Vasora::AlignmentEvent e{};
    // Each peak is rounded to a sample by itself, so the distance of two peaks may differ from the
    // period by up to one sample. Tests of durations need a tolerance for that.
    e.sample = static_cast<std::int32_t>(std::lround(t * kRate));
    e.height = shape.systolic - shape.diastolicMin;
    e.rangeStart = e.sample;
    // Computed from the same sum as the next round's t, so one event's range ends exactly where
    // the next one's starts. The last range may reach beyond the record.
    e.rangeEnd = static_cast<std::int32_t>(std::lround((t + period) * kRate));
    e.peakValue = static_cast<float>(shape.systolic);
    events.push_back(e);
  }
  return events;
}

// Owns a document made with null in place of its host interfaces, and feeds its detector by hand.
// The host fixture is brought up first, before the document is constructed.
struct DocumentWithoutHost {
  DocumentWithoutHost() {
    HostFixture::Host();
    doc = new Vasora::Doc(nullptr, nullptr, 0);
    doc->AddRef();
  }
  ~DocumentWithoutHost() { doc->Release(); }
  // Runs the detector over one record of events; the events' calculation.
  void RunRecord(std::int32_t record, const std::vector<Vasora::AlignmentEvent>& events, std::int32_t end) {
    auto* alignment = new ScriptedAlignment(events);
    auto* calculation = new ScriptedCalculation(alignment);
    // A reference of the fixture's own: stops is read after Finish, when the detector may already
    // have let the calculation go.
    calculation->AddRef();
    Vasora::CycleDetector& detector = doc->Detector();
    // The order matters: the record and its sample interval first, then the calculation, then the
    // events up to end, and last Finish, which adds the record's closing cycle. Calling RunRecord
    // again appends a further record to the same results.
    detector.BeginRecord(record, 1.0 / kRate);
    detector.Begin(calculation);
    detector.ProcessBlock(end);
    detector.Finish();
    stops += calculation->stops;
    calculation->Release();
  }
  Vasora::Doc* doc;
  // Summed over all the records run through this fixture.
  int stops = 0;
};

// Each pair of neighbouring events makes a cycle and Finish adds one for the last event, so the
// cycles number as many as the events. The loop leaves out both ends, which are coloured unused.
TEST(CycleDetector, AllKnownBeatsBecomeCyclesWithTheFirstAndLastUnused) {
  DocumentWithoutHost fixture;
  Synthetic::VentricularShape shape;  // 70 bpm
  auto events = BeatsOf(shape, 10.0);
  fixture.doc->Settings().classifier.classifyAllGood = true;
  fixture.RunRecord(0, events, 10000);
  const Vasora::CycleDetector& detector = fixture.doc->Detector();
  ASSERT_EQ(detector.CycleCount(), events.size());
  EXPECT_EQ(detector.Colours().front(), Vasora::kCycleUnused);
  EXPECT_EQ(detector.Colours().back(), Vasora::kCycleUnused);
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(detector.Colours()[i], Vasora::kCycleInsideBox) << i;
    // One and a half samples of tolerance, because both peaks were rounded to whole samples.
    EXPECT_NEAR(detector.Durations()[i], 60.0 / shape.heartRate, 1.5 / kRate) << i;
    EXPECT_FLOAT_EQ(detector.Heights()[i], static_cast<float>(shape.systolic - shape.diastolicMin));
  }
  EXPECT_EQ(fixture.stops, 1);
  Vasora::ClassifierPointDescriptor points;
  fixture.doc->GetClassifierPoints(points);
  ASSERT_EQ(points.count, static_cast<std::int32_t>(events.size()));
  // Compared exactly: the descriptor must carry the detector's own values, without recalculation.
  EXPECT_EQ(points.durations[1], detector.Durations()[1]);
  EXPECT_EQ(points.heights[1], detector.Heights()[1]);
  EXPECT_EQ(points.colours[0], Vasora::kCycleUnused);
  fixture.doc->ClearResults();
  fixture.doc->GetClassifierPoints(points);
  EXPECT_EQ(points.count, 0);
  // With nothing to show the arrays are null, so a reader of the descriptor has to go by count.
  EXPECT_EQ(points.durations, nullptr);
}

TEST(CycleDetector, GroupsCarryTheirIndexWithinTheRecordForEveryCountToAverage) {
  struct Case {
    std::int32_t cyclesToAverage;
    std::int32_t usedAs;  // the count the detector works with
  };
  // Zero and negative counts are worked with as 1. Without that, the division into groups would
  // have no meaning.
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{0, 1}, Case{-4, 1}}) {
    DocumentWithoutHost fixture;
    fixture.doc->Settings().cyclesToAverage = c.cyclesToAverage;
    fixture.doc->Settings().classifier.classifyAllGood = true;
    Synthetic::VentricularShape shape;
    auto events = BeatsOf(shape, 8.0);  // 10 beats at 70 bpm
    ASSERT_EQ(events.size(), 10u);
    fixture.RunRecord(0, events, 8000);
    fixture.RunRecord(1, events, 8000);
    const Vasora::CycleDetector& detector = fixture.doc->Detector();
    // Per record: 9 cycles from pairs, the first unused, so 8 usable ones.
    std::size_t perRecord = 8 / c.usedAs;
    // Cycles left over at a record's end form no group: with 3 to average, 8 / 3 gives 2 groups a
    // record, the last 2 usable cycles stay out, and two records make 4 groups.
    ASSERT_EQ(detector.GroupCount(), 2 * perRecord) << c.cyclesToAverage;
    for (std::size_t g = 0; g < detector.GroupCount(); ++g) {
      Vasora::CycleGroup group = detector.GetGroup(g);
      std::size_t inRecord = g % perRecord;
      EXPECT_EQ(group.groupRecord, static_cast<std::int32_t>(g / perRecord));
      EXPECT_EQ(group.recordGroup, static_cast<std::int32_t>(inRecord)) << "N " << c.cyclesToAverage;
      // lastCycle counts the usable cycles of its own record from 0, whereas firstCycle counts all
      // cycles of the document. For the second group of two in record 1, lastCycle is 2 * 2 - 1 =
      // 3 and firstCycle is 10 + 1 + 2 = 13.
      EXPECT_EQ(group.lastCycle, static_cast<std::int32_t>((inRecord + 1) * c.usedAs - 1));
      // Cycle 0 of each record is unused; record 1 starts after record 0's 10 cycles.
      EXPECT_EQ(group.firstCycle, static_cast<std::int32_t>((g / perRecord) * 10 + 1 + inRecord * c.usedAs));
      EXPECT_EQ(detector.GroupOfCycle(group.firstCycle), g);
    }
    EXPECT_EQ(detector.GroupsPerRecord(), (std::vector<std::uint32_t>{std::uint32_t(perRecord), std::uint32_t(perRecord)}));
    // One past the last index is answered with a group marked kNoRecord instead of a failure.
    EXPECT_EQ(detector.GetGroup(detector.GroupCount()).groupRecord, Vasora::CycleGroup::kNoRecord);
  }
}

TEST(CycleDetector, TheClassifierBoxColoursCyclesAndAValueAtALimitIsOutside) {
  DocumentWithoutHost fixture;
  Synthetic::VentricularShape shape;
  double height = shape.systolic - shape.diastolicMin;
  Vasora::ClassifierSettings& box = fixture.doc->Settings().classifier;
  box.classifyAllGood = false;
  // The beats' 0.857 s lie well within these limits, so the height alone decides the colour.
  box.boxMinDuration = 0.1;
  box.boxMaxDuration = 2.0;
  box.boxMinHeight = 0.0;
  box.boxMaxHeight = height;  // equal to the cycles' height: outside
  fixture.RunRecord(0, BeatsOf(shape, 5.0), 5000);
  const Vasora::CycleDetector& detector = fixture.doc->Detector();
  // With more than two cycles, cycle 1 is neither the first nor the last and so gets its colour
  // from the box.
  ASSERT_GT(detector.CycleCount(), 2u);
  EXPECT_EQ(detector.Colours()[1], Vasora::kCycleOutsideBox);
  // Without clearing, the second run would append its cycles and index 1 would still show the
  // first run's colour.
  fixture.doc->ClearResults();
  box.boxMaxHeight = height + 1;
  fixture.RunRecord(0, BeatsOf(shape, 5.0), 5000);
  EXPECT_EQ(detector.Colours()[1], Vasora::kCycleInsideBox);
}

TEST(CycleDetector, EventsArePulledOnlyUpToThePositionGiven) {
  DocumentWithoutHost fixture;
  Synthetic::VentricularShape shape;
  auto events = BeatsOf(shape, 10.0);
  auto* alignment = new ScriptedAlignment(events);
  auto* calculation = new ScriptedCalculation(alignment);
  calculation->AddRef();
  Vasora::CycleDetector& detector = fixture.doc->Detector();
  detector.BeginRecord(0, 1.0 / kRate);
  detector.Begin(calculation);
  // The position is exclusive: event 3 lies exactly on it and waits for the next call. True says
  // that more events are to come.
  EXPECT_TRUE(detector.ProcessBlock(events[3].sample));  // events 0 to 2: two cycles
  EXPECT_EQ(detector.CycleCount(), 2u);
  EXPECT_FALSE(detector.ProcessBlock(10000));
  // One fewer than the events, because the last event's cycle is added by Finish, which has not
  // run yet.
  EXPECT_EQ(detector.CycleCount(), events.size() - 1);
  detector.Finish();
  calculation->Release();
}

TEST(CycleDetector, WithoutACalculationNothingHappens) {
  DocumentWithoutHost fixture;
  EXPECT_FALSE(fixture.doc->Detector().ProcessBlock(1000));
  // Starting with a null calculation is accepted but leaves the detector unstarted and without
  // cycles.
  fixture.doc->Detector().Start(0, nullptr, 0.001);
  EXPECT_FALSE(fixture.doc->Detector().IsStarted());
  EXPECT_EQ(fixture.doc->Detector().CycleCount(), 0u);
}

}  // namespace

namespace {

// An event whose range is 800 samples, which is 0.8 s at the rate used here.
Vasora::AlignmentEvent EventAt(std::int32_t sample, double height) {
  Vasora::AlignmentEvent e{};
  e.sample = sample;
  e.height = height;
  e.rangeStart = sample;
  e.rangeEnd = sample + 800;
  e.peakValue = static_cast<float>(height);
  return e;
}

// The two events give one measured cycle of 0.8 s and height 100, and one unused. Twelve percent
// is split over both sides: 0.096 / 2 = 0.048 gives 0.752 to 0.848, and 12 / 2 = 6 gives 94 to
// 106.
TEST(ClassifierBox, OneCycleGivesABoxOfTwelvePercentOfItsValuesAroundIt) {
  DocumentWithoutHost fixture;
  Vasora::AnalysisSettings& s = fixture.doc->Settings();
  s.classifier.classifyAllGood = true;
  fixture.RunRecord(0, {EventAt(0, 100.0), EventAt(800, 100.0)}, 2000);
  fixture.doc->FitClassifierLimits();
  EXPECT_NEAR(s.classifier.boxMinDuration, 0.752, 1e-6);
  EXPECT_NEAR(s.classifier.boxMaxDuration, 0.848, 1e-6);
  EXPECT_NEAR(s.classifier.boxMinHeight, 94.0, 1e-6);
  EXPECT_NEAR(s.classifier.boxMaxHeight, 106.0, 1e-6);
  EXPECT_EQ(fixture.doc->Persistence().IsDirty(), S_OK);
}

TEST(ClassifierBox, ADraggedSideChangesOnlyItsLimitAndTheSameValueChangesNothing) {
  struct Case {
    int side;
    double duration, height;
    double expected[4];  // min and max duration, min and max height
    bool changed;
  };
  // Sides 1 and 2 take the duration as lower and upper limit, 3 and 4 take the height; the other
  // coordinate is ignored. 0 and 5 name no side. The fifth case drags side 1 to the 0.1 it already
  // has.
  const Case cases[] = {
      {1, 0.3, 50, {0.3, 2.0, 10, 200}, true},  {2, 1.5, 50, {0.1, 1.5, 10, 200}, true},
      {3, 0.3, 50, {0.1, 2.0, 50, 200}, true},  {4, 0.3, 150, {0.1, 2.0, 10, 150}, true},
      {1, 0.1, 50, {0.1, 2.0, 10, 200}, false}, {0, 0.3, 50, {0.1, 2.0, 10, 200}, false},
      {5, 0.3, 50, {0.1, 2.0, 10, 200}, false},
  };
  for (const Case& c : cases) {
    DocumentWithoutHost fixture;
    Vasora::ClassifierSettings& box = fixture.doc->Settings().classifier;
    box = {true, 0.1, 2.0, 10, 200, 0, 1, 0, 1};
    // True is returned also when nothing changed, so the result does not tell whether the box
    // moved.
    EXPECT_TRUE(fixture.doc->SetClassifierLimit(c.side, c.duration, c.height));
    EXPECT_DOUBLE_EQ(box.boxMinDuration, c.expected[0]) << c.side;
    EXPECT_DOUBLE_EQ(box.boxMaxDuration, c.expected[1]) << c.side;
    EXPECT_DOUBLE_EQ(box.boxMinHeight, c.expected[2]) << c.side;
    EXPECT_DOUBLE_EQ(box.boxMaxHeight, c.expected[3]) << c.side;
    // A change ends classify-all-as-good and marks the document changed.
    EXPECT_EQ(box.classifyAllGood, !c.changed) << c.side;
    EXPECT_EQ(fixture.doc->Persistence().IsDirty(), c.changed ? S_OK : S_FALSE) << c.side;
  }
}

}  // namespace
