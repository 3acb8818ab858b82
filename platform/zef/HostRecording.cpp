/*
 * Holds a recording in memory, answers a module's questions about its records, channels, comments
 * and calculations, and supplies the view and document objects that lead to it. A time here is a
 * count of samples from the recording's start, which TimeToPosition and PositionToTime convert to
 * and from a record and a sample. EditSamples, InsertRecord and RemoveRecord raise dataVersion_
 * and then tell the attached children. Comments of a calculation channel come about while its
 * values are made, so CommentsShownOn has missing values made before it collects. What is kept per
 * record or channel must be renumbered or removed along with it.
 */
#include "platform/zef/HostRecording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/Bitset.h"
#include "foundation/ComEntry.h"
#include "foundation/DecimalFigures.h"
#include "platform/zef/CalculatedChannel.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/ChannelReader.h"
#include "platform/zef/EventSource.h"
#include "platform/zef/HostString.h"
#include "platform/zef/Message.h"
#include "platform/zef/UnitsService.h"
#include "platform/zef/recording/CoveringConverter.h"
#include "platform/zef/trace/CommentObjects.h"
#include "platform/zef/trace/LiveSource.h"
#include "platform/zef/trace/SamplingSource.h"

namespace ZefStandIn {

namespace {

// The two halves form one 64-bit count, with high as the upper 32 bits: {low 5, high 1} is
// 4294967301.
ULONGLONG TimeValue(const ZEF::HostTime& time) { return (ULONGLONG(time.high) << 32) | time.low; }
ZEF::HostTime HostTimeOf(ULONGLONG value) {
  return {static_cast<ULONG>(value & 0xFFFFFFFF), static_cast<ULONG>(value >> 32)};
}
// A time text's seconds as "%f" writes them: six decimals, in the room MVN::WriteFixed asks.
constexpr int kTimeDecimals = 6;
constexpr std::size_t kFixedTimeCharacters = MVN::kFixedRoom + kTimeDecimals;
bool IsEndOfData(const ZEF::HostTime& time) {
  return time.low == ZEF::kEndOfData.low && time.high == ZEF::kEndOfData.high;
}

// The first call measures and the second writes. The length is passed explicitly, so no terminator
// is counted or written into the string, and the empty text must return early because the
// conversion fails on a length of 0.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// Whether a calculation's declared ends are a range (an empty one it declares as beyond
// HostRecording::kLargestDeclaredEnd).
bool IsDeclaredRange(double top, double bottom) {
  // Equal ends give no range, and neither does a NaN, because its comparison with the limit fails.
  return top != bottom && std::fabs(top) <= HostRecording::kLargestDeclaredEnd &&
         std::fabs(bottom) <= HostRecording::kLargestDeclaredEnd;
}

// Makes one channel whose samples are zero in each record; a negative length is taken as 0 and
// gives an empty record.
Rec::RecordingData ZeroRecording(const std::vector<LONG>& lengths, double interval) {
  Rec::RecordingData data;
  data.channels.push_back({"Channel 1", "mmHg"});
  for (LONG length : lengths) {
    Rec::Record record;
    record.sampleInterval = interval;
    record.samples.assign(1, std::vector<float>(static_cast<size_t>(std::max<LONG>(length, 0)), 0.0f));
    data.records.push_back(std::move(record));
  }
  return data;
}

}  // namespace

HostRecording::HostRecording(Rec::RecordingData data)
    : data_(std::move(data)),
      preferences_{{ZEF::kPrefGridColour, 0xFFAFAF}, {ZEF::kPrefGridStyle, 0}, {ZEF::kPrefShowGrid, 1},
                   {ZEF::kPrefLineWidth, 1}} {
  // Comments from the data get tag 0 and colour 0. Their texts go into commentTexts_, which must
  // be ready before the first one is stored.
  for (const Rec::Comment& c : data_.comments)
    StoreComment({c.channel, c.record, static_cast<LONG>(c.sample), 0, 0, commentTexts_.Store(Wide(c.text))});
  for (LONG channel = 0; channel < ChannelCount(); ++channel) {
    ChannelScaling scaling;
    scaling.scale = data_.channels[channel].converterStep;
    scaling.offset = data_.channels[channel].converterOffset;
    // A step of 0 means that the data brought no converter; the channel then keeps the default
    // scaling.
    if (scaling.scale != 0.0) SetChannelScaling(channel, scaling);
  }
}

HostRecording::HostRecording(std::vector<LONG> lengths, double interval)
    : HostRecording(ZeroRecording(lengths, interval)) {}

// The calculations are detached first, while the stored objects and the children are still held.
// The remaining releases pair with the references taken in Store and Attach.
HostRecording::~HostRecording() {
  RemoveCalculations();
  for (IUnknown* object : stored_) object->Release();
  for (ZEF::IKymoDataChildData* child : children_) child->Release();
}

// Adds up the lengths of the records before this one: with lengths 100 and 50, record 1 starts at
// 100. A record number past the end gives the recording's whole length.
ULONGLONG HostRecording::StartOf(LONG record) const {
  ULONGLONG samples = 0;
  for (LONG r = 0; r < record && r < RecordCount(); ++r) samples += static_cast<ULONGLONG>(LengthOf(r));
  return samples;
}

// A calculation channel is looked up first, because its values are kept apart from the records and
// asking for them may need to change the recording, hence the cast. The result is null for a bad
// record or channel.
const std::vector<float>* HostRecording::Samples(LONG record, LONG channel) const {
  if (!IsRecord(record) || channel < 0) return nullptr;
  if (calculationChannels_.Has(channel))
    return calculationChannels_.Values(const_cast<HostRecording&>(*this), record, channel);
  const Rec::Record& r = data_.records[record];
  return static_cast<size_t>(channel) < r.samples.size() ? &r.samples[channel] : nullptr;
}

// Uses the last record's own start, so gaps between records count: a start of 10 s with 2000
// samples at 0.001 s ends at 12 s.
double HostRecording::EndTime() const {
  if (data_.records.empty()) return 0;
  const Rec::Record& last = data_.records.back();
  return last.startTime + static_cast<double>(last.Length()) * last.sampleInterval;
}

void HostRecording::BeginSampling(double sampleInterval, double startTime) {
  Rec::Record record;
  record.sampleInterval = sampleInterval;
  record.startTime = startTime;
  // One empty list per channel gives AppendSamples something to append to; it matches lists to
  // channels by index and writes to the last record.
  record.samples.assign(data_.channels.size(), {});
  data_.records.push_back(std::move(record));
  sampling_ = true;
}

void HostRecording::AppendSamples(const std::vector<std::vector<float>>& samples) {
  if (!sampling_) return;
  LONG growing = RecordCount() - 1;
  std::vector<ZEF::IKymoDataChildData*> children = children_;
  // The children hear of the growth before the samples are in, so during this call they still see
  // the record's old length. The loop runs over a copy because a child may change children_ from
  // inside the call.
  for (ZEF::IKymoDataChildData* child : children) child->InvalidateFrom(0, 0, 0, 0, 0, growing, growing + 1);
  Rec::Record& record = data_.records.back();
  // Stops at the shorter of the two lists, so channels without new samples keep their length and
  // surplus lists are ignored.
  for (size_t c = 0; c < record.samples.size() && c < samples.size(); ++c)
    record.samples[c].insert(record.samples[c].end(), samples[c].begin(), samples[c].end());
}

// The block is the last record; its start is the sum of the lengths of the records before it.
// Without records the answer is 0 and E_FAIL.
HRESULT STDMETHODCALLTYPE HostRecording::GetBlockStart(ULONG* sample) {
  if (!sample) return E_POINTER;
  *sample = 0;
  if (data_.records.empty()) return E_FAIL;
  *sample = static_cast<ULONG>(StartOf(RecordCount() - 1));
  return S_OK;
}

// Without records the number written is -1, together with E_FAIL.
HRESULT STDMETHODCALLTYPE HostRecording::GetBlockRecord(LONG* record) {
  if (!record) return E_POINTER;
  *record = RecordCount() - 1;
  return data_.records.empty() ? E_FAIL : S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetRecordStartTime(LONG record, ZEF::HostTime* time) {
  ZEF::SamplePosition position = {0, record};
  return PositionToTime(&position, time);
}

// Gives the sample within its record and drops the record number. A time outside the recording
// gives sample 0 with S_FALSE, so the code tells it apart from a real sample 0.
HRESULT STDMETHODCALLTYPE HostRecording::TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) {
  if (!time || !sample) return E_POINTER;
  *sample = 0;
  if (code != ZEF::kRecordRelative) return E_INVALIDARG;
  ZEF::SamplePosition position = {};
  HRESULT result = TimeToPosition(time, &position);
  if (result == S_OK) *sample = position.sample;
  return result;
}

// The object itself is the answer, and the cast picks which of its interfaces the caller sees. The
// reference taken is the caller's to release.
HRESULT STDMETHODCALLTYPE HostRecording::GetCalculationContext(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::ICalculationContext*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetSampleInterval(LONG record, double* seconds) {
  if (!seconds) return E_POINTER;
  record = RecordOf(record);
  if (!IsRecord(record)) return E_INVALIDARG;
  *seconds = data_.records[record].sampleInterval;
  return S_OK;
}

// Makes a new unit object for each call. A record of -2 asks for the setup's view of the channel,
// and a channel marked unitOnlyInSetup answers for that number alone and fails for others.
HRESULT STDMETHODCALLTYPE HostRecording::GetUnitObject(ULONG, LONG record, LONG channel, ZEF::IUnitName** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  log_.Add(L"recording.unit-object", std::to_wstring(record) + L" " + std::to_wstring(channel));
  if (!IsRecord(RecordOf(record)) || !HasChannel(channel)) return E_INVALIDARG;
  const ChannelScaling scaling = ScalingOf(channel);
  if (scaling.unitOnlyInSetup && record != -2) return E_FAIL;
  return MVN::GuardedCall([&] {
    // A calculation channel brings its own unit, so it must be served before data_.channels is
    // indexed with a number that may lie outside that list.
    if (const std::wstring* unit = calculationChannels_.Unit(channel)) {
      *out = new UnitName(*unit, 1.0, 1);
      (*out)->AddRef();
      return;
    }
    *out = new UnitName(Wide(data_.channels[channel].unit), scaling.unitFactor, scaling.prefixIndex,
                        scaling.derivedUnit);
    (*out)->AddRef();
  });
}

// Writes the neutral scale 1 and offset 0 before the checks, so a caller that gets S_FALSE or an
// error still holds values that change nothing. S_FALSE means that the channel has no converter.
HRESULT STDMETHODCALLTYPE HostRecording::GetSampleScaling(ULONG, LONG record, LONG channel, double* scale,
                                                          double* offset) {
  if (!scale || !offset) return E_POINTER;
  *scale = 1.0;
  *offset = 0.0;
  log_.Add(L"recording.sample-scaling", std::to_wstring(record) + L" " + std::to_wstring(channel));
  if (!IsRecord(RecordOf(record)) || !IsChannel(channel)) return E_INVALIDARG;
  ChannelScaling scaling = ScalingOf(channel);
  // A channel of this kind stores no step of its own, so the step is worked out from the samples
  // it holds now.
  if (scaling.converter == Converter::kCoveringValues) {
    scaling.scale = CoveringStepOf(channel);
    scaling.offset = 0.0;
  }
  if (scaling.scale == 0.0) return S_FALSE;
  if (scaling.scalingOnlyInSetup && record != -2) return E_FAIL;
  *scale = scaling.scale;
  *offset = scaling.offset;
  return S_OK;
}

// The list grows just as far as the highest channel set, and the channels skipped on the way get
// default scalings.
void HostRecording::SetChannelScaling(LONG channel, const ChannelScaling& scaling) {
  if (channel < 0) return;
  if (static_cast<std::size_t>(channel) >= scalings_.size()) scalings_.resize(channel + 1);
  scalings_[channel] = scaling;
}

// Finds the channel's largest magnitude over the records that have it and turns that into a
// converter step. The scan is costly, so the step is kept with the data version and sample count
// it was made for. Appending 100 samples leaves the version alone but changes the count, and
// replacing a value does the reverse; either one forces a new scan.
double HostRecording::CoveringStepOf(LONG channel) {
  const auto index = static_cast<std::size_t>(channel);
  std::size_t samples = 0;
  for (const Rec::Record& record : data_.records)
    if (index < record.samples.size()) samples += record.samples[index].size();
  // Edits count in the data version; appended samples only in the channel's length.
  CoveringStep& kept = coveringSteps_[channel];
  if (kept.step == 0 || kept.version != dataVersion_ || kept.samples != samples) {
    double largest = 0;
    for (const Rec::Record& record : data_.records)
      if (index < record.samples.size()) largest = Rec::LargestMagnitude(record.samples[index], largest);
    kept = {dataVersion_, samples, Rec::CoveringConverterStep(largest)};
  }
  return kept.step;
}

// Writes the time as seconds, from the record's own start. With a start of 2 s and an interval of
// 0.001 s, sample 500 gives "2.500000 s". On entry *text must be null or a valid string, because
// the old one is freed.
HRESULT STDMETHODCALLTYPE HostRecording::FormatTime(ULONG, ULONG, const ZEF::HostTime* time, BSTR* text) {
  if (!time || !text) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    ZEF::SamplePosition position = {};
    if (TimeToPosition(time, &position) != S_OK) return E_INVALIDARG;
    double seconds = data_.records[position.record].startTime +
                     position.sample * data_.records[position.record].sampleInterval;
    // std::to_wstring's "%f" and " s", made without the C run-time's printf (whose big-number
    // arithmetic takes a lock per number) and without a string on the way; printf's own for a
    // value that is not finite, whose sign std::to_chars writes and printf does not.
    if (!std::isfinite(seconds)) {
      ReplaceBstr(text, std::to_wstring(seconds) + L" s");
      return S_OK;
    }
    char digits[kFixedTimeCharacters];
    const char* end = MVN::WriteFixed(digits, seconds, kTimeDecimals);
    // The two extra characters are for the space and the s. No room for a terminator is needed,
    // because the string is allocated by length.
    wchar_t characters[kFixedTimeCharacters + 2];
    // Digits, sign and point are plain ASCII, so copying each char into a wchar_t is a correct
    // conversion.
    wchar_t* out = std::copy(static_cast<const char*>(digits), end, characters);
    *out++ = L' ';
    *out++ = L's';
    if (*text) SysFreeString(*text);
    *text = SysAllocStringLen(characters, static_cast<UINT>(out - characters));
    if (!*text) return E_OUTOFMEMORY;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::GetDataInterface(ULONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::IHostDataObject*>(this);
  AddRef();
  return S_OK;
}

// Adds the sample to its record's start, counting a negative sample as 0. With lengths 100 and 50,
// record 1 and sample 20 give time 120.
HRESULT STDMETHODCALLTYPE HostRecording::PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) {
  if (!position || !time) return E_POINTER;
  if (!IsRecord(position->record)) return E_INVALIDARG;
  *time = HostTimeOf(StartOf(position->record) + static_cast<ULONGLONG>(std::max<LONG>(position->sample, 0)));
  return S_OK;
}

// Walks the records, taking each length off until the rest falls inside one. With lengths 100 and
// 50, time 120 leaves 20 and gives record 1, sample 20, while time 100 is already sample 0 of
// record 1. Time 150 fits no closed record and gives kNoPosition with S_FALSE. That is a success
// code, so callers must compare with S_OK.
HRESULT STDMETHODCALLTYPE HostRecording::TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) {
  if (!time || !position) return E_POINTER;
  ULONGLONG left = TimeValue(*time);
  for (LONG r = 0; r < RecordCount() && !IsEndOfData(*time); ++r) {
    // The open record takes every time past the recording's end.
    if (left < static_cast<ULONGLONG>(LengthOf(r)) || (IsOpen(r) && left <= 0x7FFFFFFF)) {
      *position = {static_cast<LONG>(left), r};
      return S_OK;
    }
    left -= static_cast<ULONGLONG>(LengthOf(r));
  }
  *position = {ZEF::kNoPosition, ZEF::kNoPosition};
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecording::CreateReader(ULONG, const ZEF::HostTime* start, const ZEF::HostTime* end,
                                                      LONG channel, ULONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!start || !end) return E_POINTER;
  ZEF::SamplePosition first = {};
  // The start must lie in a record; the end-of-data mark, or a time past a closed last record, is
  // refused here.
  if (TimeToPosition(start, &first) != S_OK || !HasChannel(channel)) return E_INVALIDARG;
  // The reader stays in the record its start falls in.
  LONG last = 0x7FFFFFFF;
  if (!IsEndOfData(*end)) {
    // The end is carried over as a distance from the start: start 120 at sample 20 and end 140
    // give a last sample of 40. An end at or before the start gives an empty span, and the cap
    // keeps the sum within a LONG.
    ULONGLONG endValue = TimeValue(*end), startValue = TimeValue(*start);
    last = endValue <= startValue ? first.sample
                                  : static_cast<LONG>(std::min<ULONGLONG>(first.sample + (endValue - startValue),
                                                                          0x7FFFFFFF));
  }
  return MVN::GuardedCall([&] {
    auto* reader = new ChannelReader(this, first.record, channel, first.sample, last, first.sample);
    reader->AddRef();
    *out = static_cast<ZEF::IEnumFloatEx*>(reader);
  });
}

// Each call makes a new document without a view. The document holds a reference to this recording
// and so keeps it alive until the caller lets go.
HRESULT STDMETHODCALLTYPE HostRecording::GetCalculationHost(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    auto* document = new HostDocument(this, nullptr);
    document->AddRef();
    *out = static_cast<ZEF::IHostDocument*>(document);
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::GetRecordCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = RecordCount();
  return S_OK;
}

// RecordOf translates the number before the check. The length is already 0 when a bad record is
// refused.
HRESULT STDMETHODCALLTYPE HostRecording::GetRecordLength(LONG, LONG record, LONG* length) {
  if (!length) return E_POINTER;
  *length = 0;
  record = RecordOf(record);
  if (!IsRecord(record)) return E_INVALIDARG;
  *length = LengthOf(record);
  return S_OK;
}

// The end is one past the last sample of the last record, so a last record of 50 samples gives
// sample 50. Without records *end stays as it was.
HRESULT STDMETHODCALLTYPE HostRecording::GetChannelEnd(ULONG, ZEF::SamplePosition* end) {
  if (!end) return E_POINTER;
  if (data_.records.empty()) return S_FALSE;
  *end = {LengthOf(RecordCount() - 1), RecordCount() - 1};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetChannelContainer(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::IHostChannelContainer*>(this);
  AddRef();
  return S_OK;
}

// The old text is replaced just on success; when a record or channel is refused, the caller's
// string stays untouched.
HRESULT STDMETHODCALLTYPE HostRecording::GetUnitText(ULONG, LONG record, LONG channel, BSTR* text) {
  if (!text) return E_POINTER;
  if (!IsRecord(RecordOf(record)) || !HasChannel(channel)) return E_INVALIDARG;
  const std::wstring* unit = calculationChannels_.Unit(channel);
  return MVN::GuardedCall([&] { ReplaceBstr(text, unit ? *unit : Wide(data_.channels[channel].unit)); });
}

// A record without samples on the channel answers S_FALSE and null. Otherwise the block object is
// the recording itself, whichever record and channel were asked for.
HRESULT STDMETHODCALLTYPE HostRecording::GetBlockObject(ULONG, LONG record, LONG channel, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const std::vector<float>* samples = Samples(record, channel);
  if (!samples || samples->empty()) return S_FALSE;
  return GetDataInterface(0, out);
}

HRESULT STDMETHODCALLTYPE HostRecording::GetSampleInterval(ULONG, LONG record, double* seconds) {
  return GetSampleInterval(record, seconds);
}

// Answers S_FALSE and leaves both ends alone when no range was set for the channel, so callers
// must have their own defaults ready.
HRESULT STDMETHODCALLTYPE HostRecording::GetDisplayRange(LONG channel, LONG, double* top, double* bottom) {
  if (!top || !bottom) return E_POINTER;
  for (const DisplayRange& range : displayRanges_) {
    if (range.channel != channel) continue;
    *top = range.top;
    *bottom = range.bottom;
    return S_OK;
  }
  return S_FALSE;
}

// Like CreateReader, but from positions instead of times. An end in another record lets the reader
// run to the end of the start's record: start sample 20 of record 1 with an end in record 2 gives
// 20 up to the largest LONG. An end before the start gives an empty span.
HRESULT STDMETHODCALLTYPE HostRecording::CreateSource(ULONG, LONG channel, const ZEF::SamplePosition* start,
                                                      const ZEF::SamplePosition* end, ULONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!start || !end) return E_POINTER;
  if (!IsRecord(start->record) || !Samples(start->record, channel)) return E_INVALIDARG;
  LONG first = std::max<LONG>(start->sample, 0);
  LONG last = end->record == start->record ? std::max(end->sample, first) : 0x7FFFFFFF;
  return MVN::GuardedCall([&] {
    auto* reader = new ChannelReader(this, start->record, channel, first, last, 0);
    reader->AddRef();
    *out = static_cast<ZEF::IEnumFloatEx*>(reader);
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) {
  ZEF::SamplePosition position = {sample, record};
  return PositionToTime(&position, time);
}

// Keeps at most one child for each type id, which is what lets Find stop at its first match. The
// recording holds a reference to an accepted child until its own destruction.
HRESULT STDMETHODCALLTYPE HostRecording::Attach(ZEF::IKymoDataChildData* child) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!child) return E_POINTER;
    if (FAILED(attachRefusal_)) return attachRefusal_;
    ULONG type = 0;
    if (FAILED(child->GetTypeId(&type))) return E_INVALIDARG;
    ZEF::IKymoDataChildData* existing = nullptr;
    if (Find(type, &existing) == S_OK) {
      // Find gave a reference just to show that the type is taken, so it has to be released again.
      existing->Release();
      return E_FAIL;
    }
    child->AddRef();
    children_.push_back(child);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::Find(ULONG typeId, ZEF::IKymoDataChildData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ZEF::IKymoDataChildData* child : children_) {
    ULONG type = 0;
    // A child that cannot name its type is passed over and does not end the search.
    if (FAILED(child->GetTypeId(&type)) || type != typeId) continue;
    *out = child;
    child->AddRef();
    return S_OK;
  }
  return E_FAIL;
}

// Overwrites the channel's entry or adds one, so a channel has at most one range in a list. The
// display ranges and the declared ones share this rule.
void HostRecording::SetRangeOf(std::vector<DisplayRange>& ranges, LONG channel, double top, double bottom) {
  for (DisplayRange& range : ranges)
    if (range.channel == channel) {
      range.top = top;
      range.bottom = bottom;
      return;
    }
  ranges.push_back({channel, top, bottom});
}

void HostRecording::SetDisplayRange(LONG channel, double top, double bottom) {
  SetRangeOf(displayRanges_, channel, top, bottom);
}

// Turns the ends that HandleMessage noted into values through the output's converter, as (end +
// offset) * scale: 100 and -100 with offset 0 and scale 0.5 show 50 and -50. A declaration is used
// once.
void HostRecording::ShowDeclaredDisplay(LONG channel, double scale, double offset) {
  auto declared = std::find_if(declaredDisplays_.begin(), declaredDisplays_.end(),
                               [&](const DisplayRange& range) { return range.channel == channel; });
  if (declared == declaredDisplays_.end()) return;
  const double top = (declared->top + offset) * scale, bottom = (declared->bottom + offset) * scale;
  // The ends were read above, because declared points into this list and is invalid after the
  // erase.
  declaredDisplays_.erase(declared);
  const bool range = IsDeclaredRange(top, bottom);
  log_.Add(L"recording.display", std::to_wstring(channel) + L" " + std::to_wstring(top) + L" " +
                                     std::to_wstring(bottom) + (range ? L"" : L" (no range)"));
  if (range && IsChannel(channel)) SetDisplayRange(channel, top, bottom);
}

void HostRecording::TakeOutputConverter(LONG channel, double scale, double offset) {
  if (!IsChannel(channel)) return;
  // The converter's lowest and highest steps are turned into values and tested like a declared
  // range. A scale of 0 makes both ends equal and so counts as no range.
  const bool range = IsDeclaredRange((offset - Rec::kConverterStepsEachSide) * scale,
                                     (offset + Rec::kConverterStepsEachSide) * scale);
  ChannelScaling scaling = ScalingOf(channel);
  // Without a usable range the channel goes over to a step that covers its values. Scale and
  // offset are then zeroed, as GetSampleScaling works the step out itself for this kind.
  scaling.converter = range ? Converter::kOutput : Converter::kCoveringValues;
  scaling.scale = range ? scale : 0.0;
  scaling.offset = range ? offset : 0.0;
  SetChannelScaling(channel, scaling);
}

HRESULT STDMETHODCALLTYPE HostView::GetSelection(ULONG, ZEF::SamplePosition* start, ZEF::SamplePosition* end) {
  if (!start || !end) return E_POINTER;
  *start = start_;
  *end = end_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostView::SetSelection(ULONG, const ZEF::SamplePosition* start,
                                                 const ZEF::SamplePosition* end) {
  if (!start || !end) return E_POINTER;
  start_ = *start;
  end_ = *end;
  return S_OK;
}

// Puts both ends on sample 0 of record 0 and sets the channel to -1. The value range set by
// SelectChannel is not reset.
HRESULT STDMETHODCALLTYPE HostView::ClearSelection() {
  start_ = end_ = {0, 0};
  channel_ = -1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostView::SelectChannel(ULONG, LONG channel, const ZEF::ValueRange* range) {
  if (!range) return E_POINTER;
  channel_ = channel;
  range_ = *range;
  return S_OK;
}

// The compression is written in either case; S_FALSE says that it is 0 or less and so not usable
// as a divisor.
HRESULT STDMETHODCALLTYPE HostView::GetCompression(double* samplesPerPixel) {
  if (!samplesPerPixel) return E_POINTER;
  *samplesPerPixel = compression_;
  return compression_ > 0 ? S_OK : S_FALSE;
}

HostDocument::HostDocument(HostRecording* recording, HostView* view, Framework* framework)
    : MessageHandlerOf(framework),
      recording_(recording),
      view_(view),
      printDocument_(new HostPrintDocument),
      container_(new HostDocumentContainer(framework)),
      framework_(framework) {
  // The recording has several interfaces, each with its own IUnknown, so the cast names the one to
  // count through. The destructor must release through the same one.
  if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  if (view_) view_->AddRef();
  printDocument_->AddRef();
  container_->AddRef();
}

HostDocument::~HostDocument() {
  container_->Release();
  printDocument_->Release();
  if (view_) view_->Release();
  if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
}

// The parent is the container made with this document, so there is one even when the document has
// no framework.
HRESULT STDMETHODCALLTYPE HostDocument::GetParent(ZEF::IHostDocument** out) {
  if (!out) return E_POINTER;
  container_->AddRef();
  *out = container_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetSubInterface(ZEF::IHostPrintDocument** out) {
  if (!out) return E_POINTER;
  *out = printDocument_;
  printDocument_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetServices(IUnknown** out) {
  // A null recording stays null through the cast, and GiveObject then answers E_NOINTERFACE.
  return GiveObject(static_cast<ZEF::IHostObjectStore*>(recording_), out);
}

HRESULT STDMETHODCALLTYPE HostDocument::GetHostObject(IUnknown** out) {
  return GiveObject(hostObject_.get(), out);
}

void HostDocument::SetHostObject(IUnknown* object) {
  // The new reference is taken before Out releases the old one. In the other order, setting the
  // same object again could destroy it before it is counted.
  if (object) object->AddRef();
  *hostObject_.Out() = object;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetHostView(IUnknown** out) {
  return GiveObject(view_, out);
}

HRESULT STDMETHODCALLTYPE HostDocument::GetTimeFormat(ULONG* format) {
  if (!format) return E_POINTER;
  *format = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetDataObject(IUnknown** out) {
  return GiveObject(static_cast<ZEF::IHostDataObject*>(recording_), out);
}

namespace {

// The framework id of the preview message: the document's framework's, or the registered
// framework's when the document has none (a document of live data).
ULONG PreviewMessageId(Framework* framework) {
  if (framework) return framework->FrameworkId(ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewMessage);
  HostPtr<ZEF::IGuidIdMap> ids;
  USHORT classId = 0;
  if (FAILED(CoGetClassObject(ZEF::CLSID_ZEFFrameWork, CLSCTX_INPROC_SERVER, nullptr, IID_IGuidIdMap,
                              reinterpret_cast<void**>(ids.Out()))) ||
      !ids || FAILED(ids->GetClassId(&ZEF::GUID_HostPreviewServices, &classId)))
    return 0;
  return (static_cast<ULONG>(classId) << 16) | ZEF::kHostPreviewMessage;
}

}  // namespace

// Takes a preview message, which puts a calculation on one of the recording's calculation
// channels. Just S_OK becomes 1; a message of another kind, one that is too short or one for an
// unknown channel gives 0.
LONG STDMETHODCALLTYPE HostDocument::HandleMessage(ZEF::IMessage* message) {
  if (!message || !recording_) return 0;
  return MVN::GuardedCall([&]() -> HRESULT {
           ULONG id = 0;
           // Messages come from the host's factory: its own record says how much data they hold.
           auto* hostMessage = dynamic_cast<Message*>(message);
           // The order matters: an id of 0 must fail before it is compared with a PreviewMessageId
           // that may be 0 as well, and the message's type must be known before its byte count is
           // read.
           if (FAILED(message->GetId(&id)) || id == 0 || id != PreviewMessageId(framework_) || !hostMessage ||
               hostMessage->Data()[0] < sizeof(ZEF::PreviewMessageData))
             return S_FALSE;
           // The record follows the byte count, at a 4-byte boundary.
           ZEF::PreviewMessageData data;
           // Copied instead of cast, because the structure can need a stricter alignment than the
           // 4 bytes its place in the message offers.
           std::memcpy(&data, hostMessage->Data().data() + 1, sizeof data);
           if (data.channelSelector != ZEF::kRecordingChannelSelector) return S_FALSE;
           return recording_->SetChannelCalculation(static_cast<LONG>(data.channelIndex), data.calculation,
                                                    TextOf(data.unit))
                      ? S_OK
                      : S_FALSE;
         }) == S_OK
             ? 1
             : 0;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetIntegerDisplayMode(LONG* mode) {
  if (!mode) return E_POINTER;
  *mode = displayMode_;
  return S_OK;
}

// Tests samplingSource_ before calling SamplingSource(), since that call would create a source
// merely to learn that it is not running.
HRESULT STDMETHODCALLTYPE HostDocument::IsSampling(VARIANT_BOOL* sampling) {
  if (!sampling) return E_POINTER;
  // Its own source playing, or the recording growing as the host plays into it.
  const bool growing = recording_ && recording_->BlockBeingRecorded() >= 0;
  *sampling = (samplingSource_ && SamplingSource().Sampling()) || growing ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetDeviceCount(ULONG, LONG* count) {
  if (!count) return E_POINTER;
  *count = samplingDevices_;
  return S_OK;
}

// Makes the source at its first use and keeps it, so that later callers share one state. HostPtr
// takes the document's reference to it.
TimedSamplingSource& HostDocument::SamplingSource() {
  if (!samplingSource_) samplingSource_ = HostPtr<TimedSamplingSource>(new TimedSamplingSource(recording_));
  return *samplingSource_.get();
}

HRESULT STDMETHODCALLTYPE HostDocument::GetSamplingSource(ZEF::ISamplingSource** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] { *out = &SamplingSource(); (*out)->AddRef(); });
}

HRESULT STDMETHODCALLTYPE HostDocument::Prepare(ULONG reserved, ULONG flags) {
  return MVN::GuardedCall(
      [&] { setupPreparations_.push_back(std::to_wstring(reserved) + L" " + HexText(flags)); });
}

}  // namespace ZefStandIn

namespace ZefStandIn {

namespace {

// Orders by record first and by sample within a record: sample 90 of record 1 comes before sample
// 5 of record 2.
bool Before(const HostRecording::StoredComment& c, LONG record, LONG sample) {
  return c.record < record || (c.record == record && c.sample < sample);
}

bool Presents(const std::vector<LONG>& channels, LONG channel) {
  return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

// Runs the action for the children that can generate comments and skips the others. It walks a
// copy of the list, since an action calls into the children and they may attach others meanwhile.
template <class Action>
void ForEachGenerator(const std::vector<ZEF::IKymoDataChildData*>& children, Action action) {
  for (ZEF::IKymoDataChildData* child : std::vector<ZEF::IKymoDataChildData*>(children)) {
    HostPtr<ZEF::IDynamicCommentGenerator> generator = HostPtr<ZEF::IDynamicCommentGenerator>::Query(child);
    if (generator) action(generator.get(), child);
  }
}

}  // namespace

HRESULT STDMETHODCALLTYPE HostRecording::RemoveTagged(ULONG tag) {
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(),
                                 [&](const StoredComment& c) { return c.tag == tag; }),
                  comments_.end());
  // Erasing a comment does not free its characters in commentTexts_, so the store is checked after
  // the removal.
  KeepCommentTextsSmall();
  return S_OK;
}

// The id is given here and not by the caller, so ids rise in the order in which comments are
// stored.
void HostRecording::StoreComment(StoredComment comment) {
  comment.id = nextCommentId_++;
  comments_.push_back(comment);
}

// Collects the channels on which the generators present the comments of this calculation channel.
// A channel named by two generators is listed once, and a generator that fails adds nothing.
std::vector<LONG> HostRecording::OutputChannelsOf(LONG generating) {
  std::vector<LONG> outputs;
  ForEachGenerator(children_, [&](ZEF::IDynamicCommentGenerator* generator, ZEF::IKymoDataChildData*) {
    MVN::Bitset channels;
    if (FAILED(generator->GetOutputChannels(0, generating, channels.Interface()))) return;
    // A word of the set holds 32 channels, so two words are tested for channels 0 to 63.
    for (int c = 0; c < channels.WordCount() * 32; ++c)
      if (channels.TestBit(c) && !Presents(outputs, c)) outputs.push_back(c);
  });
  return outputs;
}

// Makes the comments missing on an output channel by having the calculation channels behind it
// worked out. The span runs from first up to but not including end.
void HostRecording::GenerateComments(LONG channel, LONG record, LONG first, LONG end) {
  for (LONG generating : calculationChannels_.Indexes()) {
    if (generating == channel || !Presents(OutputChannelsOf(generating), channel)) continue;
    // The generator is asked before anything is made, and values that exist already are not made
    // again; otherwise each query would repeat the calculation.
    if (!NeedsComments(generating, channel, record, first, end) ||
        calculationChannels_.HasValues(*this, record, generating))
      continue;
    // The values are dropped on purpose: the call is made for the comments that are stored while
    // they are worked out.
    calculationChannels_.Values(*this, record, generating);
  }
}

// Gathers the comments of one record from first to last, both included, in order of sample. A tag
// of 0 takes every tag and a negative channel takes every channel. Comments of a generating
// channel are reported under the channel asked for, not under their own.
std::vector<HostRecording::ShownComment> HostRecording::CommentsShownOn(LONG channel, LONG record, LONG first,
                                                                       LONG last, ULONG tag) {
  std::vector<LONG> generating;
  if (channel >= 0) {
    // Has to run before the loop over comments_, because it can add to that list. The span's end
    // is exclusive there, hence the 1 added.
    GenerateComments(channel, record, first, last + 1);
    for (LONG c : calculationChannels_.Indexes())
      if (c != channel && Presents(OutputChannelsOf(c), channel)) generating.push_back(c);
  }
  std::vector<ShownComment> shown;
  for (const StoredComment& c : comments_) {
    if (c.record != record || c.sample < first || c.sample > last || (tag && c.tag != tag)) continue;
    // A comment stored on channel -1 belongs to the whole recording and shows on whichever channel
    // is asked.
    if (channel < 0 || c.channel == channel || c.channel == -1)
      shown.push_back({c, c.channel});
    else if (Presents(generating, c.channel))
      shown.push_back({c, channel});
  }
  // A stable sort keeps comments on the same sample in the order in which they were stored.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const ShownComment& a, const ShownComment& b) { return a.comment.sample < b.comment.sample; });
  return shown;
}

void HostRecording::RemoveCommentsOn(LONG channel) {
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(),
                                 [&](const StoredComment& c) { return c.channel == channel; }),
                  comments_.end());
  KeepCommentTextsSmall();
}

void HostRecording::DropGeneratedComments(LONG channel) {
  // The outputs are asked for first and used after the removal, when their generators are told
  // that records 0 up to RecordCount() have to be made again.
  const std::vector<LONG> outputs = OutputChannelsOf(channel);
  RemoveCommentsOn(channel);
  // What a generator made of the channel is gone: its output's records are to be made again.
  ForEachGenerator(children_, [&](ZEF::IDynamicCommentGenerator*, ZEF::IKymoDataChildData* child) {
    for (LONG output : outputs) child->ChannelRecordsChanged(0, 0, output, 0, 0, 0, 0, 0, 0, 0, RecordCount());
  });
}

// Returns false for a channel that is not a calculation channel. The comments made by the old
// calculation go before the new one is set, so the two are never mixed.
bool HostRecording::SetChannelCalculation(LONG channel, ZEF::ICalcEnum* calculation, const std::wstring& unit) {
  if (!calculationChannels_.Has(channel)) return false;
  log_.Add(L"recording.preview-calculation", std::to_wstring(channel) + L" " + unit);
  DropGeneratedComments(channel);
  calculationChannels_.SetCalculation(channel, calculation, unit);
  return true;
}

HRESULT STDMETHODCALLTYPE HostRecording::CreateCalculationChannel(ULONG, VARIANT_BOOL, ULONG, BSTR* name,
                                                                 ULONG* channelIndex, ULONG* channelSelector) {
  if (!channelIndex || !channelSelector) return E_POINTER;
  return MVN::GuardedCall([&] {
    const LONG index = calculationChannels_.Create(ChannelCount());
    *channelIndex = static_cast<ULONG>(index);
    *channelSelector = ZEF::kRecordingChannelSelector;
    // The name counts from 1 while the index counts from 0: index 4 becomes "Calculation 5".
    if (name) ReplaceBstr(name, L"Calculation " + std::to_wstring(index + 1));
    log_.Add(L"recording.calculation-channel", std::to_wstring(index));
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::CreateLiveSource(ULONG, ZEF::ITraceRecordSource** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    auto* live = new LiveSource(*this);
    live->AddRef();
    *out = live;
  });
}

// Undoes CreateCalculationChannel and takes the same pair of index and selector that it gave out.
// A selector of another kind or an unknown index is refused before anything changes.
HRESULT STDMETHODCALLTYPE HostRecording::ReleaseCalculationChannel(ULONG channelIndex, ULONG channelSelector) {
  const LONG index = static_cast<LONG>(channelIndex);
  if (channelSelector != ZEF::kRecordingChannelSelector || !calculationChannels_.Has(index)) return E_INVALIDARG;
  return MVN::GuardedCall([&] {
    // The outputs are read while the channel still exists. The generators are told to let them go
    // after its comments and values are gone.
    const std::vector<LONG> outputs = OutputChannelsOf(index);
    RemoveCommentsOn(index);
    calculationChannels_.Remove(index);
    for (LONG output : outputs) ReleaseOutputChannel(output);
    log_.Add(L"recording.release-calculation-channel", std::to_wstring(index));
  });
}

// Moves the texts still in use to a new store when the old one holds too much that no comment
// uses. Every comment is pointed at its new text before the old store is replaced, as the old
// texts end with it.
void HostRecording::KeepCommentTextsSmall() {
  size_t held = 0;
  for (const StoredComment& c : comments_) held += c.text.size();
  if (!commentTexts_.Wasteful(held)) return;
  TextBlocks texts;
  for (StoredComment& c : comments_) c.text = texts.Store(c.text);
  commentTexts_ = std::move(texts);
}

HRESULT STDMETHODCALLTYPE HostRecording::RemoveGenerated(LONG channel, ULONG tag) {
  // The whole recording is the record range from 0 up to the largest LONG.
  return RemoveGeneratedInRecords(channel, tag, 0, 0x7FFFFFFF);
}

HRESULT STDMETHODCALLTYPE HostRecording::RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) {
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(),
                                 [&](const StoredComment& c) {
                                   // The range includes first but not end, so first 2 and end 3
                                   // clear record 2 alone.
                                   return c.tag == tag && c.channel == channel && c.record >= first && c.record < end;
                                 }),
                  comments_.end());
  KeepCommentTextsSmall();
  return S_OK;
}

// Lists the comments with exactly this tag from a position onward, in order of position. Unlike
// CommentsShownOn it lets no calculation run, and a comment on channel -1 is found just when the
// channel asked for is negative. A negative limit means no limit.
HRESULT STDMETHODCALLTYPE HostRecording::EnumerateTagged(ULONG, LONG channel, const ZEF::SamplePosition* from,
                                                         LONG limit, ULONG tag, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!from) return E_POINTER;
  return MVN::GuardedCall([&] {
    // The channel's own comments and the generated ones presented on it.
    std::vector<LONG> generating;
    if (channel >= 0)
      for (LONG c : calculationChannels_.Indexes())
        if (c != channel && Presents(OutputChannelsOf(c), channel)) generating.push_back(c);
    const auto earlier = [](const ShownComment& a, const ShownComment& b) {
      return Before(a.comment, b.comment.record, b.comment.sample);
    };
    // Below the comments' count, the limit keeps only the earliest as they come, ties in their
    // stored order: a module that asks for the first of many holds one, not a copy of all.
    const bool bounded = limit >= 0 && static_cast<size_t>(limit) < comments_.size();
    // The order number is the comment's place among the matches and breaks ties between equal
    // positions, because a heap does not keep equal entries in order.
    struct Kept {
      ShownComment shown;
      size_t order;
    };
    const auto sooner = [&](const Kept& a, const Kept& b) {
      return earlier(a.shown, b.shown) || (!earlier(b.shown, a.shown) && a.order < b.order);
    };
    std::vector<Kept> kept;  // a heap, its latest first, while bounded
    std::vector<ShownComment> found;
    if (!bounded) found.reserve(comments_.size());
    size_t order = 0;
    // With a limit of 2 and samples 30, 10 and 20, the heap first holds 30 and 10; then 20 comes
    // sooner than 30 at the front and replaces it, leaving 10 and 20.
    const auto take = [&](ShownComment shown) {
      if (!bounded) return found.push_back(shown);
      Kept candidate{shown, order++};
      if (kept.size() < static_cast<size_t>(limit)) {
        kept.push_back(candidate);
        // The heap is ordered by sooner, so its front is the latest comment kept, which is the one
        // to give up for an earlier one.
        std::push_heap(kept.begin(), kept.end(), sooner);
      } else if (!kept.empty() && sooner(candidate, kept.front())) {
        std::pop_heap(kept.begin(), kept.end(), sooner);
        kept.back() = candidate;
        std::push_heap(kept.begin(), kept.end(), sooner);
      }
    };
    for (const StoredComment& c : comments_) {
      if (c.tag != tag || Before(c, from->record, from->sample)) continue;
      if (channel < 0 || c.channel == channel)
        take({c, c.channel});
      else if (Presents(generating, c.channel))
        take({c, channel});
    }
    if (bounded) {
      // Sorting the heap puts the earliest first, the same order as on the unbounded way.
      std::sort_heap(kept.begin(), kept.end(), sooner);
      for (const Kept& k : kept) found.push_back(k.shown);
    } else if (!std::is_sorted(found.begin(), found.end(), earlier)) {
      // Comments are mostly stored in position order already: then sorting changes nothing.
      std::stable_sort(found.begin(), found.end(), earlier);
    }
    auto* enumeration = new ShownCommentsSource(std::move(found));
    enumeration->AddRef();
    *out = enumeration;
  });
}

// Batches nest by counting; EndBatch answers E_UNEXPECTED when none is open, so the count cannot
// go below 0.
HRESULT STDMETHODCALLTYPE HostRecording::BeginBatch(ULONG) {
  ++openBatches_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::EndBatch() {
  if (openBatches_ == 0) return E_UNEXPECTED;
  --openBatches_;
  return S_OK;
}

// A comment may sit on the position just past the last sample, so sample 100 is accepted in a
// record of 100. Channel -1 stands for the whole recording and skips the channel check.
HRESULT STDMETHODCALLTYPE HostRecording::AddComment(ULONG, LONG channel, LONG sample, LONG record, ULONG tag, ULONG,
                                                    COLORREF color, MVN::IMVNString* text) {
  if (!IsRecord(record) || sample < 0 || sample > LengthOf(record) || (channel != -1 && !HasChannel(channel)))
    return E_INVALIDARG;
  return MVN::GuardedCall([&] {
    // A string of the shared layout gives its text in place; others through a copy.
    const wchar_t* units = text && text->GetImplementationTag() == MVN::kStringImplementationTag ? text->GetText() : nullptr;
    std::wstring copy;
    if (text && !units) copy = TextOf(text);
    // The view points into the caller's string or into copy, so the text must be stored before
    // either one goes. A null text is stored as an empty one.
    const std::wstring_view view = units ? std::wstring_view(units, static_cast<size_t>(text->Length())) : copy;
    StoreComment({channel, record, sample, tag, color, commentTexts_.Store(view)});
  });
}

// Overwrites samples in place and does not lengthen the record: five samples from position 8 in a
// record of 10 change two. The children are told afterwards, so they read the new values.
void HostRecording::EditSamples(LONG record, LONG channel, LONG first, const std::vector<float>& samples) {
  if (!IsRecord(record) || !IsChannel(channel) || first < 0) return;
  ++dataVersion_;
  std::vector<float>& target = data_.records[record].samples[channel];
  for (size_t i = 0; i < samples.size() && first + i < target.size(); ++i) target[first + i] = samples[i];
  std::vector<ZEF::IKymoDataChildData*> children = children_;
  for (ZEF::IKymoDataChildData* child : children)
    child->ChannelRecordsChanged(0, 0, channel, 0, 0, 0, 0, 0, 0, record, record + 1);
}

void HostRecording::InsertRecord(LONG index, Rec::Record record) {
  ++dataVersion_;
  // An index outside the recording is moved to its nearest end, so a large one appends.
  index = std::clamp<LONG>(index, 0, RecordCount());
  // Comments from this record on move up by one with their records; without this they would belong
  // to the record before.
  for (StoredComment& c : comments_)
    if (c.record >= index) ++c.record;
  data_.records.insert(data_.records.begin() + index, std::move(record));
  std::vector<ZEF::IKymoDataChildData*> children = children_;
  // An insertion at 2 is announced as 2 and 3, while RemoveRecord announces the removal of record
  // 2 as 3 and 2.
  for (ZEF::IKymoDataChildData* child : children) child->RecordsChanged(0, index, index + 1);
}

void HostRecording::RemoveRecord(LONG index) {
  if (!IsRecord(index)) return;
  ++dataVersion_;
  // The removed record's comments go before the others are renumbered. The other way round, those
  // of the next record would get this index and be erased too.
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(),
                                 [&](const StoredComment& c) { return c.record == index; }),
                  comments_.end());
  KeepCommentTextsSmall();
  for (StoredComment& c : comments_)
    if (c.record > index) --c.record;
  data_.records.erase(data_.records.begin() + index);
  std::vector<ZEF::IKymoDataChildData*> children = children_;
  for (ZEF::IKymoDataChildData* child : children) child->RecordsChanged(0, index + 1, index);
}

void HostRecording::ReleaseOutputChannel(LONG channel) {
  ForEachGenerator(children_, [&](ZEF::IDynamicCommentGenerator* generator, ZEF::IKymoDataChildData*) {
    generator->Notify(0x80000000, channel, 0, 0);
  });
}

// Asks the generators until one answers S_OK; after that the rest are not called. S_FALSE and
// errors both count as no need.
bool HostRecording::NeedsComments(LONG channel, LONG outputChannel, LONG record, LONG first, LONG end) {
  bool needed = false;
  ForEachGenerator(children_, [&](ZEF::IDynamicCommentGenerator* generator, ZEF::IKymoDataChildData*) {
    needed = needed || generator->NeedsGeneration(0, channel, outputChannel, 0, record, first, end) == S_OK;
  });
  return needed;
}

}  // namespace ZefStandIn

namespace ZefStandIn {

// A channel without a calculation of its own answers S_FALSE and null, not an error.
HRESULT STDMETHODCALLTYPE HostRecording::GetCalculation(ULONG, LONG channel, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CalculatedChannel* calculation = CalculationOf(channel);
  if (!calculation) return S_FALSE;
  *out = static_cast<ZEF::IHostCalculationType*>(calculation);
  calculation->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetChannelCount(ULONG code, LONG* count) {
  if (!count) return E_POINTER;
  // An answer set beforehand for this code goes before the real count.
  auto answer = channelCountAnswers_.find(code);
  *count = answer != channelCountAnswers_.end() ? answer->second : ChannelCount();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetChannelTitle(ULONG, LONG channel, ULONG, MVN::IMVNString** title) {
  if (!title) return E_POINTER;
  *title = nullptr;
  if (!IsChannel(channel)) return S_FALSE;
  return MVN::GuardedCall([&] {
    *title = new HostString(Wide(data_.channels[channel].name));
    (*title)->AddRef();
  });
}

// Finds the channels calculated from this one. With channel 1 made from 0 and channel 2 made from
// 1, asking for 0 gives 1 and 2 when recursive, and 1 alone otherwise.
HRESULT STDMETHODCALLTYPE HostRecording::GetDependents(ULONG, LONG channel, ULONG, VARIANT_BOOL recursive,
                                                       MVN::IMVNBitset* first, MVN::IMVNBitset*) {
  if (!first) return E_POINTER;
  return MVN::GuardedCall([&] {
    // Grown outward from the channel: a calculated channel depends on what any of its
    // sources is or depends on.
    std::vector<bool> dependent(static_cast<size_t>(std::max<LONG>(ChannelCount(), 0)), false);
    std::vector<LONG> reached = {channel};
    for (size_t next = 0; next < reached.size(); ++next) {
      for (CalculatedChannel* calculation : calculations_) {
        LONG c = calculation->Channel();
        // A channel already marked is not taken up again, so the search ends even if calculations
        // refer to each other in a circle.
        if (!IsChannel(c) || dependent[static_cast<size_t>(c)]) continue;
        for (const ZEF::CalcSourceInfo& source : calculation->Host().Sources()) {
          if (source.channel != reached[next]) continue;
          dependent[static_cast<size_t>(c)] = true;
          // Appending to the list being walked is what carries the search further; without
          // recursion it holds just the first channel and one pass is made.
          if (recursive) reached.push_back(c);
          break;
        }
      }
    }
    // The cast below is valid for this one kind of set alone.
    if (first->GetImplementationKind() != MVN::kBitsetImplementationKind) return;
    auto* set = static_cast<MVN::BitsetRep*>(first);
    // Channel 35 is bit 3 of word 1. Bits are added to what the set already holds, and channels
    // past its last word are left out.
    for (size_t c = 0; c < dependent.size(); ++c)
      if (dependent[c] && c / 32 < set->WordCount()) set->Words()[c / 32] |= 1u << (c % 32);
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::Prepare(ULONG a1, LONG record, ULONG hostValue) {
  return MVN::GuardedCall([&] {
    preparations_.push_back(std::to_wstring(a1) + L" " + std::to_wstring(record) + L" " + std::to_wstring(hostValue));
  });
}

// Takes two kinds of message. A calculation message is applied at once; a display message is
// merely noted until ShowDeclaredDisplay has the converter to turn its ends into values.
LONG STDMETHODCALLTYPE HostRecording::HandleMessage(ZEF::IMessage* message) {
  if (!message) return 0;
  if (ChannelCalcMessage* calculation = ChannelCalcMessage::Of(message))
    return ApplyChannelCalcMessage(calculation->ClassId(), calculation->Channel(), calculation->Settings()) ? 1 : 0;
  ULONG id = 0;
  message->GetId(&id);
  const void* block = nullptr;
  if (id != ZEF::kMessageChannelDisplay || FAILED(message->GetParameters(&block)) || !block) return 0;
  // {817, channel} and two doubles.
  const auto* words = static_cast<const ULONG*>(block);
  const LONG channel = static_cast<LONG>(words[1]);
  double range[2] = {};
  // Copied bytewise, because the block is known here as 4-byte words and the doubles may not be
  // aligned for direct reading.
  std::memcpy(range, words + 2, sizeof range);
  log_.Add(L"recording.settings-accepted", std::to_wstring(words[0]) + L" " + std::to_wstring(channel) + L" " +
                                               std::to_wstring(range[0]) + L" " + std::to_wstring(range[1]));
  SetRangeOf(declaredDisplays_, channel, range[0], range[1]);
  return 1;
}

// An unknown preference gives 0 with S_FALSE, which tells it apart from one whose value is 0.
HRESULT STDMETHODCALLTYPE HostRecording::GetInteger(ULONG id, LONG* value) {
  if (!value) return E_POINTER;
  auto found = preferences_.find(id);
  *value = found == preferences_.end() ? 0 : found->second;
  return found == preferences_.end() ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::MapColor(ULONG value, COLORREF* color) {
  if (!color) return E_POINTER;
  *color = value;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::Store(IUnknown*, IUnknown* object) {
  if (!object) return E_POINTER;
  return MVN::GuardedCall([&] {
    // A calculation message takes effect when it is stored, in the same way as one that arrives
    // through HandleMessage. The object is then kept like others until the recording goes.
    if (ChannelCalcMessage* message = ChannelCalcMessage::Of(object))
      ApplyChannelCalcMessage(message->ClassId(), message->Channel(), message->Settings());
    object->AddRef();
    stored_.push_back(object);
  });
}

bool HostRecording::ApplyChannelCalcMessage(ULONG classId, LONG channel, ZEF::IPersistObject* settings) {
  CalculatedChannel* calculation = CalculationOf(channel);
  if (!calculation) return false;
  log_.Add(L"recording.channelcalc", HexText(classId) + L" " + std::to_wstring(channel));
  if (classId == 0) {
    // This can destroy the calculation, so the pointer found above must not be used after it.
    TurnOffCalculation(channel);
  } else if (settings) {
    calculation->SetSettings(settings);
  }
  return true;
}

// Adds a channel to every record and returns its index. Its samples are NaN, meaning no value yet,
// and its step will be worked out from the values it gets.
LONG HostRecording::AddChannel(const std::wstring& name, const std::wstring& unit) {
  data_.channels.push_back({Utf8(name), Utf8(unit)});
  for (Rec::Record& record : data_.records) {
    // The length is read before the lists change. After the push, three channels mean that a
    // record should hold two lists; lists it lacks are filled with zeros, so that the new one
    // lands at the right index.
    size_t length = static_cast<size_t>(record.Length());
    record.samples.resize(data_.channels.size() - 1, std::vector<float>(length, 0.0f));
    record.samples.emplace_back(length, std::numeric_limits<float>::quiet_NaN());
  }
  ChannelScaling covering;
  covering.converter = Converter::kCoveringValues;
  SetChannelScaling(ChannelCount() - 1, covering);
  return ChannelCount() - 1;
}

// Just the last channel can go, as removing another would shift the indexes that comments, ranges
// and calculations refer to. What is kept under this index is removed too, or the next channel
// added would inherit it.
bool HostRecording::RemoveLastChannel(LONG channel) {
  if (!IsChannel(channel) || channel != ChannelCount() - 1) return false;
  TurnOffCalculation(channel);
  RemoveCommentsOn(channel);
  for (std::vector<DisplayRange>* ranges : {&displayRanges_, &declaredDisplays_})
    ranges->erase(std::remove_if(ranges->begin(), ranges->end(),
                                 [&](const DisplayRange& range) { return range.channel == channel; }),
                  ranges->end());
  if (static_cast<std::size_t>(channel) < scalings_.size()) scalings_.resize(static_cast<std::size_t>(channel));
  coveringSteps_.erase(channel);
  for (Rec::Record& record : data_.records)
    if (record.samples.size() > static_cast<std::size_t>(channel))
      record.samples.resize(static_cast<std::size_t>(channel));
  data_.channels.pop_back();
  ++dataVersion_;
  return true;
}

void HostRecording::SetChannelName(LONG channel, const std::wstring& name) {
  if (IsChannel(channel)) data_.channels[channel].name = Utf8(name);
}

void HostRecording::SetChannelUnit(LONG channel, const std::wstring& unit) {
  if (IsChannel(channel)) data_.channels[channel].unit = Utf8(unit);
}

// Sets the samples to NaN instead of removing them, so the record keeps its length and later
// values can still be stored in place.
void HostRecording::ClearChannel(LONG record, LONG channel) {
  if (!IsRecord(record) || !IsChannel(channel)) return;
  ++dataVersion_;
  std::vector<float>& samples = data_.records[record].samples[channel];
  std::fill(samples.begin(), samples.end(), std::numeric_limits<float>::quiet_NaN());
}

// Failure has two forms. If the calculation cannot be made, the answer is -1 and no channel stays.
// If it is made but cannot be computed, the channel stays and its index is returned with the
// failure in *result, so callers should look at both.
LONG HostRecording::AddCalculatedChannel(ZEF::ICalculationClass* calculationClass, ZEF::IPersistObject* settings,
                                         HRESULT* result) {
  HRESULT ignored = S_OK;
  HRESULT& outcome = result ? *result : ignored;
  // The channel must exist first, because the calculation is created for its index.
  LONG channel = AddChannel(L"", L"");
  CalculatedChannel* calculation = nullptr;
  outcome = CalculatedChannel::Create(*this, channel, calculationClass, settings, &calculation);
  if (FAILED(outcome)) {
    RemoveLastChannel(channel);
    return -1;
  }
  calculations_.push_back(calculation);
  outcome = calculation->Compute();
  return channel;
}

CalculatedChannel* HostRecording::CalculationOf(LONG channel) const {
  for (CalculatedChannel* calculation : calculations_)
    if (calculation->Channel() == channel) return calculation;
  return nullptr;
}

HRESULT HostRecording::RecalculateChannel(LONG channel) {
  CalculatedChannel* calculation = CalculationOf(channel);
  return calculation ? calculation->Compute() : E_INVALIDARG;
}

void HostRecording::TurnOffCalculation(LONG channel) {
  auto found = std::find_if(calculations_.begin(), calculations_.end(),
                            [&](CalculatedChannel* c) { return c->Channel() == channel; });
  if (found == calculations_.end()) return;
  CalculatedChannel* calculation = *found;
  // Taken off the list before it is detached and released, so that CalculationOf cannot return it
  // during those calls. The iterator is not used after this line.
  calculations_.erase(found);
  calculation->Detach();
  calculation->Release();
}

void HostRecording::RemoveCalculations() {
  std::vector<CalculatedChannel*> calculations;
  // The list is emptied before the first Detach, so a call that comes back into the recording
  // finds no calculation that is half gone.
  calculations.swap(calculations_);
  for (CalculatedChannel* calculation : calculations) {
    calculation->Detach();
    calculation->Release();
  }
}

// Writes a calculation's results over samples that already exist. In a record of 100, five values
// from position 98 store two and the rest are dropped. The raised version makes CoveringStepOf
// scan the channel again.
void HostRecording::StoreCalculatedValues(LONG channel, LONG record, LONG first, ULONG count, const float* values) {
  if (!IsRecord(record) || !IsChannel(channel) || first < 0) return;
  ++dataVersion_;
  std::vector<float>& samples = data_.records[record].samples[channel];
  for (ULONG i = 0; i < count && static_cast<size_t>(first) + i < samples.size(); ++i) samples[first + i] = values[i];
}

}  // namespace ZefStandIn
