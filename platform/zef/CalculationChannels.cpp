/*
 * Serves the values of calculation channels on demand and keeps them per channel and record. A
 * reader's call to Values goes to HasValues, which compares the kept entry with the recording's
 * data version and the record's length, and Evaluate runs the calculation when they differ.
 * Setting another calculation clears the kept records, since neither comparison would notice that
 * change.
 */
#include "platform/zef/CalculationChannels.h"

#include <algorithm>
#include <limits>

#include "platform/zef/HostRecording.h"
#include "platform/zef/engine/Calculation.h"

namespace ZefStandIn {

namespace {

constexpr ULONG kValueBatch = 1024;
constexpr ULONG kEventBatch = 16;
constexpr ULONG kEventBytes = 64;  // room for one event of any kind the engine hands out

// A failed query counts as length 0, so such a record is treated as empty and no calculation runs
// over it.
LONG RecordLength(HostRecording& recording, LONG record) {
  LONG length = 0;
  return SUCCEEDED(recording.GetRecordLength(static_cast<LONG>(ZEF::kWholeRecord), record, &length)) ? length : 0;
}

}  // namespace

LONG CalculationChannels::Create(LONG first) {
  // next_ does not go down when a channel is removed, which keeps old indexes from coming back:
  // Create(8) on a new object gives 8, and after Remove(8) another Create(8) gives 9.
  const LONG index = std::max(first, next_);
  channels_[index];
  next_ = index + 1;
  return index;
}

bool CalculationChannels::Remove(LONG index) { return channels_.erase(index) != 0; }

std::vector<LONG> CalculationChannels::Indexes() const {
  std::vector<LONG> indexes;
  for (const auto& entry : channels_) indexes.push_back(entry.first);
  return indexes;
}

void CalculationChannels::TakeIds(const CalculationChannels& other) {
  // An index already present here keeps its calculation and values; just its unit is overwritten.
  for (const auto& entry : other.channels_) channels_[entry.first].unit = entry.second.unit;
  next_ = std::max(next_, other.next_);
}

bool CalculationChannels::SetCalculation(LONG index, ZEF::ICalcEnum* calculation, const std::wstring& unit) {
  auto found = channels_.find(index);
  if (found == channels_.end()) return false;
  // Writing through the raw slot below counts nothing, so the reference the channel holds is taken
  // here.
  if (calculation) calculation->AddRef();
  *found->second.calculation.Out() = calculation;
  found->second.unit = unit;
  found->second.records.clear();
  return true;
}

bool CalculationChannels::HasCalculation(LONG index) const {
  auto found = channels_.find(index);
  return found != channels_.end() && found->second.calculation;
}

ZEF::ICalcEnum* CalculationChannels::Calculation(LONG index) const {
  auto found = channels_.find(index);
  return found != channels_.end() ? found->second.calculation.get() : nullptr;
}

const std::wstring* CalculationChannels::Unit(LONG index) const {
  auto found = channels_.find(index);
  return found == channels_.end() ? nullptr : &found->second.unit;
}

void CalculationChannels::DropValues(LONG index) {
  auto found = channels_.find(index);
  if (found != channels_.end()) found->second.records.clear();
}

bool CalculationChannels::HasValues(const HostRecording& recording, LONG record, LONG index) const {
  auto found = channels_.find(index);
  if (found == channels_.end()) return false;
  auto kept = found->second.records.find(record);
  return kept != found->second.records.end() && kept->second.version == recording.DataVersion() &&
         kept->second.length == RecordLength(const_cast<HostRecording&>(recording), record);
}

// The pointer leads into the kept entry: it is good until the channel is removed, its values are
// dropped, its calculation is set or the record is evaluated again.
const std::vector<float>* CalculationChannels::Values(HostRecording& recording, LONG record, LONG index) {
  auto found = channels_.find(index);
  if (found == channels_.end() || record < 0 || record >= recording.RecordCount()) return nullptr;
  Channel& channel = found->second;
  // Inserting into a std::map leaves references to other entries valid, so kept survives when the
  // evaluation causes further records to be added.
  Kept& kept = channel.records[record];
  // A formula that reads its own channel arrives here again; the empty vector ends what would
  // otherwise be an endless recursion.
  if (channel.evaluating) {
    static const std::vector<float> none;
    return &none;
  }
  if (!HasValues(recording, record, index)) Evaluate(recording, record, channel, kept);
  return &kept.values;
}

void CalculationChannels::Evaluate(HostRecording& recording, LONG record, Channel& channel, Kept& kept) {
  const LONG length = RecordLength(recording, record);
  kept.version = recording.DataVersion();
  kept.length = length;
  // Samples the calculation does not deliver stay NaN. Without a calculation the NaN array itself
  // is the kept result.
  kept.values.assign(static_cast<size_t>(std::max<LONG>(length, 0)), std::numeric_limits<float>::quiet_NaN());
  ZEF::ICalcEnum* calculation = channel.calculation.get();
  if (!calculation || length <= 0) return;
  ++evaluations_;
  channel.evaluating = true;
  // One reader of the record per channel the formula names.
  std::vector<HostPtr<IUnknown>> readers;
  std::vector<IUnknown*> sources;
  if (auto* formula = dynamic_cast<Engine::Calculation*>(calculation)) {
    for (int number : formula->Channels()) {
      HostPtr<IUnknown> reader;
      const ZEF::SamplePosition from = {0, record}, to = {length, record};
      // Channel numbers in a formula start at 1, so Ch 3 opens channel 2. The readers vector holds
      // the references until after Stop, while sources has bare pointers in the same order.
      recording.CreateSource(ZEF::kWholeRecord, number - 1, &from, &to, 0, reader.Out());
      sources.push_back(reader.get());
      readers.push_back(std::move(reader));
    }
  }
  double interval = 0;
  recording.GetSampleInterval(record, &interval);
  const bool started =
      SUCCEEDED(calculation->Setup(record, static_cast<ULONG>(sources.size()), sources.data(), nullptr, interval, 0)) &&
      SUCCEEDED(calculation->Start(0));
  if (started) {
    if (auto values = HostPtr<ZEF::IEnumFloatEx>::Query(calculation)) {
      ULONG done = 0;
      // A record of 2500 samples is asked for as 1024, 1024 and 452. A short read just moves done
      // on by what came; a failure or an empty read ends the loop.
      while (done < static_cast<ULONG>(length)) {
        ULONG read = 0;
        const ULONG want = std::min<ULONG>(kValueBatch, static_cast<ULONG>(length) - done);
        const HRESULT result = values->Next(want, kept.values.data() + done, &read);
        done += std::min(read, want);
        if (FAILED(result) || read == 0) break;
      }
    } else if (auto events = HostPtr<ZEF::IEnumEventEx>::Query(calculation)) {
      std::vector<unsigned char> buffer(kEventBatch * kEventBytes);
      for (LONG at = 0; at < length;) {
        ULONG count = 0;
        LONG position = 0;
        const HRESULT result =
            events->Next(static_cast<ULONG>(buffer.size()), length, buffer.data(), &count, &position);
        // The position must advance on each pass, or the loop would not end.
        if (result != S_OK || position <= at) break;
        at = position;
      }
    }
  }
  calculation->Stop();
  channel.evaluating = false;
}

}  // namespace ZefStandIn
