#include "platform/kymora/interactive/AnalysisStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/kymora/AnalysisFormulas.h"
#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/DocumentSettings.h"
#include "platform/kymora/FormulaEvents.h"
#include "platform/kymora/HostSession.h"
#include "platform/kymora/Measurements.h"
#include "platform/kymora/interactive/OpenedRecording.h"

namespace Kymora {

namespace {

// Lengths are named to the millisecond, the selection's precision on the status line.
constexpr double kMillisecondsPerSecond = 1000.0;

std::wstring Counted(long long count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

// A setting's value as a user types it: 20, 0.25, 1e+300.
std::wstring Number(double value) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%g", value);
  return text;
}

// A length in seconds to the millisecond, without trailing zeros: "0.3 s", "0.008 s", "180 s"
// (15 digits, all a double holds: the rounded value, not the binary fraction beyond it).
std::wstring Seconds(double seconds) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%.15g s", std::round(seconds * kMillisecondsPerSecond) / kMillisecondsPerSecond);
  return text;
}

// The part of the channel the document analysed, records first to last of those the
// recording holds, as the status line names it, with its length (the seconds of its
// samples): the whole channel; else the selection, where the document analyses that; else
// the data acquired by sampling, where the range lies in them (an online analysis's); else,
// a stored range that is none of these, the part analysed.
std::wstring AnalysedPart(OpenedRecording& recording, const DocumentSettings& settings, LONG first, LONG last) {
  const auto& data = recording.Chain().Recording().Data();
  const auto channel = static_cast<size_t>(settings.Channel());
  const auto lengthOf = [&](LONG record) {
    const auto& samples = data.records[static_cast<size_t>(record)].samples;
    return channel < samples.size() ? static_cast<LONG>(samples[channel].size()) : 0;
  };
  // An end of record -1 (the open end of an online analysis) or past the records the
  // recording holds is the channel's end.
  const bool toTheEnd = settings.RangeEndRecord() < 0 || settings.RangeEndRecord() > last;
  double seconds = 0;
  for (LONG r = first; r <= last; ++r) {
    const LONG length = lengthOf(r);
    const LONG from = r == settings.RangeStartRecord() ? std::clamp<LONG>(settings.RangeStartSample(), 0, length) : 0;
    const LONG to =
        r == settings.RangeEndRecord() ? std::clamp<LONG>(settings.RangeEndSample(), from, length) : length;
    seconds += (to - from) * data.records[static_cast<size_t>(r)].sampleInterval;
  }
  const LONG records = static_cast<LONG>(data.records.size());
  const bool whole = first == 0 && settings.RangeStartSample() <= 0 && last == records - 1 &&
                     (toTheEnd || settings.RangeEndSample() >= lengthOf(last));
  const wchar_t* part = whole                                           ? L"the whole channel"
                        : !settings.WholeChannel()                      ? L"the selection"
                        : first >= records - recording.AcquiredRecords() ? L"the data acquired by sampling"
                                                                        : L"the part analysed";
  return part + (L" (" + Seconds(seconds) + L")");
}

// The settings of the recording's first module document as it saves them; nothing without a
// document or when its stream holds no settings the host reads.
std::optional<DocumentSettings> FirstDocumentSettings(OpenedRecording& recording) {
  if (recording.Documents().empty()) return std::nullopt;
  try {
    return DocumentSettings(recording.SaveDocuments(false).front().bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "Analysis of CHANNEL: " for the document's analysed channel; nothing when the recording has
// no such channel.
std::optional<std::wstring> AnalysisTitle(OpenedRecording& recording, LONG channel) {
  const auto& channels = recording.Chain().Recording().Data().channels;
  if (channel < 0 || static_cast<size_t>(channel) >= channels.size()) return std::nullopt;
  const std::string& name = channels[static_cast<size_t>(channel)].name;
  return L"Analysis of " + (name.empty() ? L"Channel " + std::to_wstring(channel + 1) : Wide(name)) + L": ";
}

}  // namespace

std::optional<std::wstring> AnalysisFound(HostSession& session, OpenedRecording& recording) {
  const std::optional<DocumentSettings> saved = FirstDocumentSettings(recording);
  if (!saved) return std::nullopt;
  const DocumentSettings& settings = *saved;
  if (!settings.AnalysisPresent()) return std::wstring();
  try {
    const auto& data = recording.Chain().Recording().Data();
    const LONG channel = settings.Channel();
    const std::optional<std::wstring> titled = AnalysisTitle(recording, channel);
    if (!titled) return std::nullopt;
    const std::wstring& title = *titled;
    long long cycles = 0, groups = 0;
    std::vector<LONG> channels = {channel};
    if (UsesEcg(settings)) channels.push_back(settings.Int("ecgChannel") - 1);
    const PressureKind type = settings.Arterial() ? PressureKind::kArterial : PressureKind::kVentricular;
    IUnknown* dataObject = static_cast<ZEF::IHostDataObject*>(&recording.Chain().Site());
    // The records of the range the recording holds: an end of record -1 is the open end of an
    // online analysis. A range that begins past them lay in data acquired by sampling, which
    // the document does not keep: the recording reopened without them holds none of it.
    const LONG records = static_cast<LONG>(data.records.size());
    const LONG first = std::max<LONG>(settings.RangeStartRecord(), 0);
    const LONG last =
        settings.RangeEndRecord() < 0 ? records - 1 : std::min<LONG>(settings.RangeEndRecord(), records - 1);
    if (first > last)
      return title + L"it was of data acquired by sampling, which the document does not keep (record " +
             std::to_wstring(first + 1) + L" on; the recording has " + Counted(records, L"record", L"records") +
             L"): Analyze, or OK in Settings, analyses the recording.";
    for (LONG r = first; r <= last; ++r) {
      const double interval = data.records[static_cast<size_t>(r)].sampleInterval;
      ZefStandIn::Framework& framework = session.host().framework();
      cycles += static_cast<long long>(
          FormulaEvents(framework, dataObject, AlignmentFormula(settings), r, channels, interval).size());
      groups += static_cast<long long>(
          FormulaEvents(framework, dataObject, AnalysisFormula(settings, CycleCountOutput(type)), r, channels,
                        interval)
              .size());
    }
    // The part analysed beside the settings that decide a cycle, as short as the status line
    // needs: a part too short for a cycle, or a minimum period longer than it, shows at a
    // glance.
    if (cycles == 0)
      return title + L"no cycles found in " + AnalysedPart(recording, settings, first, last) +
             L", counted where the pressure rises by the minimum peak height (now " +
             Number(settings.Double("minPeakHeight")) + L" " + Wide(data.channels[static_cast<size_t>(channel)].unit) +
             L"), one per minimum period (now " + Number(settings.Double("minPeriod")) + L" s): look at Settings.";
    if (groups == 0)
      return title + Counted(cycles, L"cycle", L"cycles") +
             L" found, none in a group: look at the cycles to average and the Classifier View's box.";
    return title + Counted(cycles, L"cycle", L"cycles") + L" found, " + Counted(groups, L"group", L"groups") +
           L" averaged.";
  } catch (const std::exception&) {
    // Nothing to say the host can stand by: the status line keeps what it said.
    return std::nullopt;
  }
}

std::wstring NoSelectionAnalysed(OpenedRecording& recording) {
  const std::optional<DocumentSettings> settings = FirstDocumentSettings(recording);
  if (!settings || settings->AnalysisPresent() || settings->WholeChannel()) return std::wstring();
  // The module analyses nothing where the selection starts and ends at one position.
  const ZefStandIn::HostView& view = recording.Chain().View();
  const ZEF::SamplePosition start = view.SelectionStart(), end = view.SelectionEnd();
  if (start.sample != end.sample || start.record != end.record) return std::wstring();
  const std::optional<std::wstring> title = AnalysisTitle(recording, settings->Channel());
  return title ? *title + L"no selection to analyse: select a part of the recording, or choose Whole channel in "
                          L"Settings."
               : std::wstring();
}

std::optional<std::wstring> AnalysisKey(OpenedRecording& recording) {
  const std::optional<DocumentSettings> settings = FirstDocumentSettings(recording);
  if (!settings) return std::nullopt;
  if (!settings->AnalysisPresent()) return std::wstring();
  const PressureKind type = settings->Arterial() ? PressureKind::kArterial : PressureKind::kVentricular;
  return std::to_wstring(settings->Channel()) + L"\n" + AlignmentFormula(*settings) + L"\n" +
         AnalysisFormula(*settings, CycleCountOutput(type));
}

std::optional<AnalysedRange> AnalysedRangeOf(OpenedRecording& recording) {
  const std::optional<DocumentSettings> settings = FirstDocumentSettings(recording);
  if (!settings || !settings->AnalysisPresent()) return std::nullopt;
  return AnalysedRange{settings->RangeStartRecord(), settings->RangeStartSample(), settings->RangeEndRecord(),
                       settings->RangeEndSample()};
}

}  // namespace Kymora
