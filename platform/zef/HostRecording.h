#pragma once
// A recording of the host: records of samples of its channels (a RecordingData), the data
// object and channel-data interfaces over them, its child data, and the host document with
// its view and selection.
//
// Decisions:
// - The host time of a position counts the samples from the recording's start (the records
//   before it, then the sample); kEndOfData is the end of the data.
// - Samples are physical values in their channel's unit: every unit object's conversion
//   factor is 1.
// - The record being sampled is the last one while sampling is on; it grows with
//   AppendSamples, and readers over it answer short reads with S_OK until EndSampling.
// - The recording is the host context of the formula functions that run over it: it
//   answers ICalcHostContext (giving itself) besides the data object's interfaces.
// - Comments carry a tag and a colour; a module's generated comments are those of a tag
//   and a generating channel. Removing them only removes comments of that tag and channel.
// - Data changes reach every child: a record inserted at x is RecordsChanged(0, x, x + 1),
//   record x removed RecordsChanged(0, x + 1, x); samples edited in a channel are
//   ChannelRecordsChanged(0, 0, channel, ..., record, record + 1); samples appended to the
//   record being sampled are InvalidateFrom(..., record, record + 1) first, so no child
//   keeps a result of that record as final while it grows.
// - One child data object per type id: attaching a second of a type already attached fails.
// - The channel-data interface's record length, interval and sources take the channel
//   kWholeRecord as "any channel": every channel of a record has the same length.
// - The recording is its own channel container (channel-data op 11) and channel
//   information: channel count and titles (the channels' names), and the calculation of a
//   calculated channel. A title query for a channel it does not have answers S_FALSE.
// - A calculated channel holds its channel calculation, and the calculation holds the
//   recording as its context: the host removes the calculations (RemoveCalculations)
//   before it lets the recording go.
// - Channel dependencies: a calculated channel depends on the source channels its feeder
//   was given, and, asked recursively, on what those depend on. Only the module's own bit
//   sets can be written, and only within their words.
// - The recording is a record source of the trace panes over all of its records
//   (ITraceRecordSource, trace/TraceSource.h); its data version counts the edits of its data.
// - Its calculation channels (IHostCalculationChannels, CalculationChannels.h) are channels
//   of its readers, record data and comments, never of its channel list.
// - Generated comments: those a calculation adds on its generating channel are presented on
//   every output channel that the recording's comment generators report for it
//   (IDynamicCommentGenerator::GetOutputChannels), in every comment query of that channel.
//   Such a query first asks the generators whether they want comments there (NeedsComments)
//   and, when they do, evaluates the generating calculation channel's record unless its
//   values for the record as it is now are kept already (that evaluation made them).
// - A channel's display (message 0x800C004A, {817, channel, top, bottom} in its output's
//   steps) is what a channel calculation asks its channel to be shown over when its settings
//   were accepted: kept until the channel's calculation next describes its output, then made
//   the channel's display range through that output's scale and offset (a value is
//   (step + offset) * scale). Ends that are no range (equal, not finite, or beyond
//   kLargestDeclaredEnd, where a calculation declares an empty range) set none.
// - An added channel has a converter as a recorded one has, whose 64000 steps span its
//   values: a channel calculation's output's scale and offset where its steps span a range,
//   else the one a text column gets (Rec::CoveringConverterStep) over every record of the
//   channel, worked out again once its values have changed.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/CalculationChannels.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostPrintDocument.h"
#include "platform/zef/HostSubject.h"
#include "platform/zef/MessageHandlerOf.h"
#include "platform/zef/TextBlocks.h"
#include "platform/zef/include/Zef.h"
#include "platform/zef/recording/RecordingData.h"
#include "platform/zef/trace/TraceSource.h"

namespace ZefStandIn {

class CalculatedChannel;

class HostRecording
    : public TraceSourceOf<MessageHandlerOf<HostObject<
          ZEF::IHostDataObject, ZEF::IHostChannelData, ZEF::IChildDataContainer, ZEF::ICalcHostContext,
          ZEF::IHostComments, ZEF::IHostChannelContainer, ZEF::IHostChannelInfo, ZEF::IChannelDependencies,
          ZEF::ICalculationContext, ZEF::IMessageHandler, ZEF::IHostObjectStore, ZEF::IHostDisplayPreferences,
          ZEF::IHostColorMapping, ZEF::ITraceRecordSource, ZEF::IHostCalculationChannels, ZEF::ITraceLiveRecord>>> {
 public:
  explicit HostRecording(Rec::RecordingData data);
  // One channel of zeros: records of these lengths, seconds per sample.
  HostRecording(std::vector<LONG> lengths, double interval);
  ~HostRecording() override;

  // IHostDataObject
  HRESULT STDMETHODCALLTYPE GetBlockStart(ULONG* sample) override;
  HRESULT STDMETHODCALLTYPE GetBlockRecord(LONG* record) override;
  HRESULT STDMETHODCALLTYPE GetRecordStartTime(LONG record, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) override;
  // The recording itself (ICalculationContext): calculations made over it run over its data.
  HRESULT STDMETHODCALLTYPE GetCalculationContext(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) override;
  // Both queries are logged ("recording.unit-object" and "recording.sample-scaling", with the
  // record and the channel).
  HRESULT STDMETHODCALLTYPE GetUnitObject(ULONG code, LONG record, LONG channel, ZEF::IUnitName** out) override;
  // S_FALSE (1.0 and 0.0) for a channel without a converter scaling (see SetChannelScaling
  // and AddChannel).
  HRESULT STDMETHODCALLTYPE GetSampleScaling(ULONG code, LONG record, LONG channel, double* scale,
                                             double* offset) override;
  HRESULT STDMETHODCALLTYPE FormatTime(ULONG flags, ULONG format, const ZEF::HostTime* time, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetDataInterface(ULONG, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) override;
  HRESULT STDMETHODCALLTYPE CreateReader(ULONG code, const ZEF::HostTime* start, const ZEF::HostTime* end,
                                         LONG channel, ULONG reserved, IUnknown** out) override;
  // A host document of the recording, whose services (op 21) are the recording's object store.
  HRESULT STDMETHODCALLTYPE GetCalculationHost(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override;
  // IHostChannelData
  HRESULT STDMETHODCALLTYPE GetRecordLength(LONG channel, LONG record, LONG* length) override;
  HRESULT STDMETHODCALLTYPE GetChannelEnd(ULONG code, ZEF::SamplePosition* end) override;
  // The recording itself (IHostChannelContainer).
  HRESULT STDMETHODCALLTYPE GetChannelContainer(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetUnitText(ULONG code, LONG record, LONG channel, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG, LONG record, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(ULONG, LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) override;
  // A reader of samples [start, end) of one record (end in a later record: to the record's
  // end); its positions are record-relative.
  HRESULT STDMETHODCALLTYPE CreateSource(ULONG code, LONG channel, const ZEF::SamplePosition* start,
                                         const ZEF::SamplePosition* end, ULONG reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) override;
  // ICalcHostContext: the recording is its own formula functions' host context.
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override { return GetDataInterface(0, out); }
  // IHostChannelContainer: the calculation (IHostCalculationType, IHostChannelCalculation) of
  // a calculated channel; none for a recorded one.
  HRESULT STDMETHODCALLTYPE GetCalculation(ULONG code, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetChannelCount(ULONG code, LONG* count) override;
  // IHostChannelInfo: the channel's name.
  HRESULT STDMETHODCALLTYPE GetChannelTitle(ULONG rangeCode, LONG channel, ULONG kindCode,
                                            MVN::IMVNString** title) override;
  // IChannelDependencies: first receives the channels that depend on channel; second stays
  // empty.
  HRESULT STDMETHODCALLTYPE GetDependents(ULONG reserved, LONG channel, ULONG code, VARIANT_BOOL recursive,
                                          MVN::IMVNBitset* first, MVN::IMVNBitset* second) override;
  // ICalculationContext: what channel calculations prepared (Preparations).
  HRESULT STDMETHODCALLTYPE Prepare(ULONG a1, LONG record, ULONG hostValue) override;
  // IMessageHandler: the channel-calculation message is acted on (1), and a channel's display
  // (0x800C004A) kept for its calculation's next output (1, written to the log too).
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  // IHostObjectStore: a channel-calculation message stored is acted on; other objects are
  // kept for the recording's life.
  HRESULT STDMETHODCALLTYPE Store(IUnknown* key, IUnknown* object) override;
  // IHostDisplayPreferences: one value per id, whichever operation asks for it; an id
  // without one gives 0 and S_FALSE. They start as the plots' own grid: colour 0xFFAFAF,
  // dotted lines, shown; line width 1.
  HRESULT STDMETHODCALLTYPE GetInteger(ULONG id, LONG* value) override;
  HRESULT STDMETHODCALLTYPE GetSetting(ULONG id, LONG* value) override { return GetInteger(id, value); }
  HRESULT STDMETHODCALLTYPE GetValue(ULONG id, LONG* value) override { return GetInteger(id, value); }
  // IHostColorMapping: a colour value is the colour itself.
  HRESULT STDMETHODCALLTYPE MapColor(ULONG value, COLORREF* color) override;
  // A display preference's new value (what a host's settings dialog does); the host tells
  // its observers (ZefHost::ChangeDisplayPreference).
  void SetDisplayPreference(ULONG id, LONG value) { preferences_[id] = value; }
  // What the channel container answers for the channel count asked with a code, in place of
  // the recording's channel count (a host whose counts differ by what is counted).
  void SetChannelCountAnswer(ULONG code, LONG count) { channelCountAnswers_[code] = count; }
  // IChildDataContainer
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IKymoDataChildData* child) override;
  HRESULT STDMETHODCALLTYPE Find(ULONG typeId, ZEF::IKymoDataChildData** out) override;
  // IHostCalculationChannels. The name is "Calculation n" (n: index + 1).
  HRESULT STDMETHODCALLTYPE CreateCalculationChannel(ULONG, VARIANT_BOOL, ULONG, BSTR* name, ULONG* channelIndex,
                                                     ULONG* channelSelector) override;
  HRESULT STDMETHODCALLTYPE ReleaseCalculationChannel(ULONG channelIndex, ULONG channelSelector) override;
  // ITraceLiveRecord: a LiveSource (trace/LiveSource.h) with this recording's channels.
  HRESULT STDMETHODCALLTYPE CreateLiveSource(ULONG, ZEF::ITraceRecordSource** out) override;

  // How a channel's values were converted: the unit's factor and prefix (the unit object's
  // answers) and the converter's steps (scale 0: none). Channels start with 1.0, no prefix
  // and the converter their data states (Rec::ChannelInfo), if any. A derived unit (one made
  // of others, such as mmHg/s) names no prefix. The host may know the unit or the converter
  // only from the channel's set-up: then only record -2 answers. The converter of an added
  // channel is the host's own: one that covers its values (scale and offset unused) or its
  // calculation's output's.
  enum class Converter { kStated, kCoveringValues, kOutput };
  struct ChannelScaling {
    double unitFactor = 1.0;
    LONG prefixIndex = 1;
    double scale = 0.0;
    double offset = 0.0;
    bool derivedUnit = false;
    bool unitOnlyInSetup = false;
    bool scalingOnlyInSetup = false;
    Converter converter = Converter::kStated;
  };
  void SetChannelScaling(LONG channel, const ChannelScaling& scaling);
  // Whether the channel's converter is one the host gave it as an added channel, not one its
  // data states.
  bool HasAddedConverter(LONG channel) const { return ScalingOf(channel).converter != Converter::kStated; }

  // IHostComments
  HRESULT STDMETHODCALLTYPE RemoveTagged(ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGenerated(LONG channel, ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) override;
  // An enumeration of HostComment objects of a channel (-1: any) with a tag, from a
  // position on, at most limit of them (0x7FFFFFFF: all).
  HRESULT STDMETHODCALLTYPE EnumerateTagged(ULONG reserved, LONG channel, const ZEF::SamplePosition* from, LONG limit,
                                            ULONG tag, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE BeginBatch(ULONG) override;
  HRESULT STDMETHODCALLTYPE EndBatch() override;
  HRESULT STDMETHODCALLTYPE AddComment(ULONG reserved, LONG channel, LONG sample, LONG record, ULONG tag, ULONG flags,
                                       COLORREF color, MVN::IMVNString* text) override;

  // The host's side.
  const Rec::RecordingData& Data() const { return data_; }
  // The comments of the recording: those of its file (tag 0) and those added since. Their
  // texts live in the recording's text blocks: adding a comment allocates nothing of its own.
  struct StoredComment {
    LONG channel, record, sample;
    ULONG tag;
    COLORREF color;
    std::wstring_view text;
    ULONG id = 0;  // the recording's number of the comment
  };
  const std::vector<StoredComment>& Comments() const { return comments_; }
  // The comments shown on a channel in samples [first, last] of a record, in position order:
  // its own, those on every channel (-1) and the generated comments presented on it, of one
  // tag (0: any); each with the channel it is shown on.
  struct ShownComment {
    StoredComment comment;
    LONG channel;
  };
  std::vector<ShownComment> CommentsShownOn(LONG channel, LONG record, LONG first, LONG last, ULONG tag);
  // The channels a generating channel's comments are presented on.
  std::vector<LONG> OutputChannelsOf(LONG generating);
  // Batches opened and not closed.
  int OpenBatches() const { return openBatches_; }
  // Data changes, told to the child data (IKymoDataChildData ops 5, 6 and 7): samples of a
  // channel replaced from first on, a record inserted before index, a record removed.
  void EditSamples(LONG record, LONG channel, LONG first, const std::vector<float>& samples);
  void InsertRecord(LONG index, Rec::Record record);
  void RemoveRecord(LONG index);
  // A channel's generated comments given up (IDynamicCommentGenerator::Notify, bit 31).
  void ReleaseOutputChannel(LONG channel);
  // Whether a generator asks for comments in [first, end) of a record of outputChannel.
  bool NeedsComments(LONG channel, LONG outputChannel, LONG record, LONG first, LONG end);
  // The samples of a channel in a record; null when there are none.
  const std::vector<float>* Samples(LONG record, LONG channel) const;
  bool IsOpen(LONG record) const { return sampling_ && record == RecordCount() - 1; }
  // Counts the edits of the data (samples, records, channels cleared or computed).
  ULONG DataVersion() const { return dataVersion_; }
  // What the record source shows: every record whole; the last while sampling is recorded.
  HostRecording* ShownRecording() const override { return const_cast<HostRecording*>(this); }
  LONG ShownRecords() const override { return RecordCount(); }
  LONG ShownLength(LONG record) const override { return IsRecord(record) ? LengthOf(record) : 0; }
  LONG BlockBeingRecorded() const override { return sampling_ ? RecordCount() - 1 : -1; }
  LONG RecordCount() const { return static_cast<LONG>(data_.records.size()); }
  // Seconds from the recording's start to the end of its last record (0 without records).
  double EndTime() const;
  LONG ChannelCount() const { return static_cast<LONG>(data_.channels.size()); }
  // A channel of the recording or one of its calculation channels.
  bool HasChannel(LONG channel) const { return IsChannel(channel) || calculationChannels_.Has(channel); }
  CalculationChannels& Calculations() { return calculationChannels_; }
  // What the preview message does: the calculation channel's calculation (replacing an earlier
  // one) and unit; its values and the comments generated on it are dropped. False for a
  // channel that is not a calculation channel.
  bool SetChannelCalculation(LONG channel, ZEF::ICalcEnum* calculation, const std::wstring& unit);
  // Sampling: a new, open record starting startTime seconds from the recording's start;
  // samples appended to it (one vector per channel, of equal lengths); the record closed.
  void BeginSampling(double sampleInterval, double startTime = 0);
  void AppendSamples(const std::vector<std::vector<float>>& samples);
  void EndSampling() { sampling_ = false; }
  // While set, Attach fails with this result (the host out of memory).
  void RefuseAttach(HRESULT result) { attachRefusal_ = result; }
  const std::vector<ZEF::IKymoDataChildData*>& Children() const { return children_; }
  // The range the trace view shows of a channel (in its units).
  void SetDisplayRange(LONG channel, double top, double bottom);
  // A channel's calculation described its output with this scale and offset: the display it
  // asked for since its last description becomes the channel's display range.
  void ShowDeclaredDisplay(LONG channel, double scale, double offset);
  // The same description makes the output's scale and offset the channel's converter, where
  // its steps span a range (as for a display); else the converter covers its values again.
  void TakeOutputConverter(LONG channel, double scale, double offset);
  // The largest end of a declared display that is a range.
  static constexpr double kLargestDeclaredEnd = 1e30;

  // Channels and calculated channels. A new channel (NaN in every record) at the end, with
  // a converter that covers its values; its index.
  LONG AddChannel(const std::wstring& name, const std::wstring& unit);
  // Removes the last channel with its calculation, its comments, its display range and its
  // scaling; false when channel is not the last (the channels after it would change their
  // numbers, by which calculations, formulas and documents name them).
  bool RemoveLastChannel(LONG channel);
  void SetChannelName(LONG channel, const std::wstring& name);
  void SetChannelUnit(LONG channel, const std::wstring& unit);
  // Sets a channel's samples of a record to NaN.
  void ClearChannel(LONG record, LONG channel);
  // A new channel computed by a channel calculation of calculationClass with these settings:
  // its index, or -1 when the calculation cannot be made or computed (result in *result).
  LONG AddCalculatedChannel(ZEF::ICalculationClass* calculationClass, ZEF::IPersistObject* settings,
                            HRESULT* result = nullptr);
  // The channel's calculation computes it again; E_INVALIDARG for a channel without one.
  HRESULT RecalculateChannel(LONG channel);
  // The channel keeps its samples and loses its calculation.
  void TurnOffCalculation(LONG channel);
  // Every calculation let go (their channels keep their samples).
  void RemoveCalculations();
  // The calculated channel of an index, or null.
  CalculatedChannel* CalculationOf(LONG channel) const;
  // What a channel calculation's feeder computed: values of samples [first, first + count).
  void StoreCalculatedValues(LONG channel, LONG record, LONG first, ULONG count, const float* values);
  // A channel-calculation message: class id 0 turns the channel's calculation off; another
  // gives it the message's settings (used from its next computation). False when the
  // message names no calculated channel.
  bool ApplyChannelCalcMessage(ULONG classId, LONG channel, ZEF::IPersistObject* settings);
  // What channel calculations asked the calculation context to prepare, one line each.
  const std::vector<std::wstring>& Preparations() const { return preparations_; }
  // The calls of the channel calculations (host contexts, feeders made with them) and the
  // channels' unit and scaling queries.
  CallLog& Log() { return log_; }

 private:
  bool IsRecord(LONG record) const { return record >= 0 && record < RecordCount(); }
  bool IsChannel(LONG channel) const { return channel >= 0 && channel < ChannelCount(); }
  // A record, with -2 for the record being sampled (the last).
  LONG RecordOf(LONG record) const { return record == -2 ? RecordCount() - 1 : record; }
  LONG LengthOf(LONG record) const { return static_cast<LONG>(data_.records[record].Length()); }
  ChannelScaling ScalingOf(LONG channel) const {
    return static_cast<std::size_t>(channel) < scalings_.size() ? scalings_[channel] : ChannelScaling();
  }
  // The step of the converter that covers a channel's values as they are now.
  double CoveringStepOf(LONG channel);
  ULONGLONG StartOf(LONG record) const;

  struct DisplayRange {
    LONG channel;
    double top, bottom;
  };
  // Sets or replaces a channel's entry of a list of ranges.
  static void SetRangeOf(std::vector<DisplayRange>& ranges, LONG channel, double top, double bottom);
  Rec::RecordingData data_;
  ULONG dataVersion_ = 0;
  bool sampling_ = false;
  HRESULT attachRefusal_ = S_OK;
  std::vector<ZEF::IKymoDataChildData*> children_;  // counted
  std::vector<DisplayRange> displayRanges_;
  std::vector<DisplayRange> declaredDisplays_;  // in output steps, until the output is described
  std::vector<ChannelScaling> scalings_;  // by channel; missing: the defaults
  // The covering steps worked out, with the data version and the channel's samples they
  // were worked out over.
  struct CoveringStep {
    ULONG version = 0;
    std::size_t samples = 0;
    double step = 0;
  };
  std::map<LONG, CoveringStep> coveringSteps_;
  // Stores the texts of the comments afresh when most of those stored have been removed.
  void KeepCommentTextsSmall();
  void StoreComment(StoredComment comment);
  void RemoveCommentsOn(LONG channel);
  // Removes the comments stored on a generating channel and has the comment generators forget
  // what they made of it.
  void DropGeneratedComments(LONG channel);
  // Evaluates the generating channels presented on channel in a record where the generators
  // want comments.
  void GenerateComments(LONG channel, LONG record, LONG first, LONG end);
  std::vector<StoredComment> comments_;
  ULONG nextCommentId_ = 1;
  mutable CalculationChannels calculationChannels_;
  TextBlocks commentTexts_;
  int openBatches_ = 0;
  std::vector<CalculatedChannel*> calculations_;  // counted
  std::vector<std::wstring> preparations_;
  std::vector<IUnknown*> stored_;  // counted
  std::map<ULONG, LONG> preferences_;
  std::map<ULONG, LONG> channelCountAnswers_;
  CallLog log_;
};

// The host's view of a document: the user's selection and the view's compression.
class HostView : public HostObject<ZEF::IHostSelection> {
 public:
  HRESULT STDMETHODCALLTYPE GetSelection(ULONG, ZEF::SamplePosition* start, ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE SetSelection(ULONG, const ZEF::SamplePosition* start, const ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE GetCompression(double* samplesPerPixel) override;
  HRESULT STDMETHODCALLTYPE ClearSelection() override;
  HRESULT STDMETHODCALLTYPE SelectChannel(ULONG, LONG channel, const ZEF::ValueRange* range) override;
  // The channel of the selection (-1: none) and the range it is shown over.
  LONG SelectedChannel() const { return channel_; }
  ZEF::ValueRange SelectedRange() const { return range_; }
  ZEF::SamplePosition SelectionStart() const { return start_; }
  ZEF::SamplePosition SelectionEnd() const { return end_; }
  void Select(ZEF::SamplePosition start, ZEF::SamplePosition end) {
    start_ = start;
    end_ = end;
  }
  // 0: the view reports none.
  void SetCompression(double samplesPerPixel) { compression_ = samplesPerPixel; }

 private:
  ZEF::SamplePosition start_ = {0, 0};
  ZEF::SamplePosition end_ = {0, 0};
  double compression_ = 0;
  LONG channel_ = -1;
  ZEF::ValueRange range_ = {0, 0};
};

// The host's operations on an object of its document chain that has nothing to give.
template <class... Interfaces>
class EmptyHostDocument : public HostSubjectObject<ZEF::IHostDocument, Interfaces...> {
 public:
  using HostSubjectObject<ZEF::IHostDocument, Interfaces...>::HostSubjectObject;
  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE GetParent(ZEF::IHostDocument** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override {
    if (!format) return E_POINTER;
    *format = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG, IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject65(ULONG, IUnknown** out) override { return NoObject(out); }
};

// The host's document container: the top of a document's object chain (a subject when the
// host gives a framework).
using HostDocumentContainer = EmptyHostDocument<>;

class TimedSamplingSource;

// A host document over a recording, with its view, its print interface and its container as
// parent. With a framework, it and its container are subjects.
// - The preview message (GUID_HostPreviewServices 0, ZEF::PreviewMessageData) sets the
//   calculation of a calculation channel of its recording (HostRecording::SetChannelCalculation).
// - Its integer display mode is 2 unless a test sets another.
// - Its recording setup reports that it does not sample and has no sampling device unless a
//   test gives it some (SetSamplingDevices); its sampling source plays the document's
//   recording (TimedSamplingSource, made on first request); the preparations are recorded.
class HostDocument
    : public MessageHandlerOf<EmptyHostDocument<ZEF::IMessageHandler, ZEF::IHostTraceDocument, ZEF::IHostRecordingSetup>> {
 public:
  HostDocument(HostRecording* recording, HostView* view, Framework* framework = nullptr);
  ~HostDocument() override;

  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE GetParent(ZEF::IHostDocument** out) override;
  // The host document object set by SetHostObject, or none.
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override;
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  // The recording's object store (IHostObjectStore).
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override;
  // IMessageHandler: the preview message (1 when it named a calculation channel).
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  // IHostTraceDocument
  HRESULT STDMETHODCALLTYPE GetIntegerDisplayMode(LONG* mode) override;
  // IHostRecordingSetup
  HRESULT STDMETHODCALLTYPE IsSampling(VARIANT_BOOL* sampling) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCount(ULONG, LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetSamplingSource(ZEF::ISamplingSource** out) override;
  HRESULT STDMETHODCALLTYPE Prepare(ULONG reserved, ULONG flags) override;

  void SetIntegerDisplayMode(LONG mode) { displayMode_ = mode; }
  void SetSamplingDevices(LONG count) { samplingDevices_ = count; }
  // The sampling source of the recording setup (made on first use).
  TimedSamplingSource& SamplingSource();
  // The preparations of the recording setup ("0 0x80000000").
  const std::vector<std::wstring>& SetupPreparations() const { return setupPreparations_; }

  HostPrintDocument& PrintDocument() { return *printDocument_; }
  HostView& View() { return *view_; }
  HostDocumentContainer& Container() { return *container_; }
  void SetHostObject(IUnknown* object);

 private:
  HostPtr<IUnknown> hostObject_;
  HostRecording* recording_;  // counted
  HostView* view_;            // counted
  HostPrintDocument* printDocument_;  // counted
  HostDocumentContainer* container_;  // counted
  Framework* framework_;
  LONG displayMode_ = 2;
  LONG samplingDevices_ = 0;
  HostPtr<TimedSamplingSource> samplingSource_;
  std::vector<std::wstring> setupPreparations_;
};

}  // namespace ZefStandIn
