// What the document does when the host tells it about the recording: data edited, channels
// changed, comments changed, the table to refresh, and the analysis manager's requests.
#include "analysis/document/AnalysisClient.inl"
#include "analysis/document/Doc.h"
#include "analysis/module/ModuleStrings.h"
#include "analysis/document/ViewStandIns.h"
#include "analysis/document/WaitCursor.h"
#include "foundation/Bitset.h"
#include "resources/StringIds.h"

// Stands outside Vasora because an explicit instantiation must sit in a namespace that encloses
// its template.
template class AnalysisManager::AnalysisClientBase<Vasora::Doc>;

namespace Vasora {

namespace {
constexpr ULONG kDependentsCode = 0xC0000000;
// The affected set holds at least this many words.
constexpr int kAffectedWords = 2;

// At or before the end of the analysed range.
bool AtOrBefore(LONG sample, LONG record, const SamplePosition& end) {
  // The record decides first, the sample only within the same record: with an end at record 2,
  // sample 500, sample 9000 of record 1 is inside and sample 501 of record 2 is not.
  return record < end.record || (record == end.record && sample <= end.sample);
}
}  // namespace

MVN::String Doc::ManagerDisplayName() { return ModuleString(IDS_MANAGER_NAME); }

void Doc::ManagerRange(ZEF::SamplePosition& start, ZEF::SamplePosition& end) const {
  start = {Settings().rangeStart.sample, Settings().rangeStart.record};
  end = {Settings().rangeEnd.sample, Settings().rangeEnd.record};
}

void Doc::AnalyzeForManager() {
  Analyze(true);
  UpdateViews(false);
}

// Acts only when both values agree. The pending flag is cleared even when no analysis is present,
// so a request does not linger until one exists.
void Doc::OnDeferredAnalysis(ULONG a, ULONG b) {
  if (a != b) return;
  Register();
  if (Settings().analysisPresent && reanalysePending_) Analyze(true);
  reanalysePending_ = false;
}

void Doc::RefreshTableView() {
  if (VSViewBase* table = View(kTableSlot)) table->Refresh();
}

// Collects the channels that depend on the changed one and tests the analysed channel against
// them, and the ECG channel too when the EDP is taken from it. True means affected, even if
// nothing was analysed again.
bool Doc::ReanalyseIfChannelAffected(LONG channel) {
  // The host writes the dependents into the words the sets have: give them two.
  MVN::Bitset affected;
  MVN::Bitset second;
  affected.WordRef(kAffectedWords - 1);
  second.WordRef(kAffectedWords - 1);
  if (auto dependencies = MVN::COMPtr<ZEF::IChannelDependencies>::Query(DataObject()))
    dependencies->GetDependents(0, channel, kDependentsCode, VARIANT_TRUE, affected.Interface(), second.Interface());
  // The changed channel counts as affected itself, whatever the host answered; a negative number
  // has no bit to set.
  if (channel >= 0) affected.SetBit(channel);
  const AnalysisSettings& s = Settings();
  bool hit = (s.channel >= 0 && affected.TestBit(s.channel)) ||
             (s.edpFromEcg && s.ecgChannel >= 0 && affected.TestBit(s.ecgChannel));
  if (!hit) return false;
  // While sampling, the results are only dropped; the full analysis is run again only outside it.
  if (sampling_) {
    ClearResults();
  } else if (s.analysisPresent) {
    Analyze(true);
    UpdateViews(false);
  }
  return true;
}

void Doc::OnChannelNotice(ULONG channel, ULONG, ULONG, ULONG) { ReanalyseIfChannelAffected(static_cast<LONG>(channel)); }

void Doc::OnChannelNoticeRefresh(ULONG, ULONG, LONG channel) {
  if (ReanalyseIfChannelAffected(channel)) RefreshTableView();
}

void Doc::OnDataEditedAt(LONG sample, LONG record, ULONG, ULONG) {
  // Edits past the end of the range cannot alter the results; those before its start still discard
  // them.
  if (!Settings().analysisPresent || !AtOrBefore(sample, record, Settings().rangeEnd)) return;
  currentGroup_ = 0;
  ClearResults();
  UpdateViews(false);
}

void Doc::OnDataEditedAtRemakeComments(LONG sample, LONG record, ULONG a, ULONG b) {
  // The comments are remade even when this call returns early and keeps the results.
  OnDataEditedAt(sample, record, a, b);
  RemakeCycleComments(0, 0, 0);
}

void Doc::RemakeCycleComments(ULONG, ULONG, ULONG) {
  // Removal does not depend on the setting, so old comments also go once the markers are switched
  // off.
  RemoveCycleComments();
  if (Settings().showCycleMarkers) detector_->MakeCycleComments(0);
}

void Doc::OnAnalysedChannelNotice(LONG channel) {
  const AnalysisSettings& s = Settings();
  // The ECG channel matters only while the EDP is derived from it.
  if (channel != s.channel && !(s.edpFromEcg && channel == s.ecgChannel)) return;
  currentGroup_ = 0;
  ClearResults();
  UpdateViews(false);
}

LONG Doc::OnAddToTabulon() {
  WaitCursor wait;
  if (ITableViewManager* manager = GetTableViewManager()) {
    MVN::COMPtr<ITableViewManager> held(manager);
    held->AddToTabulon(0);
  }
  // The answer is 1 whether or not there was a manager to add to.
  return 1;
}

ITableViewManager* Doc::GetTableViewManager() {
  // Created on first use and then kept; while the member is null, each call with a host document
  // tries again.
  if (!tableViewManager_ && HostDocument()) CreateTableViewManager(tableViewManager_.Out());
  return tableViewManager_.get();
}

}  // namespace Vasora
