/*
 * Runs one formula in the engine over a single record and collects the events it yields. The
 * formula is loaded into a fresh calculation, a sample source is opened per channel, and the
 * calculation is set up with them, started and then asked for its event output, which is read in
 * batches until it ends. Failures leave as FormulaEventsError, with the engine's own text where it
 * refused the formula or the run.
 */
#include "platform/kymora/FormulaEvents.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/kymora/BatchOptions.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"

namespace Kymora {

namespace {

using ZefStandIn::HostPtr;

// Reading events: records fetched per call, and the engine's "no limit" position.
constexpr ULONG kEventBatch = 256;
constexpr LONG kNoLimit = 0x7FFFFFFF;
// The data object's code for a record's samples.
constexpr ULONG kRecordSamples = 0xC0001100;

// Only failing codes throw, so a success code other than S_OK passes through and the read loop can
// take it as the end.
void Check(HRESULT result, const std::string& what) {
  if (!FAILED(result)) return;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  throw FormulaEventsError(what + " failed (" + text + ")");
}

std::string EngineError(ZEF::ICalcEnum* calculation) {
  return Utf8(static_cast<ZefStandIn::Engine::Calculation*>(calculation)->Error());
}

}  // namespace

std::vector<FormulaEvent> FormulaEvents(ZefStandIn::Framework& framework, IUnknown* dataObject,
                                        const std::wstring& formula, LONG record, const std::vector<LONG>& channels,
                                        double interval) {
  std::vector<FormulaEvent> events;
  FormulaEvents(framework, dataObject, formula, record, channels, interval, events);
  return events;
}

void FormulaEvents(ZefStandIn::Framework& framework, IUnknown* dataObject, const std::wstring& formula, LONG record,
                   const std::vector<LONG>& channels, double interval, std::vector<FormulaEvent>& events) {
  events.clear();
  HostPtr<ZEF::ICalcEnum> calculation;
  Check(ZefStandIn::CreateFormulaCalculation(framework, dataObject, calculation.Out()), "creating a calculation");
  HostPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(formula));
  if (FAILED(calculation->Load(text.get(), nullptr)))
    throw FormulaEventsError("the engine refused the formula " + Utf8(formula) + ": " + EngineError(calculation.get()));
  // These own the references, while raw only borrows the pointers for the array Setup takes, so
  // sources has to stay alive while raw is used.
  std::vector<HostPtr<IUnknown>> sources(channels.size());
  std::vector<IUnknown*> raw;
  HostPtr<ZEF::IHostChannelData> data = HostPtr<ZEF::IHostChannelData>::Query(dataObject);
  for (size_t i = 0; i < channels.size(); ++i) {
    ZEF::SamplePosition from = {0, record}, to = {kNoLimit, record};
    Check(data->CreateSource(kRecordSamples, channels[i], &from, &to, 0, sources[i].Out()), "reading the channel");
    raw.push_back(sources[i].get());
  }
  if (FAILED(calculation->Setup(record, static_cast<ULONG>(raw.size()), raw.data(), nullptr, interval, 0)) ||
      FAILED(calculation->Start(0)))
    throw FormulaEventsError("the engine could not run " + Utf8(formula) + ": " + EngineError(calculation.get()));
  HostPtr<ZEF::IEnumEventEx> output = HostPtr<ZEF::IEnumEventEx>::Query(calculation.get());
  if (!output) throw FormulaEventsError("the formula " + Utf8(formula) + " gives no events");
  ULONG size = 0;
  Check(output->GetRecordSize(&size), "asking the event size");
  // Records may be longer than FormulaEvent but not shorter: the engine's size is the stride and
  // only the leading bytes are copied. With 24-byte records, event 2 starts at byte 48 and its
  // first 16 bytes are taken.
  if (size < sizeof(FormulaEvent)) throw FormulaEventsError("events of " + std::to_string(size) + " bytes");
  std::vector<std::uint8_t> buffer(size * kEventBatch);
  for (;;) {
    ULONG count = 0;
    LONG position = 0;
    HRESULT result = output->Next(static_cast<ULONG>(buffer.size()), kNoLimit, buffer.data(), &count, &position);
    Check(result, "reading the events of " + Utf8(formula));
    for (ULONG i = 0; i < count; ++i) {
      FormulaEvent event;
      std::memcpy(&event, buffer.data() + i * size, sizeof event);
      events.push_back(event);
    }
    // Tested after the copy, so events delivered together with a code other than S_OK are kept; an
    // empty batch ends the loop too.
    if (result != S_OK || count == 0) break;
  }
  calculation->Stop();
}

}  // namespace Kymora
