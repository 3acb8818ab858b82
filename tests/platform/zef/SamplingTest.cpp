// The host's sampling as the trace panes drive it: the timer-driven sampling source playing a
// recording into the live source of that recording, which grows and tells the panes
// registered with it in PlayRecording's order; the source's start answers; the live source's
// host document of its own data. And as the host program plays a recording into itself: the
// same source record by record into a feed of the played recording.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/LiveSource.h"
#include "platform/zef/trace/RecordingFeed.h"
#include "platform/zef/trace/SamplingSource.h"
#include "tests/support/TestOnlineSink.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;
using ZefStandIn::TimedSamplingSource;

constexpr LONG kShare = 100;

// Two records of a ramp at 1 kHz (sample i of record r is 1000 r + i) and a channel of ones.
ZefStandIn::Rec::RecordingData Ramps() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}, {"Flat", "V"}};
  for (int r = 0; r < 2; ++r) {
    std::vector<float> ramp(250);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(1000 * r + i);
    data.records.push_back({0.001, r * 10.0, {ramp, std::vector<float>(ramp.size(), 1.0f)}});
  }
  return data;
}

// What a pane registered with the live source hears, one line per call.
class RecordingSink : public TestSupport::TestOnlineSink {
 public:
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return Add(L"started"); }
  HRESULT STDMETHODCALLTYPE BlockStarted(LONG block, ULONG, double time, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                         ULONG, VARIANT_BOOL) override {
    return Add(L"block " + std::to_wstring(block) + L" at " + std::to_wstring(time));
  }
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG count) override { return Add(L"data " + std::to_wstring(count)); }
  HRESULT STDMETHODCALLTYPE BlockEnded(ULONG, ULONG) override { return Add(L"ended"); }
  HRESULT STDMETHODCALLTYPE SamplingStopped(ULONG) override { return Add(L"stopped"); }
  std::vector<std::wstring> calls;

 private:
  HRESULT Add(const std::wstring& call) {
    calls.push_back(call);
    return S_OK;
  }
};

class Sampling : public testing::Test {
 protected:
  Sampling() : recording(new HostRecording(Ramps())), source(new TimedSamplingSource(recording.get(), kShare)) {
    COMPtr<ZEF::ITraceRecordSource> made;
    EXPECT_EQ(COMPtr<ZEF::ITraceLiveRecord>::Query(static_cast<ZEF::IHostDataObject*>(recording.get()))
                  ->CreateLiveSource(0, made.Out()),
              S_OK);
    live = made;
    liveSink = COMPtr<ZEF::ITraceDataSink>::Query(live.get());
    EXPECT_TRUE(liveSink);
    EXPECT_EQ(source->AddDataSink(0, liveSink.get()), S_OK);
    EXPECT_EQ(live->RegisterObserver(0x80000000, static_cast<ZEF::IOnlineDataSink*>(pane.get())), S_OK);
  }
  ~Sampling() override {
    source->Stop(0);
    source->RemoveDataSink(0, liveSink.get());
    live->RegisterObserver(0, static_cast<ZEF::IOnlineDataSink*>(pane.get()));
  }
  HRESULT Start() {
    VARIANT_BOOL second = VARIANT_TRUE;
    BSTR text = nullptr;
    const HRESULT result = source->Start(0, &second, &text);
    refusal = text ? text : L"";
    SysFreeString(text);
    secondStep = second != VARIANT_FALSE;
    return result;
  }
  HostRecording& Live() { return static_cast<ZefStandIn::LiveSource*>(live.get())->Recording(); }

  COMPtr<HostRecording> recording;
  COMPtr<TimedSamplingSource> source;
  COMPtr<ZEF::ITraceRecordSource> live;
  COMPtr<ZEF::ITraceDataSink> liveSink;
  COMPtr<RecordingSink> pane{new RecordingSink};
  std::wstring refusal;
  bool secondStep = false;
};

TEST_F(Sampling, EachStartPlaysOneBlockIntoTheLiveSourceWhichTellsItsPanesInTheHostsOrder) {
  EXPECT_EQ(Live().RecordCount(), 0);
  EXPECT_EQ(Live().ChannelCount(), 2);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_TRUE(source->Sampling());
  for (int tick = 0; tick < 3; ++tick) source->Tick();  // 300 samples: across the record boundary
  EXPECT_EQ(source->Stop(0), S_OK);
  EXPECT_EQ(pane->calls, (std::vector<std::wstring>{L"started", L"block 0 at 0.000000", L"data 100", L"data 100",
                                                    L"data 100", L"ended", L"stopped"}));
  ASSERT_EQ(Live().RecordCount(), 1);
  const std::vector<float>& played = *Live().Samples(0, 0);
  ASSERT_EQ(played.size(), 300u);
  EXPECT_EQ(played[0], 0.0f);
  EXPECT_EQ(played[249], 249.0f);
  EXPECT_EQ(played[250], 1000.0f);  // the second record follows the first
  EXPECT_EQ(played[299], 1049.0f);
  EXPECT_EQ((*Live().Samples(0, 1))[299], 1.0f);
  EXPECT_FALSE(Live().IsOpen(0));

  // A second start is a block of its own, starting where the first ended, with the samples
  // that come next.
  pane->calls.clear();
  ASSERT_EQ(Start(), S_OK);
  for (int tick = 0; tick < 3; ++tick) source->Tick();  // to the played recording's end, then from its start
  source->Stop(0);
  EXPECT_EQ(pane->calls, (std::vector<std::wstring>{L"started", L"block 1 at 0.300000", L"data 100", L"data 100",
                                                    L"data 100", L"ended", L"stopped"}));
  ASSERT_EQ(Live().RecordCount(), 2);
  EXPECT_EQ((*Live().Samples(1, 0))[0], 1050.0f);
  EXPECT_EQ((*Live().Samples(1, 0))[199], 1249.0f);
  EXPECT_EQ((*Live().Samples(1, 0))[200], 0.0f);
  EXPECT_EQ(source->Calls(), (std::vector<std::wstring>{L"start", L"stop", L"start", L"stop"}));
}

TEST_F(Sampling, AStartAnswersAsTheTestChose) {
  struct Case {
    const char* name;
    TimedSamplingSource::StartAnswer answer;
    HRESULT result;
    bool secondStep, sampling;
    const wchar_t* text;
  };
  using Answer = TimedSamplingSource::StartAnswer;
  for (const Case& c : {Case{"start", Answer::Start, S_OK, false, true, L""},
                        Case{"refused with a text", Answer::RefuseWithText, E_FAIL, false, false, L"No Acquion"},
                        Case{"refused silently", Answer::RefuseSilently, TimedSamplingSource::kSilentRefusal, false,
                             false, L""},
                        Case{"a second step", Answer::SecondStep, S_OK, true, false, L""}}) {
    SCOPED_TRACE(c.name);
    source->SetStartAnswer(c.answer, L"No Acquion");
    EXPECT_EQ(Start(), c.result);
    EXPECT_EQ(secondStep, c.secondStep);
    EXPECT_EQ(source->Sampling(), c.sampling);
    EXPECT_EQ(refusal, c.text);
    VARIANT_BOOL sampling = VARIANT_TRUE;
    EXPECT_EQ(source->IsSampling(0, &sampling), S_OK);
    EXPECT_EQ(sampling != VARIANT_FALSE, c.sampling);
    source->Stop(0);
  }
  // The second step starts.
  source->SetStartAnswer(Answer::SecondStep);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(source->ContinueStart(0, 0.0, nullptr), S_OK);
  EXPECT_TRUE(source->Sampling());
  source->Stop(0);
  EXPECT_EQ(source->ContinueStart(0, 0.0, nullptr), E_UNEXPECTED);  // no start asked for it
  EXPECT_EQ(source->GetReady(0, 0x80000000, 1), S_OK);
  EXPECT_EQ(source->Calls().back(), L"ready 0 0x80000000 1");
}

TEST_F(Sampling, TheWindowTimerPlaysTheSamplesOnTheUserInterfaceThread) {
  ASSERT_EQ(Start(), S_OK);
  const DWORD until = GetTickCount() + 5000;
  MSG message;
  while (Live().RecordCount() == 0 || Live().Samples(0, 0)->size() < 2 * kShare) {
    ASSERT_LT(static_cast<LONG>(GetTickCount() - until), 0) << "no samples came within 5 s";
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&message);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  source->Stop(0);
  EXPECT_EQ(Live().Samples(0, 0)->size() % kShare, 0u);  // whole shares
}

TEST_F(Sampling, TheLiveSourceAnswersAHostDocumentOfItsDataKnowingTheRecordingsCalculationChannels) {
  auto channels = COMPtr<ZEF::IHostCalculationChannels>::Query(static_cast<ZEF::IHostDataObject*>(recording.get()));
  ULONG index = 0, selector = 0;
  ASSERT_EQ(channels->CreateCalculationChannel(0, VARIANT_FALSE, 0, nullptr, &index, &selector), S_OK);
  COMPtr<ZEF::ITraceRecordSource> made;
  COMPtr<ZEF::ITraceLiveRecord>::Query(static_cast<ZEF::IHostDataObject*>(recording.get()))
      ->CreateLiveSource(0, made.Out());
  auto document = COMPtr<ZEF::IHostDocument>::Query(made.get());
  ASSERT_TRUE(document);
  COMPtr<IUnknown> data;
  ASSERT_EQ(document->GetDataObject(data.Out()), S_OK);
  HostRecording& liveData = static_cast<ZefStandIn::LiveSource*>(made.get())->Recording();
  EXPECT_EQ(COMPtr<ZEF::IHostDataObject>::Query(data.get()).get(), static_cast<ZEF::IHostDataObject*>(&liveData));
  EXPECT_TRUE(liveData.HasChannel(static_cast<LONG>(index)));
  EXPECT_EQ(liveData.ChannelCount(), 2);  // not listed among its channels
  EXPECT_TRUE(COMPtr<ZEF::IMessageHandler>::Query(document.get()));
}

TEST(SamplingRecordByRecord, EachPlayedRecordIsABlockAppendedToTheRecordingWhichGrowsAsItPlays) {
  ZefStandIn::Rec::RecordingData data = Ramps();
  data.records[1].samples[1].clear();  // a null signal in the second record
  COMPtr<HostRecording> recording(new HostRecording(data));
  COMPtr<RecordingSink> sink(new RecordingSink);
  COMPtr<ZefStandIn::RecordingFeed> feed(new ZefStandIn::RecordingFeed(
      recording.get(), [&] { return std::vector<ZEF::IOnlineDataSink*>{static_cast<ZEF::IOnlineDataSink*>(sink.get())}; }));
  COMPtr<TimedSamplingSource> source(
      new TimedSamplingSource(recording.get(), kShare, TimedSamplingSource::Playing::RecordByRecord));
  ASSERT_EQ(source->AddDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get())), S_OK);
  auto start = [&] {
    VARIANT_BOOL second = VARIANT_FALSE;
    return source->Start(0, &second, nullptr);
  };

  // Twice the share a tick (200), played after the recording's own two records: the first
  // record's 250 samples end in the second tick, which goes on with the second record; the
  // third tick plays its last 100 and the source stops by itself.
  source->SetSpeed(2);
  ASSERT_EQ(start(), S_OK);
  source->Tick();
  EXPECT_EQ(recording->RecordCount(), 3);
  EXPECT_TRUE(recording->IsOpen(2));
  EXPECT_EQ(recording->Samples(2, 0)->size(), 200u);
  source->Tick();  // 50 to the first record's end, then 150 of the second
  source->Tick();  // its last 100: the end
  EXPECT_FALSE(source->Sampling());
  EXPECT_EQ(sink->calls, (std::vector<std::wstring>{L"started", L"block 2 at 10.250000", L"data 200", L"data 50",
                                                    L"ended", L"block 3 at 10.500000", L"data 150", L"data 100",
                                                    L"ended", L"stopped"}));
  ASSERT_EQ(recording->RecordCount(), 4);
  EXPECT_EQ(*recording->Samples(2, 0), data.records[0].samples[0]);
  EXPECT_EQ(*recording->Samples(3, 0), data.records[1].samples[0]);
  EXPECT_TRUE(std::isnan((*recording->Samples(3, 1))[0])) << "the null signal is a gap";
  EXPECT_FALSE(recording->IsOpen(3));

  // A stop keeps the place: the next start goes on there with a block of its own; after the
  // last record the next start plays the first again, never the records it appended.
  sink->calls.clear();
  source->SetSpeed(1);
  ASSERT_EQ(start(), S_OK);
  source->Tick();
  source->Stop(0);
  ASSERT_EQ(start(), S_OK);
  source->Tick();
  source->Stop(0);
  EXPECT_EQ(sink->calls, (std::vector<std::wstring>{L"started", L"block 4 at 10.750000", L"data 100", L"ended",
                                                    L"stopped", L"started", L"block 5 at 10.850000", L"data 100",
                                                    L"ended", L"stopped"}));
  EXPECT_EQ((*recording->Samples(5, 0))[0], 100.0f);
  EXPECT_EQ(recording->RecordCount(), 6);
  EXPECT_EQ(source->RemoveDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get())), S_OK);
}

TEST(SamplingRecordByRecord, TheRecordingsHostDocumentSaysItSamplesWhileTheRecordingGrows) {
  COMPtr<HostRecording> recording(new HostRecording(Ramps()));
  COMPtr<ZefStandIn::HostView> view(new ZefStandIn::HostView);
  COMPtr<ZefStandIn::HostDocument> document(new ZefStandIn::HostDocument(recording.get(), view.get()));
  COMPtr<ZefStandIn::RecordingFeed> feed(
      new ZefStandIn::RecordingFeed(recording.get(), [] { return std::vector<ZEF::IOnlineDataSink*>{}; }));
  COMPtr<TimedSamplingSource> source(
      new TimedSamplingSource(recording.get(), kShare, TimedSamplingSource::Playing::RecordByRecord));
  ASSERT_EQ(source->AddDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get())), S_OK);
  auto setup = COMPtr<ZEF::IHostRecordingSetup>::Query(static_cast<ZEF::IHostTraceDocument*>(document.get()));
  ASSERT_TRUE(setup);
  auto sampling = [&] {
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(setup->IsSampling(&answer), S_OK);
    return answer != VARIANT_FALSE;
  };

  EXPECT_FALSE(sampling());
  VARIANT_BOOL second = VARIANT_FALSE;
  ASSERT_EQ(source->Start(0, &second, nullptr), S_OK);
  source->Tick();
  EXPECT_TRUE(sampling()) << "a record is being played into the recording";
  source->Stop(0);
  EXPECT_FALSE(sampling());
  EXPECT_EQ(source->RemoveDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get())), S_OK);
}

}  // namespace
