#include "platform/kymora/interactive/AnalysisStatus.h"

#include <algorithm>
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

std::wstring Counted(long long count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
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
    if (cycles == 0) {
      wchar_t height[64];
      std::swprintf(height, 64, L"%g", settings.Double("minPeakHeight"));
      return title + L"no cycles found. A cycle is counted where the pressure rises by the minimum peak height "
                     L"(now " + height + L" " + Wide(data.channels[static_cast<size_t>(channel)].unit) +
             L"): look at Settings.";
    }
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
