// COM identity of the objects a module's document is given when the host opens a recording
// as Kymora.exe does (HostFileChain): the host file document, its data object (the site) and
// the live source the data object makes, which is a host document of its own data; and
// between the document and the file document the host document object its registration
// gives it (HostDocumentSite) and the document view of its views' frames (DocumentViewSite).
// Each answers every interface of its table as its own: the same IUnknown from each, every
// interface reachable from every other, one reference count. What they pass on to the
// recording, its host document or the file document keeps those alive, and what those lack
// they do not answer. The module document's marker that the document view gives stays the
// module's own pointer: a view converts it to the document that implements it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/DocumentServices.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostRecording.h"
#include "tests/support/ComIdentity.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;

using TestSupport::Identity;
using TestSupport::InterfaceRow;

const std::vector<InterfaceRow> kFileDocument = {
    {"IHostDocument", &IID_IHostDocument},
    {"IHostFileRegistration", &IID_IHostFileRegistration},
    {"IHostObjectSource", &IID_IHostObjectSource},
    {"IHostChannelContainer", &IID_IHostChannelContainer},
    {"IHostChannelInfo", &IID_IHostChannelInfo},
    {"IHostDocumentName", &IID_IHostDocumentName},
    {"IHostPrintoutOwner", &IID_IHostPrintoutOwner},
    {"IMessageHandler", &IID_IMessageHandler},
    {"IHostTraceDocument", &IID_IHostTraceDocument},
    {"IHostRecordingSetup", &IID_IHostRecordingSetup},
};

const std::vector<InterfaceRow> kDataObject = {
    {"IHostDataObject", &IID_IHostDataObject},
    {"IHostChannelData", &IID_IHostChannelData},
    {"IOnlineDataRegistration", &IID_IOnlineDataRegistration},
    {"IHostComments", &IID_IHostComments},
    {"IChildDataContainer", &IID_IChildDataContainer},
    {"IChannelDependencies", &IID_IChannelDependencies},
    {"ITraceRecordSource", &IID_ITraceRecordSource},
    {"IHostCalculationChannels", &IID_IHostCalculationChannels},
    {"ITraceLiveRecord", &IID_ITraceLiveRecord},
    {"IMessageHandler", &IID_IMessageHandler},
};

const std::vector<InterfaceRow> kLiveSource = {
    {"ITraceRecordSource", &IID_ITraceRecordSource},
    {"ITraceDataSink", &IID_ITraceDataSink},
    {"IHostDocument", &IID_IHostDocument},
    {"IMessageHandler", &IID_IMessageHandler},
};

const std::vector<InterfaceRow> kRegisteredDocument = {
    {"IMessageHandler", &IID_IMessageHandler},
    {"IObserver", &IID_IObserver},
    {"IHostDocument", &IID_IHostDocument},
    {"IRegisteredDocument", &IID_IRegisteredDocument},
    {"IHostDocumentName", &IID_IHostDocumentName},
    {"IHostPrintoutOwner", &IID_IHostPrintoutOwner},
};

const std::vector<InterfaceRow> kDocumentView = {
    {"IHostDocumentView", &IID_IHostDocumentView},
    {"IHostDocument", &IID_IHostDocument},
};

// What a module's document is to the host here: an object with the module's marker.
using ModuleDocument = ZefStandIn::HostObject<ZEF::IDocInterface>;

// What the file document and the site pass on to: the recording's host document and the
// recording itself.
ZefStandIn::Rec::RecordingData OneRecord() {
  ZefStandIn::Rec::RecordingData data;
  data.source = "C:\\data\\ramp.csv";
  data.channels = {{"Pressure", "mmHg"}};
  data.records.push_back({0.001, 0.0, {std::vector<float>(200, 1.0f)}});
  return data;
}

class FileDocumentIdentity : public testing::Test {
 protected:
  FileDocumentIdentity()
      : framework(new ZefStandIn::Framework),
        // The chain holds the recording's one reference.
        chain(std::make_unique<ZefStandIn::HostFileChain>(log, new HostRecording(OneRecord()), framework.get(),
                                                          framework.get())) {
    EXPECT_EQ(chain->HostDocumentInterface()->GetDataObject(data.Out()), S_OK);
    EXPECT_EQ(COMPtr<ZEF::ITraceLiveRecord>::Query(data.get())->CreateLiveSource(0, live.Out()), S_OK);
  }
  IUnknown* File() const { return chain->HostDocumentInterface(); }

  ZefStandIn::CallLog log;
  COMPtr<ZefStandIn::Framework> framework;
  std::unique_ptr<ZefStandIn::HostFileChain> chain;
  COMPtr<IUnknown> data;  // the file document's data object, as a module's document asks for it
  COMPtr<ZEF::ITraceRecordSource> live;  // its live source, as the preview makes it
};

TEST_F(FileDocumentIdentity, EveryInterfaceIsTheObjectsOwnWithOneIdentityAndOneCount) {
  struct Case {
    const char* name;
    IUnknown* object;
    const std::vector<InterfaceRow>& interfaces;
  };
  const Case cases[] = {{"file document", File(), kFileDocument},
                        {"data object", data.get(), kDataObject},
                        {"live source", live.get(), kLiveSource}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::ExpectOneIdentity(c.object, c.interfaces);
  }
}

TEST_F(FileDocumentIdentity, WhatTheyPassOnStaysAliveWhileTheirInterfacesAreHeld) {
  auto calculationChannels = COMPtr<ZEF::IHostCalculationChannels>::Query(data.get());
  auto liveRecord = COMPtr<ZEF::ITraceLiveRecord>::Query(data.get());
  auto setup = COMPtr<ZEF::IHostRecordingSetup>::Query(File());
  auto display = COMPtr<ZEF::IHostTraceDocument>::Query(File());
  ASSERT_TRUE(calculationChannels && liveRecord && setup && display);
  data.Release();
  chain.reset();  // the host closes the recording while a module still holds these

  ULONG index = 0, selector = 0;
  EXPECT_EQ(calculationChannels->CreateCalculationChannel(0, VARIANT_FALSE, 0, nullptr, &index, &selector), S_OK);
  EXPECT_EQ(index, 1u);  // after the recording's one channel
  EXPECT_EQ(calculationChannels->ReleaseCalculationChannel(index, selector), S_OK);
  COMPtr<ZEF::ITraceRecordSource> made;
  EXPECT_EQ(liveRecord->CreateLiveSource(0, made.Out()), S_OK);
  EXPECT_TRUE(made);
  LONG devices = -1, mode = 0;
  EXPECT_EQ(setup->GetDeviceCount(0, &devices), S_OK);
  EXPECT_EQ(devices, 0);
  EXPECT_EQ(display->GetIntegerDisplayMode(&mode), S_OK);
  EXPECT_EQ(mode, 2);
}

TEST_F(FileDocumentIdentity, WhatTheTargetLacksIsNotAnswered) {
  // A site over no recording, and a file document over a host document that is only a
  // document (the host's container).
  COMPtr<ZefStandIn::RecordingSite> site(new ZefStandIn::RecordingSite(log, nullptr));
  COMPtr<ZefStandIn::HostDocumentContainer> bare(new ZefStandIn::HostDocumentContainer(nullptr));
  COMPtr<ZefStandIn::HostFileDocument> file(
      new ZefStandIn::HostFileDocument(log, static_cast<ZEF::IHostDocument*>(bare.get()), site.get()));
  struct Case {
    const char* name;
    IUnknown* object;
    const IID* iid;
  };
  const Case cases[] = {
      {"site, IHostCalculationChannels", static_cast<ZEF::IHostDataObject*>(site.get()), &IID_IHostCalculationChannels},
      {"site, ITraceLiveRecord", static_cast<ZEF::IHostDataObject*>(site.get()), &IID_ITraceLiveRecord},
      {"site, IMessageHandler", static_cast<ZEF::IHostDataObject*>(site.get()), &IID_IMessageHandler},
      {"file, IMessageHandler", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IMessageHandler},
      {"file, IHostTraceDocument", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IHostTraceDocument},
      {"file, IHostRecordingSetup", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IHostRecordingSetup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::ExpectRefused(c.object, *c.iid);
  }
  // What they have of their own they still answer.
  EXPECT_TRUE(COMPtr<ZEF::IHostDataObject>::Query(static_cast<ZEF::IHostDataObject*>(site.get())));
  EXPECT_TRUE(COMPtr<ZEF::IHostFileRegistration>::Query(static_cast<ZEF::IHostDocument*>(file.get())));
}

// The host document object the registration gives a module's document over the file
// document, and the document view of the document's views' frames.
class DocumentSiteIdentity : public FileDocumentIdentity {
 protected:
  DocumentSiteIdentity()
      : document(new ModuleDocument),
        registered(new ZefStandIn::HostDocumentSite(*framework.get(), File(), Document())),
        documentView(new ZefStandIn::DocumentViewSite(chain->HostDocumentInterface(), Document())) {}

  IUnknown* Document() const { return static_cast<ZEF::IDocInterface*>(document.get()); }
  IUnknown* Registered() const { return static_cast<ZEF::IMessageHandler*>(registered.get()); }
  IUnknown* DocumentView() const { return static_cast<ZEF::IHostDocumentView*>(documentView.get()); }

  COMPtr<ModuleDocument> document;
  COMPtr<ZefStandIn::HostDocumentSite> registered;
  COMPtr<ZefStandIn::DocumentViewSite> documentView;
};

TEST_F(DocumentSiteIdentity, EveryInterfaceIsTheObjectsOwnWithOneIdentityAndOneCount) {
  struct Case {
    const char* name;
    IUnknown* object;
    const std::vector<InterfaceRow>& interfaces;
  };
  const Case cases[] = {{"registered document", Registered(), kRegisteredDocument},
                        {"document view", DocumentView(), kDocumentView}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::ExpectOneIdentity(c.object, c.interfaces);
    EXPECT_NE(Identity(c.object), Identity(File()));
  }
}

TEST_F(DocumentSiteIdentity, TheirCallsReachTheFileDocument) {
  chain->File().SetTitle(L"pressure.hea");
  COMPtr<IUnknown> fileData;
  ASSERT_EQ(chain->HostDocumentInterface()->GetDataObject(fileData.Out()), S_OK);
  COMPtr<ZEF::IHostPrintDocument> filePrinter;
  chain->HostDocumentInterface()->GetSubInterface(filePrinter.Out());
  const struct {
    const char* name;
    IUnknown* object;
  } cases[] = {{"registered document", Registered()}, {"document view", DocumentView()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = COMPtr<ZEF::IHostDocument>::Query(c.object);
    ASSERT_TRUE(document);
    COMPtr<IUnknown> data;
    EXPECT_EQ(document->GetDataObject(data.Out()), S_OK);
    EXPECT_EQ(Identity(data.get()), Identity(fileData.get()));
    COMPtr<ZEF::IHostDocument> parent;
    EXPECT_EQ(document->GetParent(parent.Out()), S_OK);  // the file document's parent
    EXPECT_TRUE(parent);
    COMPtr<ZEF::IHostPrintDocument> printer;
    EXPECT_EQ(document->GetSubInterface(printer.Out()), filePrinter ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(printer.get(), filePrinter.get());
  }
  BSTR title = nullptr;
  EXPECT_EQ(COMPtr<ZEF::IHostDocumentName>::Query(Registered())->GetTitle(&title), S_OK);
  EXPECT_EQ(std::wstring(title ? title : L""), L"pressure.hea");
  SysFreeString(title);
  COMPtr<ZEF::IHostPrintDocument> printer;
  documentView->GetPrintDocument(printer.Out());
  EXPECT_EQ(printer.get(), filePrinter.get());
}

TEST_F(DocumentSiteIdentity, TheModuleDocumentsMarkerIsTheModulesOwn) {
  auto marker = COMPtr<ZEF::IDocInterface>::Query(DocumentView());
  ASSERT_TRUE(marker);
  EXPECT_EQ(static_cast<IUnknown*>(marker.get()), Document());
  EXPECT_EQ(Identity(marker.get()), Identity(Document()));
}

TEST_F(DocumentSiteIdentity, WhatTheTargetLacksIsNotAnswered) {
  // Over a host document that is only a document (the host's container), and over nothing.
  COMPtr<ZefStandIn::HostDocumentContainer> bare(new ZefStandIn::HostDocumentContainer(nullptr));
  auto* bareDocument = static_cast<ZEF::IHostDocument*>(bare.get());
  COMPtr<ZefStandIn::HostDocumentSite> overBare(new ZefStandIn::HostDocumentSite(*framework.get(), bareDocument, Document()));
  COMPtr<ZefStandIn::HostDocumentSite> overNothing(new ZefStandIn::HostDocumentSite(*framework.get(), nullptr, Document()));
  COMPtr<ZefStandIn::DocumentViewSite> viewOfNothing(new ZefStandIn::DocumentViewSite(nullptr, nullptr));
  struct Case {
    const char* name;
    IUnknown* object;
    const IID* iid;
  };
  const Case cases[] = {
      {"registered over a bare document, IHostDocumentName", static_cast<ZEF::IMessageHandler*>(overBare.get()),
       &IID_IHostDocumentName},
      {"registered over a bare document, IHostPrintoutOwner", static_cast<ZEF::IMessageHandler*>(overBare.get()),
       &IID_IHostPrintoutOwner},
      {"registered over nothing, IHostDocumentName", static_cast<ZEF::IMessageHandler*>(overNothing.get()),
       &IID_IHostDocumentName},
      {"document view of nothing, IHostDocument", static_cast<ZEF::IHostDocumentView*>(viewOfNothing.get()),
       &IID_IHostDocument},
      {"document view of nothing, IDocInterface", static_cast<ZEF::IHostDocumentView*>(viewOfNothing.get()),
       &IID_IDocInterface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::ExpectRefused(c.object, *c.iid);
  }

  // The registration's host document stays answered; over nothing it is the top of the chain
  // and gives no object.
  auto document = COMPtr<ZEF::IHostDocument>::Query(static_cast<ZEF::IMessageHandler*>(overNothing.get()));
  ASSERT_TRUE(document);
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(document->GetDataObject(&object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ZEF::IHostDocument* parent = reinterpret_cast<ZEF::IHostDocument*>(1);
  EXPECT_EQ(document->GetParent(&parent), S_FALSE);
  EXPECT_EQ(parent, nullptr);
  EXPECT_EQ(document->GetDataObject(nullptr), E_POINTER);
  ZEF::IHostPrintDocument* printer = reinterpret_cast<ZEF::IHostPrintDocument*>(1);
  EXPECT_EQ(viewOfNothing->GetPrintDocument(&printer), E_NOINTERFACE);
  EXPECT_EQ(printer, nullptr);
}

}  // namespace
