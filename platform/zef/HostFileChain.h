#pragma once
// One recording opened in the host as the host program opens it: the recording, its view and
// host document, the data object the module is given (the site) and the host file document a
// module's document is made over. Each object is held once and let go in reverse order.
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

class HostFileChain {
 public:
  // With a framework the host document (documentFramework) or the file document
  // (fileFramework) takes part in the host's subjects and services; without, it stands alone.
  HostFileChain(CallLog& log, HostRecording* recording, Framework* documentFramework = nullptr,
                Framework* fileFramework = nullptr)
      : recording_(recording),
        view_(new HostView),
        document_(new HostDocument(recording, view_.get(), documentFramework)),
        site_(new RecordingSite(log, static_cast<ZEF::IHostDataObject*>(recording))),
        file_(new HostFileDocument(log, static_cast<ZEF::IHostDocument*>(document_.get()), site_.get(),
                                   fileFramework)) {}

  HostRecording& Recording() const { return *recording_.get(); }
  HostView& View() const { return *view_.get(); }
  HostDocument& Document() const { return *document_.get(); }
  RecordingSite& Site() const { return *site_.get(); }
  HostFileDocument& File() const { return *file_.get(); }
  // What a module's document class is given to make a document over.
  ZEF::IHostDocument* HostDocumentInterface() const { return static_cast<ZEF::IHostDocument*>(file_.get()); }

 private:
  HostPtr<HostRecording> recording_;
  HostPtr<HostView> view_;
  HostPtr<HostDocument> document_;
  HostPtr<RecordingSite> site_;
  HostPtr<HostFileDocument> file_;
};

}  // namespace ZefStandIn
