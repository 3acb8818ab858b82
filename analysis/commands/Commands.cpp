// The document's menu, its event map and its commands: what the host's menu, notifications
// and messages reach the document by.
#include "analysis/document/Doc.h"
#include "analysis/module/ModuleObject.h"
#include "analysis/module/ModuleStrings.h"
#include "analysis/document/SettingsEditor.h"
#include "analysis/document/TableOptionsEditor.h"
#include "analysis/document/WaitCursor.h"
#include "foundation/ComEntry.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/docview/HostMainWindow.h"
#include "hostbinding/util/WindowUtils.h"
#include "resources/StringIds.h"

namespace Vasora {

namespace {

// The id joins the class's number and N, so equal numbers under different classes give different
// ids. Under one class they give the same id.
template <USHORT N>
using DocId = MsgIdClass<&CVPDocGUID, N>;
template <USHORT N>
using HostEvent = MsgIdClass<&ZEF::GUID_HostEventClass, N>;
template <USHORT N>
using DocumentEvent = MsgIdClass<&ZEF::GUID_HostDocumentEvents, N>;

// The document's command numbers.
enum Command : USHORT {
  // These numbers go into both the event map and BuildMenus. A command has to use the same one in
  // both places, or its menu item reaches no handler.
  kSettings = 2,
  kClassifierView = 3,
  kAnalysisView = 4,
  kTableView = 5,
  kShowCycleMarkers = 6,
  kClassifyAllGood = 7,
  kAnalyzeWhileSampling = 8,
  kReselect = 9,
  kClearAnalysis = 10,
  kAnalyze = 11,
  kHelp = 12,
  kTableViewOptions = 13,
};
// The document's own messages.
constexpr USHORT kClearAnalysisMessage = 1;
// The same number as kSettings, and so the same id. The event map binds this one as a message and
// the other as a command, and the two must stay apart in that way.
constexpr USHORT kAnalyzeMessage = 2;
constexpr USHORT kCopyToTabulonMessage = 0;

constexpr ULONG kChannelEnd = 0x80000000;
// How Reselect shows the analysed channel: over the converter's whole range.
constexpr ZEF::ValueRange kReselectRange = {32000.0, -32000.0};
// Byte count of the open-view message's data (one word: the view class id).
constexpr ULONG kViewMessageBytes = 4;

// The menu's images (PNG resources of the module).
constexpr ULONG kSettingsImage = 111;
constexpr ULONG kClassifierViewImage = 112;
constexpr ULONG kAnalysisViewImage = 113;
constexpr ULONG kTableViewImage = 114;
constexpr ULONG kAnalyzeImage = 115;

// Adds an item to the binding and lets it go.
void Add(ZEF::ICommandBinding* binding, ZEF::IZEFCommand* item) {
  // An item that could not be made is left out, and the rest of the menu is still built.
  if (!item) return;
  binding->AddCommand(item);
  item->Release();
}

}  // namespace

// Ties host notices, commands and messages to the document's methods. A command has an execute
// entry and an enable entry. Clear Analysis and Analyze take a detour: their execute entries only
// send one of the document's own messages, and the work starts in the message handlers bound at
// the end.
ZEF_EVENT_MAP(Doc, ZEFEventHandlerBase,
              ZEFObserver<&Doc::OnDeferredAnalysis>(ConstantId<ZEF::kNotifyDocument>),
              ZEFObserver<&Doc::OnRangeRequest>(DocumentEvent<ZEF::kHostDocumentRangeRequest>::GetId),
              ZEFObserver<&Doc::OnClearRequest>(DocumentEvent<ZEF::kHostDocumentClearRequest>::GetId),
              ZEFObserver<&Doc::OnAnalyzeRequest>(DocumentEvent<ZEF::kHostDocumentAnalyzeRequest>::GetId),
              ZEFObserver<&Doc::RefreshTableView>(HostEvent<ZEF::kHostEventTableRefresh>::GetId),
              ZEFObserver<&Doc::OnChannelNotice>(HostEvent<ZEF::kHostEventChannelChanged>::GetId),
              ZEFObserver<&Doc::OnDisplayNotice>(HostEvent<ZEF::kHostEventDisplay>::GetId),
              ZEFObserver<&Doc::OnDataEditedAt>(HostEvent<ZEF::kHostEventDataEdited>::GetId),
              ZEFObserver<&Doc::OnDataEditedAtRemakeComments>(HostEvent<ZEF::kHostEventDataEditedComments>::GetId),
              ZEFObserver<&Doc::RemakeCycleComments>(HostEvent<ZEF::kHostEventCommentsChanged>::GetId),
              ZEFObserver<&Doc::OnAnalysedChannelNotice>(HostEvent<ZEF::kHostEventChannelReplaced>::GetId),
              ZEFObserver<&Doc::OnAnalysedChannelNotice>(HostEvent<ZEF::kHostEventChannelRemoved>::GetId),
              ZEFObserver<&Doc::OnChannelNoticeRefresh>(HostEvent<ZEF::kHostEventChannelSettings>::GetId),
              ZEFExecute<&Doc::CmSettings>(DocId<kSettings>::GetId),
              ZEFEnable<&Doc::CeSettings>(DocId<kSettings>::GetId),
              ZEFExecute<&Doc::CmClassifierView>(DocId<kClassifierView>::GetId),
              ZEFEnable<&Doc::CeAlwaysEnabled>(DocId<kClassifierView>::GetId),
              ZEFExecute<&Doc::CmAnalysisView>(DocId<kAnalysisView>::GetId),
              ZEFEnable<&Doc::CeAlwaysEnabled>(DocId<kAnalysisView>::GetId),
              ZEFExecute<&Doc::CmTableView>(DocId<kTableView>::GetId),
              ZEFEnable<&Doc::CeAlwaysEnabled>(DocId<kTableView>::GetId),
              ZEFExecute<&Doc::CmShowCycleMarkers>(DocId<kShowCycleMarkers>::GetId),
              ZEFEnable<&Doc::CeShowCycleMarkers>(DocId<kShowCycleMarkers>::GetId),
              ZEFExecute<&Doc::CmClassifyAllGood>(DocId<kClassifyAllGood>::GetId),
              ZEFEnable<&Doc::CeClassifyAllGood>(DocId<kClassifyAllGood>::GetId),
              ZEFExecute<&Doc::CmAnalyzeWhileSampling>(DocId<kAnalyzeWhileSampling>::GetId),
              ZEFEnable<&Doc::CeAnalyzeWhileSampling>(DocId<kAnalyzeWhileSampling>::GetId),
              ZEFExecute<&Doc::CmReselect>(DocId<kReselect>::GetId),
              ZEFEnable<&Doc::CeReselect>(DocId<kReselect>::GetId),
              ZEFExecute<&Doc::PostClearAnalysis>(DocId<kClearAnalysis>::GetId),
              ZEFEnable<&Doc::CeClearAnalysis>(DocId<kClearAnalysis>::GetId),
              ZEFExecute<&Doc::PostAnalyze>(DocId<kAnalyze>::GetId),
              ZEFEnable<&Doc::CeAnalyze>(DocId<kAnalyze>::GetId),
              ZEFExecute<&Doc::CmHelp>(DocId<kHelp>::GetId),
              ZEFEnable<&Doc::CeAlwaysEnabled>(DocId<kHelp>::GetId),
              ZEFExecute<&Doc::CmTableViewOptions>(DocId<kTableViewOptions>::GetId),
              ZEFEnable<&Doc::CeAlwaysEnabled>(DocId<kTableViewOptions>::GetId),
              ZEFMessage<&Doc::OnAddToTabulon>(MsgIdClass<&GUID_VSTableViewEx, kCopyToTabulonMessage>::GetId),
              ZEFMessage<&Doc::OnClearAnalysisMsg>(DocId<kClearAnalysisMessage>::GetId),
              ZEFMessage<&Doc::OnAnalyzeMsg>(DocId<kAnalyzeMessage>::GetId))

void Doc::BuildMenus(ZEF::ICommandBinding* binding) {
  OWL::TModule* module = ModuleObject();
  // The commands need the module's instance handle, so without a module no menu is built.
  if (!module || !binding) return;
  HINSTANCE owner = module->GetInstance();
  const MVN::String category(L"VASORA");
  const MVN::String none;
  const MVN::String separator(L"Pressure|-");
  Add(binding, CreateMenuGroup(category, MVN::String(L"Vasora")));
  Add(binding, CreateMenuPath(owner, MVN::String(L"Pressure^EXTENSION|")));
  // Commands made with CreateCommand carry an image and a category; those made with
  // CreateCommandItem have only their menu text.
  Add(binding, CreateCommand(kSettings, owner, 2016, MVN::String(L"Pressure|&Settings..."), kSettingsImage, category,
                             none));
  Add(binding, CreateMenuItem(separator));
  Add(binding, CreateCommand(kClassifierView, owner, 2032, MVN::String(L"Pressure|&Classifier View"),
                             kClassifierViewImage, category, none));
  Add(binding, CreateCommand(kAnalysisView, owner, 2048, MVN::String(L"Pressure|&Analysis View"), kAnalysisViewImage,
                             category, none));
  Add(binding, CreateCommand(kTableView, owner, 2064, MVN::String(L"Pressure|&Table View"), kTableViewImage,
                             category, none));
  Add(binding, CreateMenuItem(separator));
  Add(binding, CreateCommandItem(kShowCycleMarkers, owner, 2096, MVN::String(L"Pressure|Show Cycle &Markers")));
  Add(binding, CreateCommandItem(kClassifyAllGood, owner, 2104, MVN::String(L"Pressure|Classify all Cycles &Good")));
  Add(binding, CreateCommandItem(kAnalyzeWhileSampling, owner, 2112, MVN::String(L"Pressure|Analy&ze while sampling")));
  Add(binding, CreateMenuItem(separator));
  Add(binding, CreateCommandItem(kReselect, owner, 2176, MVN::String(L"Pressure|&Reselect Analyzed Data")));
  Add(binding, CreateCommandItem(kClearAnalysis, owner, 2128, MVN::String(L"Pressure|C&lear Analysis")));
  Add(binding, CreateCommand(kAnalyze, owner, 2144, MVN::String(L"Pressure|A&nalyze"), kAnalyzeImage, category, none));
}

// Used after changes to the settings or the analysis. The flag is set before NotifyChange, so code
// reached by that notice already finds the document modified.
void Doc::MarkChanged() {
  TellManagerChanged();
  RegisterWithFile();
  persist_.modified = true;
  persist_.NotifyChange();
}

// Enablers.

void Doc::CeAlwaysEnabled(ZEFCommandEnabler& enabler) { enabler.Enable(true); }

// The settings cannot be opened while sampling, since accepting them runs the analysis anew.
void Doc::CeSettings(ZEFCommandEnabler& enabler) { enabler.Enable(!sampling_); }

void Doc::CeShowCycleMarkers(ZEFCommandEnabler& enabler) {
  enabler.Enable(true);
  enabler.SetCheck(Settings().showCycleMarkers);
}

void Doc::CeClassifyAllGood(ZEFCommandEnabler& enabler) {
  // Blocked only when both hold: while sampling with the online analysis off, the command stays
  // available. Switching it on analyzes everything again, which would cut into an analysis running
  // along with the recording.
  enabler.Enable(!(sampling_ && Settings().analyzeWhileSampling));
  enabler.SetCheck(Settings().classifier.classifyAllGood);
}

void Doc::CeAnalyzeWhileSampling(ZEFCommandEnabler& enabler) {
  // The mode must not change in the middle of an open block; CmAnalyzeWhileSampling tests this
  // again before it toggles.
  enabler.Enable(!blockOpen_);
  enabler.SetCheck(Settings().analyzeWhileSampling);
}

void Doc::CeReselect(ZEFCommandEnabler& enabler) {
  // There must be an analysed range to select, and it must not be one that is still growing with
  // an open block.
  enabler.Enable(Settings().analysisPresent && !(blockOpen_ && Settings().analyzeWhileSampling));
}

void Doc::CeClearAnalysis(ZEFCommandEnabler& enabler) {
  // The same condition is tested again in OnClearAnalysisMsg; a change to one has to be made in
  // both.
  enabler.Enable(Settings().analysisPresent && !(sampling_ && Settings().analyzeWhileSampling));
}

void Doc::CeAnalyze(ZEFCommandEnabler& enabler) {
  enabler.Enable(!blockOpen_);
  // The menu text follows the settings, so the user sees whether the whole channel or the
  // selection will be analyzed.
  const MVN::String& text =
      Settings().wholeChannel ? CachedModuleString<IDS_ANALYZE_CHANNEL>() : CachedModuleString<IDS_ANALYZE_SELECTION>();
  enabler.SetText(text.Interface());
}

// Commands.

void Doc::CmSettings() {
  // Taken before the editor is made, because the editor is given these settings and should see the
  // current selection.
  Settings().CaptureSelection(CreatorDocument());
  std::unique_ptr<SettingsEditor> dialog = SettingsEditors::Make(HostMainWindowParent(), *this, Settings());
  // Kept for the comparison after the dialog, since the document's settings are overwritten by
  // then.
  std::int32_t pressureType = Settings().pressureType;
  if (!dialog || dialog->Execute() != IDOK) return;
  MarkChanged();
  AnalysisSettings chosen;
  chosen = dialog->Settings();
  bool typeChanged = chosen.pressureType != pressureType;
  // Has to come before Analyze and UpdateViews, which work from the document's settings. The type
  // comparison is already done at this point.
  Settings() = chosen;
  Analyze(false);
  UpdateViews(typeChanged);
  // A changed pressure type also refreshes the registered table view, if there is one.
  if (typeChanged)
    if (RegisteredView* table = View(kTableSlot)) table->Refresh();
}

namespace {
void OpenView(Doc& doc, ULONG viewClassId) {
  // The layout is id, flags, byte count, data. The data is the single class id, so the count is 4;
  // a further word would have to raise it.
  const ULONG descriptor[] = {ZEF::kMessageViewCommand, 0, kViewMessageBytes, viewClassId};
  SendMsgIdMessage(descriptor, doc, &doc, 0);
}
}  // namespace

void Doc::CmClassifierView() { OpenView(*this, MsgIdClass<&GUID_VSClassifierView, 1>::Id()); }
void Doc::CmAnalysisView() { OpenView(*this, MsgIdClass<&GUID_VSAnalysisView, 1>::Id()); }
void Doc::CmTableView() { OpenView(*this, MsgIdClass<&GUID_VSTableViewEx, 1>::Id()); }

void Doc::CmShowCycleMarkers() {
  // Toggled first, so the branch below acts on the new state: markers are made when it has become
  // true and removed when it has become false. The inner block ends the wait cursor before the
  // document is marked as changed.
  Settings().showCycleMarkers = !Settings().showCycleMarkers;
  {
    WaitCursor wait;
    if (Settings().showCycleMarkers)
      detector_->MakeCycleComments(0);
    else
      RemoveCycleComments();
  }
  MarkChanged();
}

void Doc::CmClassifyAllGood() {
  // Switching off only clears the flag. Cycles already classified keep their result until the next
  // analysis, so nothing is recomputed here.
  if (Settings().classifier.classifyAllGood) {
    Settings().classifier.classifyAllGood = false;
    MarkChanged();
    return;
  }
  Settings().classifier.classifyAllGood = true;
  // The flag must be set by now, as the analysis is to run with it. The channels are updated after
  // that, so they show the new results.
  Analyze(true);
  UpdateViews(false);
  MarkChanged();
}

void Doc::CmAnalyzeWhileSampling() {
  if (Settings().analysisPresent) {
    // Preset to "no position", so that without channel data the comparison below does not work
    // with random values.
    ZEF::SamplePosition end = {ZEF::kNoPosition, ZEF::kNoPosition};
    if (ChannelData()) ChannelData()->GetChannelEnd(kChannelEnd, &end);
    // An analysis that ends exactly at the end of the recording can be carried on by new data. One
    // that ends elsewhere would leave a gap, so it is cleared after the user agrees; Cancel keeps
    // both the analysis and the mode.
    if (!(SamplePosition{end.sample, end.record} == Settings().rangeEnd)) {
      int answer = MVN::ShowMessageBox(GetTopmostWindow(), CachedModuleString<IDS_ONLINE_CLEARS_ANALYSIS>().c_str(),
                                       CachedModuleString<IDS_VASORA>().c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION);
      if (answer == IDCANCEL) return;
      CmClearAnalysis();
    }
  }
  // The enabler tests this too, but a block may have opened while the message box was waiting for
  // an answer.
  if (!blockOpen_) {
    Settings().analyzeWhileSampling = !Settings().analyzeWhileSampling;
    MarkChanged();
  }
  RefreshTableView();
}

void Doc::CmReselect() {
  // Tested here as well as in the enabler, because without an analysis the range in the settings
  // means nothing.
  if (!Settings().analysisPresent) return;
  MVN::COMPtr<ZEF::IHostSelection> selection(Selection());
  if (!selection) return;
  ZEF::SamplePosition start = {Settings().rangeStart.sample, Settings().rangeStart.record};
  ZEF::SamplePosition end = {Settings().rangeEnd.sample, Settings().rangeEnd.record};
  // Cleared first, so that earlier selections do not remain beside the analysed range.
  selection->ClearSelection();
  selection->SetSelection(0, &start, &end);
  selection->SelectChannel(0, Settings().channel, &kReselectRange);
}

// Clears nothing itself: the message, which carries no data, leads to OnClearAnalysisMsg, and that
// decides whether the analysis may be cleared.
void Doc::PostClearAnalysis() {
  const ULONG descriptor[] = {DocId<kClearAnalysisMessage>::Id(), 0, 0};
  SendMsgIdMessage(descriptor, *this, this, 0);
}

// Works like PostClearAnalysis, with OnAnalyzeMsg at the receiving end.
void Doc::PostAnalyze() {
  const ULONG descriptor[] = {DocId<kAnalyzeMessage>::Id(), 0, 0};
  SendMsgIdMessage(descriptor, *this, this, 0);
}

LONG Doc::OnClearAnalysisMsg() {
  // A message can arrive without the enabler having been asked, so the condition is tested again.
  // The answer is 1 whether or not anything was cleared.
  if (!(sampling_ && Settings().analyzeWhileSampling) && Settings().analysisPresent) CmClearAnalysis();
  return 1;
}

LONG Doc::OnAnalyzeMsg() {
  // Ignored while a block is open, the state in which the menu item is disabled too.
  if (!blockOpen_) CmAnalyze();
  return 1;
}

void Doc::CmClearAnalysis() {
  // The results go first and the channel calculations are brought up to date last, so that they no
  // longer show values of the cleared analysis.
  currentGroup_ = 0;
  ClearResults();
  MarkChanged();
  UpdateViews(false);
}

void Doc::CmAnalyze() {
  // The results must be there before UpdateViews, which has the channels recalculated from them.
  // The pressure type is the same as before, so no measurement index is mapped.
  Analyze(false);
  MarkChanged();
  UpdateViews(false);
}

void Doc::CmHelp() {
  ZEF::IHostApplication* application = GetHostApplication();
  if (!application) return;
  MVN::String topic(L"vs_intro");
  MVN::String file(L"VasoraHelp");
  application->ShowHelp(topic.Interface(), file.Interface());
}

void Doc::CmTableViewOptions() {
  std::unique_ptr<TableOptionsEditor> dialog =
      TableOptionsEditors::Make(HostMainWindowParent(), *this, Settings().columnShown, Settings().pressureType);
  if (!dialog || dialog->Execute() != IDOK) return;
  // A reference into the dialog, which therefore has to live until the flags are copied below.
  const ColumnFlags& chosen = dialog->ColumnShown();
  // An unchanged choice ends here, so that pressing OK alone does not mark the file as modified.
  if (std::equal(std::begin(chosen), std::end(chosen), std::begin(Settings().columnShown))) return;
  std::copy(std::begin(chosen), std::end(chosen), Settings().columnShown);
  RefreshTableView();
  MarkTableChanged();
}

// The lighter form of MarkChanged for table columns: the file will be saved with the change, but
// neither the manager nor the listeners of NotifyChange are told, as the analysis is the same.
void Doc::MarkTableChanged() {
  RegisterWithFile();
  persist_.modified = true;
}

}  // namespace Vasora
