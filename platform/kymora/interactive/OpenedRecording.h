#pragma once
// A recording opened in the host program: its host file chain (recording, host view, host
// document, the data object the modules see, the host file document), a module document of
// every registered document class made over it, and its trace view. Closing lets them go
// in order: the views the documents opened, the documents, the trace view, the chain.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kymora/HostDocumentFile.h"
#include "platform/kymora/interactive/AddedChannels.h"
#include "platform/kymora/interactive/TraceView.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/ModuleDocument.h"

namespace Kymora {

class HostSession;

class OpenedRecording {
 public:
  // Opens the recording (the chain takes it) with the session's documents and its trace view
  // in a frame of workspace.
  OpenedRecording(HostSession& session, ZefStandIn::HostRecording* recording, HWND workspace);
  ~OpenedRecording();
  OpenedRecording(const OpenedRecording&) = delete;
  OpenedRecording& operator=(const OpenedRecording&) = delete;

  struct Document {
    std::wstring className;  // the document class's display name
    std::unique_ptr<ZefStandIn::ModuleDocument> document;
  };
  const std::vector<Document>& Documents() const { return documents_; }
  // The first module document (the one the host's own routes reach), or null.
  ZefStandIn::ModuleDocument* FirstDocument() const;
  ZefStandIn::HostFileChain& Chain() { return chain_; }
  TraceView& Trace() { return *trace_; }
  // The formula and calculated channels added to the recording.
  AddedChannels& Added() { return added_; }
  // Whether every view the documents opened agrees to close.
  bool ViewsMayClose() const;

  // The host document file's parts: the host's stream for a document file at that path (an
  // added channel that cannot be saved is left out, with why in problems), and each module
  // document's stream (markSaved: the documents count as unchanged from now on).
  HostStream HostPart(const std::wstring& documentFile, Problems& problems) const;
  std::vector<DocumentStream> SaveDocuments(bool markSaved);
  // Each document loads the stream of its class's name (the others are left as they are);
  // the names of the streams no document took.
  std::vector<std::wstring> LoadDocuments(const std::vector<DocumentStream>& streams);
  // Tells each module document it is ready (ModuleDocument::NotifyReady): once, when it is new
  // or once it has loaded and its channels are restored.
  void NotifyDocumentsReady();
  // The channels' display ranges as a host stream gives them.
  void RestoreRanges(const HostStream& host);
  // Whether the host's part (its channels added or removed) or a module document changed
  // since the recording was opened, loaded or saved.
  bool Modified() const;
  // The host's part changed (a channel added or removed): the document is to be saved.
  void MarkChanged() { changed_ = true; }
  // How often the module documents told the file's analysis manager that their analysis
  // changed (each Analyze and each OK in Settings does; a Cancel does not).
  int AnalysisChangesTold() const;
  // The records sampling appended to the recording since it was read (the document keeps
  // only the recording's path, so they do not come back with it), and their seconds.
  LONG AcquiredRecords() const;
  double AcquiredSeconds() const;

 private:
  HostSession& session_;
  ZefStandIn::HostFileChain chain_;
  AddedChannels added_;
  std::vector<Document> documents_;
  std::unique_ptr<TraceView> trace_;
  bool changed_ = false;
  LONG recordsRead_ = 0;
};

}  // namespace Kymora
