/*
 * Sets up one simulated host for the test process and opens module documents on synthetic
 * recordings in it. Registration runs once, before the main window's handle or the document class
 * is handed out. An OpenDocument then builds the host's chain of objects around a recording,
 * creates the module document on top of it and keeps a plain pointer to the document inside.
 * Commands, saving and loading go through that pair.
 */
#include "tests/support/DocumentFixture.h"

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSAnalysis.h"
#include "analysis/functions/VSAverage.h"
#include "analysis/functions/VSRegion.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/messages/MessageClass.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/HostWindows.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestStreams.h"
#include "views/SettingsDialog.h"

namespace DocumentFixture {

namespace {

// Built on the first call rather than at program start, and the same window from then on.
ZefStandIn::HostMainWindow& HostMain() {
  static ZefStandIn::HostMainWindow mainWindow;
  return mainWindow;
}

// Makes a two-channel recording: the waveform under the given channel name, and an ECG channel of
// zeros. The zeros are sized from the first channel's samples, so the waveform has to be pushed
// first.
template <class Waveform>
ZefStandIn::HostRecording* Recording(const char* channel, const Waveform& waveform, int records, double seconds,
                                     const Synthetic::Variation& variation) {
  ZefStandIn::Rec::RecordingData data;
  data.channels.push_back({channel, "mmHg"});
  data.channels.push_back({"ECG", "V"});
  for (int r = 0; r < records; ++r) {
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1.0 / kRate;
    // Leaves a 60 second gap between records: with 10 second records they start at 0, 70 and 140.
    record.startTime = r * (seconds + 60.0);
    Synthetic::Variation beats = variation;
    // Gives the records different seeds, counted up from the caller's, so a run can be repeated
    // exactly.
    beats.seed += static_cast<std::uint64_t>(r);
    record.samples.push_back(Synthetic::Sample(waveform, kRate, 0.0, seconds, {}, beats));
    record.samples.push_back(std::vector<float>(record.samples[0].size(), 0.0f));
    data.records.push_back(std::move(record));
  }
  return new ZefStandIn::HostRecording(std::move(data));
}

}  // namespace

void RegisterModuleObjects() {
  static bool done = false;
  // MainWindow and DocumentClass both call this, so later calls must return here. The class
  // objects below are function statics and stay alive for the rest of the run.
  if (done) return;
  done = true;
  ZefStandIn::ZefHost& host = HostFixture::Host();
  host.application().SetMainWindow(HostMain().Handle());
  static CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> align(Vasora::kAlignInfo);
  static CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAverage> average(Vasora::kAverageInfo);
  static CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> region(Vasora::kRegionInfo);
  static CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAnalysis> analysis(Vasora::kAnalysisInfo);
  static MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>> tabulon(
      L"VS_TableView_CopyToTabulon", L"Vasora", L"", 0, false, 0, L"");
  static MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::CVPDocGUID, 1>> clear(L"VS_ClearAnalysis", L"Vasora", L"",
                                                                                 0, false, 0, L"");
  static MVN::MsgIdMessageClassObject<MsgIdClass<&Vasora::CVPDocGUID, 2>> analyze(L"VS_Analyze", L"Vasora", L"", 0,
                                                                                   false, 0, L"");
  RegisterLinkedClassObjects();
  RegisterMessageClasses();
  Vasora::RegisterSettingsDialog();
}

// Registers first, so the application already has this window as its main window when a test gets
// the handle.
HWND MainWindow() {
  RegisterModuleObjects();
  return HostMain().Handle();
}

ZefStandIn::HostRecording* VentricularRecording(int records, const Synthetic::VentricularShape& shape, double seconds,
                                                const Synthetic::Variation& variation) {
  return Recording("LVP", Synthetic::VentricularWaveform(shape), records, seconds, variation);
}

ZefStandIn::HostRecording* ArterialRecording(int records, const Synthetic::ArterialShape& shape, double seconds,
                                             const Synthetic::Variation& variation) {
  return Recording("ABP", Synthetic::ArterialWaveform(shape), records, seconds, variation);
}

Vasora::ZEFDocumentClass<Vasora::Doc>& DocumentClass() {
  RegisterModuleObjects();
  // The initialiser runs once, so the menu is bound a single time. The reference taken here is
  // kept for the whole run, and the class therefore outlasts the documents made from it.
  static Vasora::ZEFDocumentClass<Vasora::Doc>* classObject = [] {
    auto* made = new Vasora::ZEFDocumentClass<Vasora::Doc>;
    made->AddRef();
    made->BindMenu(static_cast<ZEF::IHostApplication*>(&HostFixture::Host().application()));
    return made;
  }();
  return *classObject;
}

// Joins the high 16 bits of the framework's id for the document GUID with the command number in
// the low 16. If that id were 0x00030000, number 2 would give 0x00030002. The event functions
// below ask the framework for the id of their number instead.
ULONG Command(USHORT number) {
  return (static_cast<ULONG>(HostFixture::Host().framework().FrameworkId(Vasora::CVPDocGUID, 0)) & 0xFFFF0000u) |
         number;
}
ULONG HostEvent(USHORT number) { return HostFixture::Host().framework().FrameworkId(ZEF::GUID_HostEventClass, number); }
ULONG DocumentEvent(USHORT number) {
  return HostFixture::Host().framework().FrameworkId(ZEF::GUID_HostDocumentEvents, number);
}

// The view, site, file and recording pointers point into chain_, so it must be initialised before
// them, which depends on the order the members are declared in. The module document comes last
// because it needs the chain's host document.
OpenDocument::OpenDocument(ZefStandIn::HostRecording* recording)
    : chain_(HostFixture::Host().log(), recording, nullptr, &HostFixture::Host().framework()),
      view_(&chain_.View()),
      site_(&chain_.Site()),
      file_(&chain_.File()),
      recording_(&chain_.Recording()) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  module_ = std::make_unique<ZefStandIn::ModuleDocument>(host, &DocumentClass(), chain_.HostDocumentInterface());
  MVN::COMPtr<ZEF::IDocInterface> marker = MVN::COMPtr<ZEF::IDocInterface>::Query(module_->Document());
  // Stays null when the module's document does not answer IDocInterface, so a test should check
  // doc before using it.
  doc = marker ? Vasora::Doc::FromInterface(marker.get()) : nullptr;
  if (doc) doc->Settings().wholeChannel = true;
}

// Lets the module document go while chain_ still exists, whatever order the members are declared
// in.
OpenDocument::~OpenDocument() { module_.reset(); }

OpenDocument::Shown OpenDocument::State(USHORT number) {
  ZefStandIn::CommandState state;
  state.AddRef();  // lives on the stack: never let go by a count
  module_->QueryEnable(Command(number), state);
  return {state.enabledSet, state.enabled, state.check, state.text};
}

std::vector<std::uint8_t> OpenDocument::Save() {
  IStream* stream = TestStreams::MemoryStream();
  // TRUE asks the document to clear its dirty flag after saving.
  Persistence()->Save(stream, TRUE);
  std::vector<std::uint8_t> bytes = TestStreams::Contents(stream);
  stream->Release();
  return bytes;
}

// Takes bytes such as Save returns, so a test can carry one document's state into another.
void OpenDocument::Load(const std::vector<std::uint8_t>& bytes) {
  IStream* stream = TestStreams::MemoryStream(bytes);
  Persistence()->Load(stream);
  stream->Release();
}

// Asks the document for a pair of interfaces and queries the second for IPersistStreamInit. The
// result is null if there is no second one or it refuses the query. Needs a non-null doc, and the
// pointer must not be released by the caller or used after the document is gone.
IPersistStreamInit* OpenDocument::Persistence() {
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  doc->GetInterface(0, 2, &first, &second);
  IPersistStreamInit* persist = nullptr;
  if (second) second->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
  if (persist) persist->Release();  // not counted: it lives with the document
  return persist;
}

}  // namespace DocumentFixture
