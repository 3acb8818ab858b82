// The settings preview's host services on the stand-in, called through the SDK as the module
// calls them: the data object's calculation channels (made, read, given back), the preview
// message that sets their calculations through the host document, generated comments shown on
// the output channel their generator reports, the host document's display mode and its
// recording setup; the calculation channels and the live source also through the data object
// of the host file document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Bitset.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/trace/LiveSource.h"
#include "platform/zef/trace/SamplingSource.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;

constexpr LONG kPressure = 0;
constexpr ULONG kTag = 0x00440000;

// One record of 500 samples: a ramp on channel 0, twice the ramp on channel 1.
ZefStandIn::Rec::RecordingData Ramps() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}, {"Double", "mmHg"}};
  std::vector<float> ramp(500), twice(500);
  for (size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = static_cast<float>(i);
    twice[i] = static_cast<float>(2 * i);
  }
  data.records.push_back({0.001, 0.0, {ramp, twice}});
  data.comments.push_back({-1, 0, 100, "Drug given"});
  return data;
}

// A comment generator of the module's kind: the comments of its generating channel belong on
// its output channel; it wants comments until told otherwise and records what it was told.
class Generator : public MVN::SimpleUnknownImp2<ZEF::IKymoDataChildData, ZEF::IDynamicCommentGenerator> {
 public:
  Generator(LONG generating, LONG output) : generating(generating), output(output) {}
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return *id = 0x7777, S_OK; }
  HRESULT STDMETHODCALLTYPE CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown*, ZEF::IKymoDataChildData**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG, ULONG, LONG channel, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                  LONG, LONG) override {
    changedChannels.push_back(channel);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputChannels(ULONG, LONG channel, ZEF::IMVNBitset* channels) override {
    if (channel != generating || output < 0) return S_OK;
    static_cast<MVN::BitsetRep*>(channels)->Words()[0] |= 1u << output;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NeedsGeneration(ULONG, LONG channel, LONG outputChannel, ULONG, LONG record, LONG first,
                                            LONG end) override {
    asked.push_back({channel, outputChannel, record, first, end});
    return wants ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Notify(ULONG flags, LONG channel, ULONG, ULONG) override {
    if (flags & 0x80000000) givenUp.push_back(channel);
    return S_OK;
  }
  struct Asked {
    LONG channel, output, record, first, end;
  };
  LONG generating, output;
  bool wants = true;
  std::vector<Asked> asked;
  std::vector<LONG> givenUp, changedChannels;
};

class PreviewServices : public testing::Test {
 protected:
  PreviewServices()
      : framework(new ZefStandIn::Framework), recording(new HostRecording(Ramps())),
        chain(log, recording.get(), framework.get()) {
    channels = COMPtr<ZEF::IHostCalculationChannels>::Query(DataObject());
    EXPECT_TRUE(channels);
  }
  IUnknown* DataObject() const { return static_cast<ZEF::IHostDataObject*>(recording.get()); }
  // The host document as the module's document has it.
  IUnknown* HostDocument() const { return chain.HostDocumentInterface(); }

  ZEF::TraceChannel NewChannel(std::wstring* name = nullptr) {
    BSTR text = nullptr;
    ZEF::TraceChannel id = {0, 0};
    EXPECT_EQ(channels->CreateCalculationChannel(0, VARIANT_FALSE, 0, &text, &id.index, &id.selector), S_OK);
    if (name) *name = text ? text : L"";
    SysFreeString(text);
    return id;
  }
  // What SetChannelFormula does: a calculation of the preview service loaded with the formula,
  // sent in the preview message through the host document. The handler's answer.
  LONG Define(const ZEF::TraceChannel& channel, const std::wstring& formula, const std::wstring& unit) {
    COMPtr<ZEF::IPreviewCalculationService> service;
    EXPECT_EQ(framework->GetService(framework->FrameworkId(ZEF::GUID_HostPreviewServices,
                                                           ZEF::kHostPreviewCalculationService),
                                    IID_IPreviewCalculationService, service.OutVoid()),
              S_OK);
    COMPtr<ZEF::ICalcEnum> calculation;
    EXPECT_EQ(service->CreateCalculation(HostDocument(), calculation.Out()), S_OK);
    COMPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(formula));
    EXPECT_EQ(calculation->Load(text.get(), nullptr), S_OK);
    MVN::String unitText(unit.c_str());
    const ZEF::PreviewMessageData data = {calculation.get(), unitText.Interface(), channel.index, channel.selector};
    ULONG words[1 + sizeof data / sizeof(ULONG)] = {sizeof data};
    std::memcpy(words + 1, &data, sizeof data);
    COMPtr<ZEF::IMessage> message;
    EXPECT_EQ(framework->CreateMessage(framework->FrameworkId(ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewMessage),
                                       0, 0, 0, 0, words, message.Out()),
              S_OK);
    auto handler = COMPtr<ZEF::IMessageHandler>::Query(HostDocument());
    EXPECT_TRUE(handler);
    return handler ? handler->HandleMessage(message.get()) : 0;
  }
  std::vector<float> Values(LONG channel) {
    const std::vector<float>* values = recording->Samples(0, channel);
    return values ? *values : std::vector<float>();
  }
  void Comment(LONG channel, LONG sample) {
    MVN::String text(L"cycle");
    ASSERT_EQ(recording->AddComment(0, channel, sample, 0, kTag, 0, 0x00FF00, text.Interface()), S_OK);
  }

  ZefStandIn::CallLog log;
  COMPtr<ZefStandIn::Framework> framework;
  COMPtr<HostRecording> recording;
  ZefStandIn::HostFileChain chain;
  COMPtr<ZEF::IHostCalculationChannels> channels;
};

TEST_F(PreviewServices, CalculationChannelsFollowTheRecordingsChannelsWithoutBeingListed) {
  std::wstring name;
  const ZEF::TraceChannel first = NewChannel(&name), second = NewChannel();
  EXPECT_EQ(first.index, 2u);
  EXPECT_EQ(second.index, 3u);
  EXPECT_EQ(first.selector, ZEF::kRecordingChannelSelector);
  EXPECT_EQ(name, L"Calculation 3");
  LONG count = 0;
  EXPECT_EQ(recording->GetChannelCount(0, &count), S_OK);
  EXPECT_EQ(count, 2);
  MVN::IMVNString* title = nullptr;
  EXPECT_EQ(recording->GetChannelTitle(0, 2, 0, &title), S_FALSE);
  // Without a calculation the channel reads as NaN over the record.
  const std::vector<float> values = Values(2);
  ASSERT_EQ(values.size(), 500u);
  EXPECT_TRUE(std::isnan(values[0]));
  EXPECT_EQ(channels->ReleaseCalculationChannel(7, ZEF::kRecordingChannelSelector), E_INVALIDARG);
  EXPECT_EQ(channels->ReleaseCalculationChannel(first.index, 0xC0000000), E_INVALIDARG);
}

TEST_F(PreviewServices, ThePreviewMessageSetsAndReplacesAChannelsCalculation) {
  const ZEF::TraceChannel channel = NewChannel();
  EXPECT_EQ(Define(channel, L"Ch1", L"mmHg"), 1);
  EXPECT_EQ(Values(2)[10], 10.0f);
  EXPECT_EQ(Values(2)[499], 499.0f);
  BSTR unit = nullptr;
  EXPECT_EQ(recording->GetUnitText(0, 0, 2, &unit), S_OK);
  EXPECT_EQ(std::wstring(unit), L"mmHg");
  SysFreeString(unit);
  const int evaluations = recording->Calculations().Evaluations();
  Values(2);
  EXPECT_EQ(recording->Calculations().Evaluations(), evaluations);  // kept until something changes
  // A second definition replaces the first and drops its values.
  EXPECT_EQ(Define(channel, L"Ch2", L"kPa"), 1);
  EXPECT_EQ(Values(2)[10], 20.0f);
  // Through a reader of the data object, as the engine and the panes read channels.
  COMPtr<IUnknown> source;
  const ZEF::SamplePosition from = {0, 0}, to = {500, 0};
  ASSERT_EQ(recording->CreateSource(0, 2, &from, &to, 0, source.Out()), S_OK);
  auto reader = COMPtr<ZEF::IEnumFloatEx>::Query(source.get());
  float read[3] = {};
  ULONG got = 0;
  EXPECT_EQ(reader->Next(3, read, &got), S_OK);
  EXPECT_EQ(read[2], 4.0f);
  // A channel that is no calculation channel is not the preview's.
  EXPECT_EQ(Define({kPressure, ZEF::kRecordingChannelSelector}, L"Ch2", L"mmHg"), 0);
  EXPECT_EQ(Values(kPressure)[10], 10.0f);
}

TEST_F(PreviewServices, GeneratedCommentsShowOnTheOutputChannelAndAreMadeWhereTheGeneratorWantsThem) {
  const ZEF::TraceChannel generating = NewChannel();
  COMPtr<Generator> generator(new Generator(static_cast<LONG>(generating.index), kPressure));
  ASSERT_EQ(recording->Attach(generator.get()), S_OK);
  ASSERT_EQ(Define(generating, L"Ch1", L"mmHg"), 1);
  Comment(static_cast<LONG>(generating.index), 200);  // what its calculation generated
  Comment(1, 300);                                     // another channel's
  const int evaluations = recording->Calculations().Evaluations();
  const auto shown = recording->CommentsShownOn(kPressure, 0, 0, 499, kTag);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].comment.sample, 200);
  EXPECT_EQ(shown[0].channel, kPressure);  // presented on the output channel
  ASSERT_EQ(generator->asked.size(), 1u);
  EXPECT_EQ(generator->asked[0].channel, static_cast<LONG>(generating.index));
  EXPECT_EQ(generator->asked[0].output, kPressure);
  EXPECT_EQ(generator->asked[0].end, 500);
  EXPECT_EQ(recording->Calculations().Evaluations(), evaluations + 1);  // the generating channel evaluated
  // Evaluated once for the record as it is; the generator's answer is asked each time.
  recording->CommentsShownOn(kPressure, 0, 0, 499, kTag);
  EXPECT_EQ(recording->Calculations().Evaluations(), evaluations + 1);
  EXPECT_EQ(generator->asked.size(), 2u);
  // The recording's own enumeration presents it on the output channel too.
  COMPtr<IUnknown> enumeration;
  const ZEF::SamplePosition from = {0, 0};
  ASSERT_EQ(recording->EnumerateTagged(0, kPressure, &from, 0x7FFFFFFF, kTag, enumeration.Out()), S_OK);
  IUnknown* item = nullptr;
  ULONG fetched = 0;
  COMPtr<ZEF::IEnumUnknowns>::Query(enumeration.get())->Next(1, &item, &fetched);
  ASSERT_EQ(fetched, 1u);
  LONG channel = -2;
  COMPtr<ZEF::IKymoComment>::Query(item)->GetChannel(&channel);
  item->Release();
  EXPECT_EQ(channel, kPressure);
  // A new calculation drops what the old one generated, and the generator hears that its
  // output is to be made again.
  generator->changedChannels.clear();
  ASSERT_EQ(Define(generating, L"Ch2", L"mmHg"), 1);
  EXPECT_TRUE(recording->CommentsShownOn(kPressure, 0, 0, 499, kTag).empty());
  EXPECT_EQ(generator->changedChannels, (std::vector<LONG>{kPressure}));
}

TEST_F(PreviewServices, GivingAChannelBackRemovesItWithWhatWasGeneratedOnIt) {
  const size_t ownComments = recording->Comments().size();
  const ZEF::TraceChannel source = NewChannel(), generating = NewChannel();
  COMPtr<Generator> generator(new Generator(static_cast<LONG>(generating.index), kPressure));
  ASSERT_EQ(recording->Attach(generator.get()), S_OK);
  Define(source, L"Ch1", L"mmHg");
  Define(generating, L"Ch1", L"mmHg");
  Comment(static_cast<LONG>(generating.index), 200);
  Comment(static_cast<LONG>(generating.index), 400);
  EXPECT_EQ(channels->ReleaseCalculationChannel(generating.index, generating.selector), S_OK);
  EXPECT_EQ(channels->ReleaseCalculationChannel(source.index, source.selector), S_OK);
  EXPECT_FALSE(recording->HasChannel(static_cast<LONG>(generating.index)));
  EXPECT_FALSE(recording->HasChannel(static_cast<LONG>(source.index)));
  EXPECT_EQ(generator->givenUp, (std::vector<LONG>{kPressure}));  // the output it made of it
  EXPECT_EQ(recording->Comments().size(), ownComments);
  EXPECT_EQ(recording->Comments()[0].sample, 100);
  EXPECT_EQ(channels->ReleaseCalculationChannel(source.index, source.selector), E_INVALIDARG);
  // An id given back never names a later channel.
  EXPECT_EQ(NewChannel().index, 4u);
}

TEST_F(PreviewServices, TheHostDocumentAnswersItsDisplayModeAndItsRecordingSetup) {
  auto display = COMPtr<ZEF::IHostTraceDocument>::Query(HostDocument());
  ASSERT_TRUE(display);
  LONG mode = 0;
  EXPECT_EQ(display->GetIntegerDisplayMode(&mode), S_OK);
  EXPECT_EQ(mode, 2);
  chain.Document().SetIntegerDisplayMode(5);
  EXPECT_EQ(display->GetIntegerDisplayMode(&mode), S_OK);
  EXPECT_EQ(mode, 5);

  auto setup = COMPtr<ZEF::IHostRecordingSetup>::Query(HostDocument());
  ASSERT_TRUE(setup);
  VARIANT_BOOL sampling = VARIANT_TRUE;
  LONG devices = -1;
  EXPECT_EQ(setup->IsSampling(&sampling), S_OK);
  EXPECT_EQ(sampling, VARIANT_FALSE);
  EXPECT_EQ(setup->GetDeviceCount(0, &devices), S_OK);
  EXPECT_EQ(devices, 0);
  chain.Document().SetSamplingDevices(1);
  EXPECT_EQ(setup->GetDeviceCount(0, &devices), S_OK);
  EXPECT_EQ(devices, 1);
  COMPtr<ZEF::ISamplingSource> source;
  ASSERT_EQ(setup->GetSamplingSource(source.Out()), S_OK);
  EXPECT_EQ(static_cast<ZEF::ISamplingSource*>(&chain.Document().SamplingSource()), source.get());
  EXPECT_EQ(setup->Prepare(0, 0x80000000), S_OK);
  EXPECT_EQ(chain.Document().SetupPreparations(), (std::vector<std::wstring>{L"0 0x80000000"}));
  // Its sampling source plays the document's recording.
  VARIANT_BOOL second = VARIANT_FALSE;
  ASSERT_EQ(source->Start(0, &second, nullptr), S_OK);
  EXPECT_EQ(setup->IsSampling(&sampling), S_OK);
  EXPECT_EQ(sampling, VARIANT_TRUE);
  source->Stop(0);
}

// The module's document reaches these services through the data object of the host file
// document it was made over (the site), as in Kymora.exe, not through the recording itself.
TEST_F(PreviewServices, TheFileDocumentsDataObjectMakesReadsAndGivesBackCalculationChannels) {
  COMPtr<IUnknown> data;
  ASSERT_EQ(chain.File().GetDataObject(data.Out()), S_OK);
  auto siteChannels = COMPtr<ZEF::IHostCalculationChannels>::Query(data.get());
  ASSERT_TRUE(siteChannels);
  ZEF::TraceChannel made = {0, 0};
  ASSERT_EQ(siteChannels->CreateCalculationChannel(0, VARIANT_FALSE, 0, nullptr, &made.index, &made.selector), S_OK);
  EXPECT_TRUE(recording->HasChannel(static_cast<LONG>(made.index)));
  ASSERT_EQ(Define(made, L"Ch2", L"mmHg"), 1);
  // Read through the site's own reader, as the module's formula functions read.
  auto dataObject = COMPtr<ZEF::IHostDataObject>::Query(data.get());
  const ZEF::HostTime start = {10, 0}, end = {20, 0};
  COMPtr<IUnknown> reader;
  ASSERT_EQ(dataObject->CreateReader(0, &start, &end, static_cast<LONG>(made.index), 0, reader.Out()), S_OK);
  float read[3] = {};
  ULONG got = 0;
  EXPECT_EQ(COMPtr<ZEF::IEnumFloatEx>::Query(reader.get())->Next(3, read, &got), S_OK);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(read[0], 20.0f);  // twice the ramp at sample 10
  EXPECT_EQ(read[2], 24.0f);
  reader.Release();

  EXPECT_EQ(siteChannels->ReleaseCalculationChannel(made.index, made.selector), S_OK);
  EXPECT_FALSE(recording->HasChannel(static_cast<LONG>(made.index)));
  EXPECT_EQ(dataObject->CreateReader(0, &start, &end, static_cast<LONG>(made.index), 0, reader.Out()), E_INVALIDARG);
  EXPECT_FALSE(reader);
  EXPECT_EQ(siteChannels->ReleaseCalculationChannel(made.index, made.selector), E_INVALIDARG);
}

TEST_F(PreviewServices, ALiveSourceOfTheFileDocumentsDataObjectPlaysFromTheRecordingSetup) {
  COMPtr<IUnknown> data;
  ASSERT_EQ(chain.File().GetDataObject(data.Out()), S_OK);
  const ZEF::TraceChannel calculation = NewChannel();
  auto liveRecord = COMPtr<ZEF::ITraceLiveRecord>::Query(data.get());
  ASSERT_TRUE(liveRecord);
  COMPtr<ZEF::ITraceRecordSource> live;
  ASSERT_EQ(liveRecord->CreateLiveSource(0, live.Out()), S_OK);
  HostRecording& liveData = static_cast<ZefStandIn::LiveSource*>(live.get())->Recording();
  EXPECT_TRUE(liveData.HasChannel(static_cast<LONG>(calculation.index)));  // the same ids as the recording's

  chain.Document().SetSamplingDevices(1);
  auto setup = COMPtr<ZEF::IHostRecordingSetup>::Query(HostDocument());
  ASSERT_TRUE(setup);
  COMPtr<ZEF::ISamplingSource> source;
  ASSERT_EQ(setup->GetSamplingSource(source.Out()), S_OK);
  auto sink = COMPtr<ZEF::ITraceDataSink>::Query(live.get());
  ASSERT_EQ(source->AddDataSink(0, sink.get()), S_OK);
  VARIANT_BOOL second = VARIANT_FALSE;
  ASSERT_EQ(source->Start(0, &second, nullptr), S_OK);
  ZefStandIn::TimedSamplingSource& timed = chain.Document().SamplingSource();
  timed.Tick();
  timed.Tick();
  source->Stop(0);
  source->RemoveDataSink(0, sink.get());
  ASSERT_EQ(liveData.RecordCount(), 1);
  const std::vector<float>& played = *liveData.Samples(0, kPressure);
  ASSERT_EQ(played.size(), 2u * static_cast<size_t>(timed.SamplesPerTick()));
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], static_cast<float>(i)) << i;  // the ramp
}

}  // namespace
