#pragma once
// The module's document opened in the stand-in host as the host program opens it: over a
// recording of synthetic pressure held through the host's file chain, created by the
// document class with its menu bound, made an observer of its host document, and driven by
// the host's command routing and automation messages. The module's formula functions and
// message classes are registered once, with the host's main window.
#include <memory>
#include <string>
#include <vector>

#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/ModuleDocument.h"
#include "tests/support/SyntheticPressure.h"

namespace DocumentFixture {

constexpr double kRate = 1000.0;          // Hz
constexpr double kRecordSeconds = 12.0;   // per record

// The module's objects a document relies on (their ids come from the host's registry).
void RegisterModuleObjects();
// The host's main window that the views' frames go into.
HWND MainWindow();

// Records of synthetic pressure on channel 1 ("LVP" or "ABP", mmHg) with a channel of zeros
// ("ECG", V) beside it, a minute apart.
ZefStandIn::HostRecording* VentricularRecording(int records, const Synthetic::VentricularShape& shape = {},
                                                double seconds = kRecordSeconds,
                                                const Synthetic::Variation& variation = {});
ZefStandIn::HostRecording* ArterialRecording(int records, const Synthetic::ArterialShape& shape = {},
                                             double seconds = kRecordSeconds,
                                             const Synthetic::Variation& variation = {});

// The document class, its menu bound as the host program binds it after loading.
Vasora::ZEFDocumentClass<Vasora::Doc>& DocumentClass();

// A document command's full id, and the host's event and document-event ids.
ULONG Command(USHORT number);
ULONG HostEvent(USHORT number);
ULONG DocumentEvent(USHORT number);

// The numbers of the document's commands.
enum : USHORT {
  kSettings = 2, kClassifierView, kAnalysisView, kTableView, kShowCycleMarkers, kClassifyAllGood,
  kAnalyzeWhileSampling, kReselect, kClearAnalysis, kAnalyze, kHelp, kTableViewOptions
};

// A module document open over a recording (taken over) in the host; closed when it goes.
class OpenDocument {
 public:
  explicit OpenDocument(int records = 2) : OpenDocument(VentricularRecording(records)) {}
  explicit OpenDocument(ZefStandIn::HostRecording* recording);
  ~OpenDocument();
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;

  ZefStandIn::ModuleDocument& Host() { return *module_; }
  ZefStandIn::HostFileChain& Chain() { return chain_; }
  // What the host's menu shows of a command.
  struct Shown {
    bool enabledSet;
    bool enabled;
    LONG check;
    std::wstring text;
  };
  Shown State(USHORT number);
  std::vector<std::uint8_t> Save();
  void Load(const std::vector<std::uint8_t>& bytes);
  IPersistStreamInit* Persistence();

  Vasora::Doc* doc = nullptr;

 private:
  ZefStandIn::HostFileChain chain_;

 public:
  ZefStandIn::HostView* const view_;
  ZefStandIn::RecordingSite* const site_;
  ZefStandIn::HostFileDocument* const file_;
  ZefStandIn::HostRecording* const recording_;

 private:
  std::unique_ptr<ZefStandIn::ModuleDocument> module_;
};

}  // namespace DocumentFixture
