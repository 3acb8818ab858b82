// COM identity of the objects a module's document is given when the host opens a recording
// as Kymora.exe does (HostFileChain): the host file document, its data object (the site) and
// the live source the data object makes, which is a host document of its own data.
// Each answers every interface of its table as its own: the same IUnknown from each, every
// interface reachable from every other, one reference count. What they pass on to the
// recording and its host document keeps those alive, and what those lack they do not answer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"

namespace {

using MVN::COMPtr;
using ZefStandIn::HostRecording;

// The object's reference count, as Wine's tests read it.
ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  identity->Release();
  return identity;
}

struct InterfaceRow {
  const char* name;
  const IID* iid;
};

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
};

const std::vector<InterfaceRow> kLiveSource = {
    {"ITraceRecordSource", &IID_ITraceRecordSource},
    {"ITraceDataSink", &IID_ITraceDataSink},
    {"IHostDocument", &IID_IHostDocument},
    {"IMessageHandler", &IID_IMessageHandler},
};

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
    IUnknown* identity = Identity(c.object);
    ASSERT_NE(identity, nullptr) << c.name;
    const ULONG count = RefCount(identity);
    for (const InterfaceRow& row : c.interfaces) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << row.name);
      IUnknown* part = nullptr;
      ASSERT_EQ(identity->QueryInterface(*row.iid, reinterpret_cast<void**>(&part)), S_OK);
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(RefCount(identity), count + 1);  // the interface counts on the object's count
      EXPECT_EQ(Identity(part), identity);
      // Every other interface of the object is reached from this one, and is the same again.
      for (const InterfaceRow& other : c.interfaces) {
        SCOPED_TRACE(other.name);
        IUnknown* again = nullptr;
        ASSERT_EQ(part->QueryInterface(*other.iid, reinterpret_cast<void**>(&again)), S_OK);
        EXPECT_EQ(Identity(again), identity);
        IUnknown* direct = nullptr;
        identity->QueryInterface(*other.iid, reinterpret_cast<void**>(&direct));
        EXPECT_EQ(again, direct);
        direct->Release();
        again->Release();
      }
      EXPECT_EQ(part->Release(), count);
    }
    EXPECT_EQ(RefCount(identity), count);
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
      {"file, IMessageHandler", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IMessageHandler},
      {"file, IHostTraceDocument", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IHostTraceDocument},
      {"file, IHostRecordingSetup", static_cast<ZEF::IHostDocument*>(file.get()), &IID_IHostRecordingSetup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ULONG count = RefCount(c.object);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.object->QueryInterface(*c.iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(RefCount(c.object), count);
  }
  // What they have of their own they still answer.
  EXPECT_TRUE(COMPtr<ZEF::IHostDataObject>::Query(static_cast<ZEF::IHostDataObject*>(site.get())));
  EXPECT_TRUE(COMPtr<ZEF::IHostFileRegistration>::Query(static_cast<ZEF::IHostDocument*>(file.get())));
}

}  // namespace
