// The analysis run: the cycles of the analysed channel over a range of the recording, record
// by record, with the host's progress indicator.
#include <algorithm>
#include <cmath>
#include <locale>

#include "analysis/document/Doc.h"
#include "analysis/document/HostQueries.h"
#include "analysis/document/WaitCursor.h"
#include "foundation/StringStream.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/util/Progress.h"
#include "hostbinding/util/RecordRange.h"

namespace Vasora {
namespace {

constexpr ULONG kChannelEnd = 0x80000000;
constexpr ULONG kBlockWithData = 0x40000000;
constexpr ULONG kRecordSamples = 0xC0001100;
constexpr double kPercent = 100.0;
// The classifier box is this many times the range of the cycles wide (half each side).
constexpr double kBoxHalfWidth = 0.6;
// The range of a single value: this fraction of the value.
constexpr double kSingleValueRange = 0.1;

// The host's progress indicator for one run; a host without one lets the run go on.
class Progress {
 public:
  Progress() : indicator_(CreateProgress(MVN::String(), MVN::String(L"Processing"))) {}
  void SetText(const MVN::String& text) {
    if (indicator_) indicator_->SetText(text.Interface());
  }
  // True when the user cancelled.
  bool Report(LONG percent) { return indicator_ && indicator_->ReportPercent(percent) != 0; }

 private:
  MVN::COMPtr<ZEF::IProgressIndicator> indicator_;
};

MVN::String BlockText(LONG record) {
  MVN::OStringStream text;
  text.imbue(std::locale::classic());
  text << L"Block " << (record + 1);
  return text.Str();
}

}  // namespace

HRESULT Doc::OpenRecordSource(LONG channel, LONG record, LONG length, MVN::COMPtr<IUnknown>& source,
                              double& interval) {
  source.Release();
  ZEF::IHostChannelData* data = ChannelData();
  if (!data) return E_FAIL;
  MVN::COMPtr<IUnknown> block;
  data->GetBlockObject(kBlockWithData, record, channel, block.Out());
  if (!block) return S_OK;
  data->GetSampleInterval(kRecordSamples, record, &interval);
  ZEF::SamplePosition start = {0, record};
  ZEF::SamplePosition end = {length, record};
  return data->CreateSource(kRecordSamples, channel, &start, &end, 0, source.Out());
}

void Doc::StartCycleDetector(LONG record, IUnknown* source, double interval) {
  MVN::OStringStream text;
  text.imbue(std::locale::classic());
  text << Settings().channel << L'\t' << Settings().minPeakHeight << L'\t' << Settings().minPeriod;
  MVN::String loaded = text.Str();
  detector_->Load(loaded.c_str());
  detector_->Start(record, source, interval);
}

void Doc::Analyze(bool useStoredRange) {
  if (running_) return;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{running_ = true};
  ZEF::IHostChannelData* data = ChannelData();
  SamplePosition start{0, 0}, end{0, 0};
  if (useStoredRange) {
    start = Settings().rangeStart;
    end = Settings().rangeEnd;
    // A document opened again over its recording without the records that sampling appended
    // (the host keeps only the recording's path) analyses the part of its range the recording
    // holds: an end past the records, or the open end of an online analysis saved while it
    // went on, is the channel's end.
    LONG records = 0;
    if (!sampling_ && data && SUCCEEDED(data->GetRecordCount(&records)) && (end.record < 0 || end.record >= records)) {
      ZEF::SamplePosition channelEnd = {ZEF::kNoPosition, ZEF::kNoPosition};
      data->GetChannelEnd(kChannelEnd, &channelEnd);
      end = {channelEnd.sample, channelEnd.record};
    }
  } else if (Settings().wholeChannel) {
    ZEF::SamplePosition channelEnd = {ZEF::kNoPosition, ZEF::kNoPosition};
    if (data) data->GetChannelEnd(kChannelEnd, &channelEnd);
    end = {channelEnd.sample, channelEnd.record};
  } else if (ZEF::IHostSelection* selection = Selection()) {
    ZEF::SamplePosition from = {0, 0}, to = {0, 0};
    selection->GetSelection(0, &from, &to);
    start = {from.sample, from.record};
    end = {to.sample, to.record};
  }
  ClearResults();
  if (start == end) return;
  if (!IsValidBlockPosition(data, start.record, start.sample) || !IsValidEndPosition(data, end.sample, end.record))
    return;
  WaitCursor wait;
  Settings().rangeStart = start;
  Settings().rangeEnd = end;
  Settings().analysisPresent = true;
  LONG channel = Settings().channel;
  LONGLONG total = CountSamplesInRange(data, channel, start.sample, start.record, end.sample, end.record);
  LONGLONG step = std::max<LONGLONG>(total, 1);
  double processed = 0;
  Progress progress;
  bool cancelled = false;
  for (LONG record = start.record; record <= end.record && !cancelled; ++record) {
    progress.SetText(BlockText(record));
    LONG length = 0;
    data->GetRecordLength(channel, record, &length);
    MVN::COMPtr<IUnknown> source;
    double interval = 0;
    OpenRecordSource(channel, record, length, source, interval);
    if (!source) continue;  // no data for the channel here; later records may have some
    StartCycleDetector(record, source.get(), interval);
    LONGLONG first = record == start.record ? start.sample : 0;
    LONGLONG last = record == end.record ? end.sample : length;
    for (LONGLONG position = first; position < last && !cancelled;) {
      LONGLONG next = std::min(position + step, last);
      processed += static_cast<double>(next - position);
      position = next;
      detector_->ProcessBlock(static_cast<std::int32_t>(position));
      LONG percent = total > 0 ? static_cast<LONG>(std::trunc(processed * kPercent / static_cast<double>(total))) : 0;
      cancelled = progress.Report(percent);
    }
    detector_->Finish();
  }
  if (cancelled) ClearResults();
  progress.SetText(MVN::String(L"Updating Views"));
  FitClassifierLimits();
  std::size_t groups = detector_->GroupCount();
  if (currentGroup_ >= groups) currentGroup_ = groups ? static_cast<std::uint32_t>(groups - 1) : 0;
  RefreshViews();
}

void Doc::FitClassifierLimits() {
  ClassifierSettings& box = Settings().classifier;
  if (!box.classifyAllGood || !detector_->HasCycles()) return;
  const CycleDetector& d = *detector_;
  double rangeD = d.MaxDuration() - d.MinDuration();
  if (rangeD <= 0) rangeD = kSingleValueRange * d.MaxDuration();
  double rangeH = d.MaxHeight() - d.MinHeight();
  if (rangeH <= 0) rangeH = kSingleValueRange * d.MaxHeight();
  double centreD = (d.MaxDuration() + d.MinDuration()) / 2;
  double centreH = (d.MaxHeight() + d.MinHeight()) / 2;
  double limits[] = {centreD - kBoxHalfWidth * rangeD, centreD + kBoxHalfWidth * rangeD,
                     centreH - kBoxHalfWidth * rangeH, centreH + kBoxHalfWidth * rangeH};
  double* stored[] = {&box.boxMinDuration, &box.boxMaxDuration, &box.boxMinHeight, &box.boxMaxHeight};
  bool changed = false;
  for (int i = 0; i < 4; ++i)
    if (*stored[i] != limits[i]) {
      *stored[i] = limits[i];
      changed = true;
    }
  if (changed) MarkChanged();
}

}  // namespace Vasora
