#pragma once
// What the host's status line says of the module's analysis: the cycles and the groups that
// the module's own functions find over the range its document analysed (counted as the batch
// counts them), or that it found none in the part it analysed (named, with its length) and
// which settings decide that, or that it was of data acquired by sampling that the recording,
// opened again without them, lacks, or that an analysis of the selection asked for had none
// to analyse and how to go on; and what that depends on, so that the host says it again
// whenever the document's analysis changed; and the range the document analysed.
#include <windows.h>

#include <optional>
#include <string>

namespace Kymora {

class HostSession;
class OpenedRecording;

// The text for the recording's first module document; empty when the document holds no
// analysis; nothing when it holds no settings the host can read or the engine cannot count.
std::optional<std::wstring> AnalysisFound(HostSession& session, OpenedRecording& recording);

// The text for an analysis the user asked for (Analyze, OK in Settings) that the recording's
// first module document did not make because it analyses the selection and there is none (one
// that starts and ends at the same position); empty when the document holds an analysis or
// that is not why it holds none.
std::wstring NoSelectionAnalysed(OpenedRecording& recording);

// What that text depends on: the formulas the host counts with (they hold the analysed range
// and every setting that decides the cycles and groups); empty when the document holds no
// analysis; nothing when it holds no settings the host can read.
std::optional<std::wstring> AnalysisKey(OpenedRecording& recording);

// The range the recording's first module document analysed, as it saved it ({record, sample}
// of its start and end; an end of record -1 while sampling goes on).
struct AnalysedRange {
  LONG startRecord, startSample, endRecord, endSample;
};
// Nothing when the document holds no analysis or no settings the host can read.
std::optional<AnalysedRange> AnalysedRangeOf(OpenedRecording& recording);

}  // namespace Kymora
