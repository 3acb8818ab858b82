// The document base against the stand-in's document registration and host document
// object: registration, the shared document operations, and how notifications and
// messages reach the document and its host document, in which order.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/docview/ZEFDocument.h"
#include "hostbinding/messages/ZEFSubject.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostSubject.h"
#include "tests/hostbinding/ComIdentity.h"
#include "tests/support/HostFixture.h"

namespace {

using Analyze = MsgIdClass<&Vasora::CVPDocGUID, 2>;
using Clear = MsgIdClass<&Vasora::CVPDocGUID, 1>;
using Settings = MsgIdClass<&Vasora::CVPDocGUID, 3>;
using TableCopy = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>;
constexpr ULONG kDataChanged = 0x80000006;
constexpr ULONG kHostPrint = ZEF::kMessagePrint;

ZefStandIn::CallLog& Log() { return HostFixture::Host().log(); }

// The log lines that begin with one of the prefixes, in order.
std::vector<std::wstring> LinesWith(std::initializer_list<std::wstring> prefixes) {
  std::vector<std::wstring> found;
  for (const std::wstring& line : Log().Lines())
    for (const std::wstring& prefix : prefixes)
      if (line.compare(0, prefix.size(), prefix) == 0) {
        found.push_back(line);
        break;
      }
  return found;
}

// What the document and its host document object heard, in order.
std::vector<std::wstring> Heard() { return LinesWith({L"doc.", L"hostdocument."}); }

// Every handler writes a line beginning with "doc." and the host document's lines begin with
// "hostdocument.", so one filter gives both sides in the order of the calls.
class TestDocument : public ZEFDocument {
 public:
  TestDocument(IUnknown* creator, ULONG creationValue, bool* destroyed = nullptr)
      : ZEFDocument(creator, creator, creationValue), destroyed_(destroyed) {}
  ~TestDocument() override {
    if (destroyed_) *destroyed_ = true;
  }
  LONG Analyze() {
    Log().Add(L"doc.analyze");
    return 0;  // consumed
  }
  LONG Clear() {
    Log().Add(L"doc.clear");
    return 1;  // goes on
  }
  // The number is the first value passed with the notification.
  void DataChanged(ULONG channel) { Log().Add(L"doc.data-changed " + std::to_wstring(channel)); }
  void Settings() { Log().Add(L"doc.settings"); }
  using ZEFDocument::SetName;

 private:
  bool* destroyed_;
  ZEF_DECLARE_EVENT_MAP(TestDocument, ZEFDocument)
};

// Ties each id to a handler by its kind: messages, an observed notification and a command. The
// observer entry also decides what the document registers for when it is attached to a subject.
ZEF_EVENT_MAP(TestDocument, ZEFDocument, ZEFMessage<&TestDocument::Analyze>(Analyze::GetId),
              ZEFMessage<&TestDocument::Clear>(Clear::GetId),
              ZEFObserver<&TestDocument::DataChanged>(ConstantId<kDataChanged>),
              ZEFExecute<&TestDocument::Settings>(Settings::GetId))

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    // The fixture's own reference keeps the host document alive while a test creates and releases
    // documents over it. TearDown gives it back.
    host->AddRef();
    Log().Clear();
  }
  void TearDown() override { host->Release(); }

  // A document over host, with the reference its creator takes.
  TestDocument* NewDocument(ULONG creationValue = 0, bool* destroyed = nullptr) {
    auto* document = new TestDocument(static_cast<ZEF::IHostDocument*>(host), creationValue, destroyed);
    // The document is created without a reference, so each test has to end with a Release; that
    // one destroys it.
    EXPECT_EQ(document->AddRef(), 1u);  // construction leaves the count at 0
    return document;
  }
  // Each message is created by the host's framework and belongs to the caller, who releases it.
  ZEF::IMessage* NewMessage(ULONG id, ULONG flags = 0) {
    const ULONG none[] = {0};
    ZEF::IMessage* message = nullptr;
    HostFixture::Host().framework().CreateMessage(id, flags, 0, 0, 0, none, &message);
    return message;
  }

  ZefStandIn::HostDocument* host =
      new ZefStandIn::HostDocument(new ZefStandIn::HostRecording({100}, 0.001), new ZefStandIn::HostView);
};

// Only bit 30 of the creation value decides the flag. 0xBFFFFFFF has every bit except that one and
// still registers with 0.
TEST_F(DocumentTest, RegistersAsTheChildOfItsHostDocumentWithBit30AsTheFlag) {
  struct Case {
    ULONG creationValue;
    const wchar_t* registered;
  };
  const Case cases[] = {
      {0, L"document.register flag 0"},
      {0x40000000, L"document.register flag 1"},
      {0xBFFFFFFF, L"document.register flag 0"},
  };
  for (const Case& c : cases) {
    Log().Clear();
    TestDocument* document = NewDocument(c.creationValue);
    EXPECT_EQ(Log().LinesOf(L"document.register"), std::vector<std::wstring>{c.registered});
    ULONG value = 0;
    EXPECT_EQ(document->GetCreationValue(&value), S_OK);
    // The value is kept whole, not cut down to the flag.
    EXPECT_EQ(value, c.creationValue);
    // Op 8: the registration interface of the host document object.
    IUnknown* registration = nullptr;
    ASSERT_EQ(document->GetRegistrationInterface(&registration), S_OK);
    ZEF::IRegisteredDocument* registered = nullptr;
    ASSERT_EQ(registration->QueryInterface(IID_IRegisteredDocument, reinterpret_cast<void**>(&registered)), S_OK);
    // The pointer returned is already the registration interface, so querying for it gives the
    // same address. Both calls added a reference, and both are released below.
    EXPECT_EQ(registered, registration);
    registered->Release();
    registration->Release();
    EXPECT_EQ(document->Release(), 0u);
  }
}

TEST_F(DocumentTest, SharedOperationsOfEveryDocument) {
  TestDocument* document = NewDocument();
  ZEF::ICustomDocument2* custom = document;

  // The variable goes in holding a string, to show that an empty name replaces it with null and
  // does not leave it as it was.
  BSTR name = SysAllocString(L"freed by the document");
  EXPECT_EQ(custom->GetName(&name), S_OK);
  EXPECT_EQ(name, nullptr);  // an empty name gives null
  document->SetName(L"Vasora Document");
  EXPECT_EQ(custom->GetName(&name), S_OK);
  EXPECT_EQ(std::wstring(name), L"Vasora Document");
  SysFreeString(name);

  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(custom->QueryFlag4(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  IUnknown* out1 = reinterpret_cast<IUnknown*>(1);
  IUnknown* out2 = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(custom->GetObject6(&out1), E_NOTIMPL);
  EXPECT_EQ(out1, nullptr);
  // The call before has set it to null, so it is made invalid again for the next check.
  out1 = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(custom->GetInterface(1, 2, &out1, &out2), E_NOTIMPL);
  EXPECT_EQ(out1, nullptr);
  EXPECT_EQ(out2, nullptr);

  MVN::String text(L"document text");
  EXPECT_EQ(custom->SetText(text.Interface()), S_OK);
  MVN::IMVNString* back = nullptr;
  EXPECT_EQ(custom->GetText(&back), S_OK);
  EXPECT_EQ(back, text.Interface());  // shared, not copied
  // GetText hands out a reference of its own, which the caller has to release.
  back->Release();

  // Starts at 1 so that the 0 read back is known to come from the document.
  ULONG value = 1;
  EXPECT_EQ(custom->GetValue(&value), S_OK);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(custom->SetValue(77), S_OK);
  custom->GetValue(&value);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(custom->Slot14(1), S_OK);
  EXPECT_EQ(custom->Slot15(1, 2, 3, 4, 5), S_OK);
  EXPECT_EQ(custom->Slot16(1, 2), S_OK);
  EXPECT_EQ(custom->Slot17(1, 2), S_OK);
  EXPECT_EQ(custom->GetName(nullptr), E_POINTER);

  // All the interfaces must answer as one COM object, although the document inherits them from
  // different bases.
  ExpectOneIdentity(custom, {&IID_ICustomDocument, &IID_ICustomDocument2, &IID_IZEFCommandHandler, &IID_IObserver,
                             &IID_IMessageHandler});
  EXPECT_EQ(document->Release(), 0u);
}

// The host document is told before the document's own map is asked, both when a subject is
// attached and for each notification. An id that the map lacks still reaches the host document.
TEST_F(DocumentTest, TheHostDocumentHearsAttachmentsAndNotificationsFirst) {
  TestDocument* document = NewDocument();
  auto* subject = new ZefStandIn::HostSubject(HostFixture::Host().framework());
  subject->AddRef();
  ZEF::IObserver* observer = document;
  // The document registers for 0x80000006 alone, the one id its map observes.
  EXPECT_EQ(observer->AttachToSubject(subject), S_OK);
  EXPECT_EQ(LinesWith({L"hostdocument.", L"subject."}),
            (std::vector<std::wstring>{L"hostdocument.attach", L"subject.register 0x80000006"}));

  Log().Clear();
  const ULONG channel[] = {3};
  subject->Notify(kDataChanged, channel);
  // The second number in the log line is the value passed here as 5. The null data pointer does no
  // harm, since no handler of the document reads it.
  observer->Notify(nullptr, 0x80000099, 5, nullptr);  // the host's alone
  EXPECT_EQ(Heard(), (std::vector<std::wstring>{L"hostdocument.notify 0x80000006 0", L"doc.data-changed 3",
                                                L"hostdocument.notify 0x80000099 5"}));
  subject->Release();
  document->Release();
}

// A view listening to the document's messages.
class ListeningView : public ZEFCppEventHandler {
 public:
  LONG Copy() {
    Log().Add(L"doc.view-copy");
    return 0;  // consumed
  }
  ZEF_DECLARE_EVENT_MAP(ListeningView, ZEFEventHandlerBase)
};

ZEF_EVENT_MAP(ListeningView, ZEFEventHandlerBase, ZEFMessage<&ListeningView::Copy>(TableCopy::GetId))

TEST_F(DocumentTest, MessagesGoToTheMapThenTheListenersThenTheHostDocument) {
  TestDocument* document = NewDocument();
  ListeningView view;
  ZEF::IMessageHandler* handler = document;
  // The view is registered through its proxy, and the same proxy has to be given to
  // RemoveListener.
  ASSERT_EQ(handler->AddListener(view.Proxy()), S_OK);
  struct Case {
    ULONG id;
    LONG handled;
    std::vector<std::wstring> heard;
  };
  const Case cases[] = {
      // Consumed by the document's own handler: the host document never sees it.
      {Analyze::Id(), 1, {L"doc.analyze"}},
      // The handler lets it go on, no listener takes it: the host document is asked last.
      {Clear::Id(), 0, {L"doc.clear", L"hostdocument.message " + ZefStandIn::HexText(Clear::Id()) + L" unhandled"}},
      // Not in the document's map; the listening view consumes it.
      {TableCopy::Id(), 1, {L"doc.view-copy"}},
      // Nobody in the module takes it: the host document handles its own messages.
      {kHostPrint, 1, {L"hostdocument.message 0x8001000B handled"}},
  };
  for (const Case& c : cases) {
    Log().Clear();
    ZEF::IMessage* message = NewMessage(c.id);
    EXPECT_EQ(handler->HandleMessage(message), c.handled) << std::hex << c.id;
    EXPECT_EQ(Heard(), c.heard) << std::hex << c.id;
    message->Release();
  }
  // The view is a local object, so it is taken off the list while both it and the document still
  // exist.
  handler->RemoveListener(view.Proxy());
  document->Release();
}

TEST_F(DocumentTest, AMessageTheDocumentRefusesGoesStraightToTheHostDocument) {
  TestDocument* document = NewDocument();
  // The document's own message, marked not to its sender, sent to itself.
  const ULONG descriptor[] = {Analyze::Id(), ZEF::kMessageNotToOwnSender, 0};
  // The flag makes the document refuse what it sent itself, so its map is skipped although it has
  // a handler for the id. The host document does not handle it either, hence S_FALSE.
  EXPECT_EQ(SendMsgIdMessage(descriptor, *document, document, 0), S_FALSE);
  EXPECT_EQ(Heard(), std::vector<std::wstring>{L"hostdocument.message " + ZefStandIn::HexText(Analyze::Id()) +
                                                 L" unhandled"});
  // Unmarked, its map takes it.
  Log().Clear();
  const ULONG unmarked[] = {Analyze::Id(), 0, 0};
  // Here the handler consumes the message, which gives S_OK, and the host document hears nothing.
  EXPECT_EQ(SendMsgIdMessage(unmarked, *document, document, 0), S_OK);
  EXPECT_EQ(Heard(), std::vector<std::wstring>{L"doc.analyze"});
  document->Release();
}

TEST_F(DocumentTest, TheViewsReachTheHostDocumentsPrintInterfaceThroughTheDocument) {
  TestDocument* document = NewDocument();
  ZEF::IHostPrintDocument* print = document->GetHostDocumentSubInterface();
  EXPECT_EQ(print, static_cast<ZEF::IHostPrintDocument*>(&host->PrintDocument()));
  // Asking again gives the same pointer. The test does not release either result.
  EXPECT_EQ(document->GetHostDocumentSubInterface(), print);
  ASSERT_NE(print, nullptr);
  print->PrintDocument();
  // The count shows that the call went to the host's own print object.
  EXPECT_EQ(host->PrintDocument().printRequests, 1);
  document->Release();
}

TEST_F(DocumentTest, WithoutAHostDocumentObjectOnlyTheDocumentsOwnPartRuns) {
  // NewDocument always passes the host document, so this one is built by hand and takes its
  // reference on the next line.
  auto* document = new TestDocument(nullptr, 0);  // the registration refuses a document without host
  document->AddRef();
  EXPECT_EQ(document->HostDocumentObject(), nullptr);
  IUnknown* registration = reinterpret_cast<IUnknown*>(1);
  // With no host document there is nothing to hand out, and the invalid pointer passed in is set
  // to null.
  EXPECT_EQ(document->GetRegistrationInterface(&registration), E_NOINTERFACE);
  EXPECT_EQ(registration, nullptr);
  EXPECT_EQ(document->GetHostDocumentSubInterface(), nullptr);

  auto* subject = new ZefStandIn::HostSubject(HostFixture::Host().framework());
  subject->AddRef();
  // Attaching still works and registers the document, so the notification for channel 4 below
  // reaches its map.
  EXPECT_EQ(static_cast<ZEF::IObserver*>(document)->AttachToSubject(subject), S_OK);
  const ULONG channel[] = {4};
  subject->Notify(kDataChanged, channel);
  ZEF::IMessage* message = NewMessage(Clear::Id());
  // Clear lets the message go on, and with no listener and no host document the result is 0.
  EXPECT_EQ(static_cast<ZEF::IMessageHandler*>(document)->HandleMessage(message), 0);
  EXPECT_EQ(Heard(), (std::vector<std::wstring>{L"doc.data-changed 4", L"doc.clear"}));
  message->Release();
  subject->Release();
  document->Release();
}

// Detach cuts the tie to the owner but does not end the document: it can still be attached to a
// subject afterwards. Only the last release destroys it.
TEST_F(DocumentTest, DetachLeavesTheSenderWithoutOwnerAndTheLastReleaseDestroys) {
  bool destroyed = false;
  TestDocument* document = NewDocument(0, &destroyed);
  EXPECT_NE(document->Owner(), nullptr);
  EXPECT_EQ(static_cast<ZEF::ICustomDocument2*>(document)->Detach(), S_OK);
  EXPECT_EQ(document->Owner(), nullptr);

  auto* subject = new ZefStandIn::HostSubject(HostFixture::Host().framework());
  subject->AddRef();
  ZEF::IObserver* observer = document;
  observer->AttachToSubject(subject);
  // Checked before the release, so that the later check proves a removal and not that the observer
  // was never known.
  EXPECT_TRUE(HostFixture::Host().framework().Subjects().Knows(observer));
  EXPECT_EQ(document->Release(), 0u);
  EXPECT_TRUE(destroyed);
  // The framework forgot the observer: the subject's notifications reach nobody.
  EXPECT_FALSE(HostFixture::Host().framework().Subjects().Knows(observer));
  subject->Release();
}

TEST_F(DocumentTest, CommandsReachTheDocumentsMap) {
  TestDocument* document = NewDocument();
  ZEF::IZEFCommandHandler* commands = document;
  EXPECT_EQ(commands->Execute(Settings::Id()), S_OK);
  // An id without an entry in the map gives S_FALSE, and no handler runs.
  EXPECT_EQ(commands->Execute(Settings::Id() + 1), S_FALSE);
  EXPECT_EQ(Heard(), std::vector<std::wstring>{L"doc.settings"});
  document->Release();
}

// A module object with a subject part; it is owned elsewhere, so its count does nothing.
class PaneSubject final : public ZEFSubject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// Notify tells by its result whether anybody was registered: S_OK if so, S_FALSE if not. The
// registrations are held by the framework, so they have to be removed there when the subject is
// destroyed.
TEST_F(DocumentTest, AModuleSubjectDeliversThroughTheFrameworkAndIsForgottenWhenItGoes) {
  TestDocument* document = NewDocument();
  ZEF::IObserver* observer = document;
  auto* pane = new PaneSubject;
  ZEF::ISubject* subject = pane;
  ULONG cookie = 0;
  EXPECT_EQ(subject->RegisterObserver(observer, kDataChanged, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  const ULONG channel[] = {9};
  EXPECT_EQ(subject->Notify(kDataChanged, channel), S_OK);
  EXPECT_EQ(subject->Notify(0x80000099, nullptr), S_FALSE);  // nobody registered for it
  EXPECT_EQ(subject->Attach(observer), S_OK);                 // every id
  EXPECT_EQ(subject->Notify(0x80000099, nullptr), S_OK);
  // Detaching removes the registration for the single id as well as the one for every id, which is
  // why the next notification finds nobody.
  EXPECT_EQ(subject->Detach(observer), S_OK);
  EXPECT_EQ(subject->Notify(kDataChanged, channel), S_FALSE);
  // Four notifications were sent, but only two arrived: the first, for channel 9, and the one sent
  // after Attach. The host document again comes before the document's handler.
  EXPECT_EQ(Heard(), (std::vector<std::wstring>{L"hostdocument.notify 0x80000006 0", L"doc.data-changed 9",
                                                L"hostdocument.notify 0x80000099 0"}));
  // Registers once more, so that the subject is known to the framework at the moment it is
  // deleted.
  subject->RegisterObserver(observer, kDataChanged, nullptr);  // a null cookie is fine
  EXPECT_TRUE(HostFixture::Host().framework().Subjects().Knows(subject));
  delete pane;
  // Only the address is compared here; the object behind it no longer exists.
  EXPECT_FALSE(HostFixture::Host().framework().Subjects().Knows(subject));
  document->Release();
}

}  // namespace
