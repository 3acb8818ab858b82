// The module's document as the host creates it through the document class object: its host
// registrations and their revocation, its store in real COM streams, and the analysis walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "analysis/module/PreReleaseNotice.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/RecordingFeed.h"
#include "platform/zef/trace/SamplingSource.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestStreams.h"

namespace {

// Message boxes asked for since the last reset. SetUp clears it for each test, and a test with
// several cases has to clear it for each case itself.
int warnings = 0;
// Answers as if the user had pressed OK, so a load that warns goes on without a window waiting for
// someone.
int CountWarning(HWND, const wchar_t*, const wchar_t*, UINT) {
  ++warnings;
  return IDOK;
}

// A recording whose channel holds no data in one record.
class GappedRecording : public ZefStandIn::HostRecording {
 public:
  // One sample per millisecond; lengths holds the number of samples of each record.
  GappedRecording(std::vector<LONG> lengths, LONG empty) : HostRecording(std::move(lengths), 0.001), empty_(empty) {}
  HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG code, LONG record, LONG channel, IUnknown** out) override {
    // Refuses the block object of the one record named by empty_. The default of -1 matches no
    // record, so nothing is missing then.
    if (record == empty_) return ZefStandIn::NoObject(out);
    return HostRecording::GetBlockObject(code, record, channel, out);
  }

 private:
  LONG empty_;
};

// A module document over a recording of three records, created as the host creates it.
class OpenDocument {
 public:
  // Three records of 1000 samples each. The positions in the tests below rest on this: the channel
  // ends at sample 1000 of record 2.
  explicit OpenDocument(LONG emptyRecord = -1) : OpenDocument(new GappedRecording({1000, 1000, 1000}, emptyRecord)) {}
  // A document over the recording (taken over).
  explicit OpenDocument(ZefStandIn::HostRecording* recording)
      : chain_(HostFixture::Host().log(), recording),
        view_(&chain_.View()),
        site_(&chain_.Site()),
        file_(&chain_.File()) {
    // The class object is counted by hand and must outlive the document made from it, so the
    // destructor closes the document first.
    classObject_ = new Vasora::ZEFDocumentClass<Vasora::Doc>;
    classObject_->AddRef();
    ZEF::ICustomDocument* document = nullptr;
    // The reference returned here is kept in custom_ and given back in Close.
    result = classObject_->CreateDocument(chain_.HostDocumentInterface(), nullptr, 0, &document, 0);
    custom_ = document;
    ZEF::IDocInterface* marker = nullptr;
    // The marker interface is needed just to get from the interface to the Doc behind it, and is
    // released at once. doc is therefore an uncounted pointer that is valid as long as custom_
    // holds the document.
    if (document) document->QueryInterface(IID_IDocInterface, reinterpret_cast<void**>(&marker));
    doc = marker ? Vasora::Doc::FromInterface(marker) : nullptr;
    if (marker) marker->Release();
  }
  ~OpenDocument() {
    Close();
    classObject_->Release();
  }
  // The host closes the document: it leaves its host document, then the host lets it go.
  void Close() {
    // A second call does nothing, so a test may close the document itself and leave the destructor
    // to run as usual.
    if (!custom_) return;
    ZEF::ICustomDocument2* document = nullptr;
    custom_->QueryInterface(IID_ICustomDocument2, reinterpret_cast<void**>(&document));
    if (document) {
      // Detach comes before the last Release: the document has to withdraw its registrations while
      // it is still whole and its host is still there.
      document->Detach();
      document->Release();
    }
    custom_->Release();
    custom_ = nullptr;
    // Cleared with the reference it depended on, so that a later use meets null and not a
    // destroyed document.
    doc = nullptr;
  }
  // Asks the document for its interfaces of kind 0 and takes the persistence interface from the
  // second. The pointer returned is not counted, so callers must neither release it nor use it
  // once the document is gone.
  IPersistStreamInit* Persistence() {
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    doc->GetInterface(0, 2, &first, &second);
    IPersistStreamInit* persist = nullptr;
    if (second) second->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
    if (persist) persist->Release();  // not counted: it lives with the document
    return persist;
  }
  // Saves into a fresh memory stream and returns its bytes. TRUE asks for the changed mark to be
  // cleared, so a successful call also leaves the document unchanged. A caller that cares about
  // failure passes saved.
  std::vector<std::uint8_t> Save(HRESULT* saved = nullptr) {
    IStream* stream = TestStreams::MemoryStream();
    HRESULT r = Persistence()->Save(stream, TRUE);
    if (saved) *saved = r;
    std::vector<std::uint8_t> bytes = TestStreams::Contents(stream);
    stream->Release();
    return bytes;
  }
  // Each load reads a new stream from its first byte. The result is that of the persistence
  // object, which reports damaged contents by a warning and not by a failure.
  HRESULT Load(const std::vector<std::uint8_t>& bytes) {
    IStream* stream = TestStreams::MemoryStream(bytes);
    HRESULT r = Persistence()->Load(stream);
    stream->Release();
    return r;
  }

  // What CreateDocument returned; tests check it or doc before they go on.
  HRESULT result;
  Vasora::Doc* doc = nullptr;

 private:
  ZefStandIn::HostFileChain chain_;

 public:
  // These three point into chain_ and are initialised from it, so chain_ has to stay declared
  // before them. It is also destroyed after the destructor's body, when the document has already
  // been closed.
  ZefStandIn::HostView* const view_;
  ZefStandIn::RecordingSite* const site_;
  ZefStandIn::HostFileDocument* const file_;

 private:
  // Holds one reference, taken in the constructor and given back after Close.
  Vasora::ZEFDocumentClass<Vasora::Doc>* classObject_;
  ZEF::ICustomDocument* custom_ = nullptr;
};

// Puts the counting handler in place of the message box for the length of a test and restores the
// former one afterwards, so that other tests in the program are not affected.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    warnings = 0;
    previous_ = MVN::SetMessageBoxHandler(CountWarning);
  }
  void TearDown() override { MVN::SetMessageBoxHandler(previous_); }
  MVN::MessageBoxHandler previous_ = nullptr;
};

// Copies the bytes because a word's offset in the stream need not be aligned for a direct read.
// The offset is not checked: the caller must know that four bytes follow it.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

// The header, then the settings block.
constexpr std::size_t kHeaderBytes = 4;
// The block begins with its version word and ends with a four-byte end marker. With the header it
// fills bytes 0 to 279, so the column block starts at 280.
constexpr std::size_t kSettingsBytes = 276;

TEST_F(DocumentTest, TheDocumentClassCreatesADocumentThatRegistersItsSinkAndAnswersItsInterfaces) {
  OpenDocument open;
  ASSERT_EQ(open.result, S_OK);
  ASSERT_NE(open.doc, nullptr);
  ASSERT_EQ(open.site_->Sinks().size(), 1u);
  ZEF::IOnlineDataSink* sink = nullptr;
  open.doc->QueryInterface(IID_IOnlineDataSink, reinterpret_cast<void**>(&sink));
  // The registered pointer must be the very one that QueryInterface gives for the sink interface.
  EXPECT_EQ(open.site_->Sinks()[0], sink);
  if (sink) sink->Release();
  ULONG id = 0;
  Vasora::ZEFDocumentClass<Vasora::Doc> classObject;
  classObject.GetId(&id);
  // The low 16 bits hold a number within the id: 0 for the document class, where the view classes
  // further down have 1.
  EXPECT_EQ(id & 0xFFFF, 0u);
  // Other kinds of interface are not the document's.
  IUnknown* first = reinterpret_cast<IUnknown*>(1);
  // Both pointers start as a non-null junk value, so the checks for null show that a refusal still
  // writes its outputs.
  IUnknown* second = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(open.doc->GetInterface(1, 2, &first, &second), S_FALSE);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

// Reads the order from the host's call log: first the data sink is withdrawn, then the
// registration with the file.
TEST_F(DocumentTest, ClosingRevokesTheSinkAndTheFileRegistrationBeforeTheDocumentGoes) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.doc->MarkChanged();  // the first change registers the persistence object with the file
  // Opening alone is not enough for this registration, so without the change above there would be
  // nothing to revoke.
  ASSERT_EQ(open.file_->Registered().size(), 1u);
  IPersistStreamInit* persist = open.Persistence();
  ZefStandIn::CallLog& log = HostFixture::Host().log();
  // Cleared so that the first line in the log is the first thing closing does.
  log.Clear();
  open.Close();
  EXPECT_TRUE(open.site_->Sinks().empty());
  EXPECT_TRUE(open.file_->Registered().empty());
  std::vector<std::wstring> lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  // Just the call's name is compared, 20 and 15 characters long, whatever arguments follow it in
  // the line.
  EXPECT_EQ(lines[0].compare(0, 20, L"data.unregister-sink"), 0);
  EXPECT_EQ(lines[1].compare(0, 15, L"file.unregister"), 0);
  static_cast<void>(persist);  // gone with the document: the host no longer holds it
}

TEST_F(DocumentTest, AfterDetachThePersistenceObjectRefusesEveryCall) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  IPersistStreamInit* persist = open.Persistence();
  // This extra reference keeps the document, and with it the uncounted persist pointer, alive
  // after it has been detached.
  open.doc->AddRef();
  ZEF::ICustomDocument2* document = nullptr;
  open.doc->QueryInterface(IID_ICustomDocument2, reinterpret_cast<void**>(&document));
  // The fixture's destructor detaches the same document once more, so Detach has to bear a second
  // call.
  document->Detach();
  IStream* stream = TestStreams::MemoryStream();
  EXPECT_EQ(persist->Save(stream, TRUE), E_UNEXPECTED);
  EXPECT_EQ(persist->Load(stream), E_UNEXPECTED);
  EXPECT_EQ(persist->IsDirty(), E_UNEXPECTED);
  EXPECT_EQ(persist->InitNew(), E_UNEXPECTED);
  stream->Release();
  document->Release();
  open.doc->Release();
}

TEST_F(DocumentTest, ANewDocumentSavesTheHeaderTheSettingsBlockTheColumnSettingsAndTheLayout) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  IPersistStreamInit* persist = open.Persistence();
  CLSID id;
  ASSERT_EQ(persist->GetClassID(&id), S_OK);
  EXPECT_TRUE(IsEqualGUID(id, Vasora::CVPDocGUID));
  EXPECT_EQ(persist->InitNew(), S_FALSE);  // neither registered nor loaded
  HRESULT saved = E_FAIL;
  std::vector<std::uint8_t> bytes = open.Save(&saved);
  EXPECT_EQ(saved, S_OK);
  // 4 + 276 + 8 = 288 bytes, so that the words read below at offsets 0, 4 and 280 exist.
  ASSERT_GT(bytes.size(), kHeaderBytes + kSettingsBytes + 8);
  EXPECT_EQ(WordAt(bytes, 0), 0x5514AAAAu);
  EXPECT_EQ(WordAt(bytes, kHeaderBytes), 3u);  // the settings block's version
  EXPECT_EQ(WordAt(bytes, kHeaderBytes + kSettingsBytes), 0xFFFFFFFFu);  // the column block
  // The column block ends with 20, 20; the table layout of a table without columns follows:
  // version 2, no columns, the end marker.
  ASSERT_GT(bytes.size(), 20u);
  // The layout of an empty table is the stream's last 12 bytes, so the word before it, 16 from the
  // end, closes the column block. Counting from the end spares the test the length of the column
  // block.
  EXPECT_EQ(WordAt(bytes, bytes.size() - 16), 20u);
  EXPECT_EQ(WordAt(bytes, bytes.size() - 12), 2u);
  EXPECT_EQ(WordAt(bytes, bytes.size() - 8), 0u);
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 1337u);
  // The save was asked to clear the changed mark. MarkChanged then has to set it again.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  open.doc->MarkChanged();
  EXPECT_EQ(persist->IsDirty(), S_OK);
}

// The first document is closed before the second opens, so the settings can reach the second
// through the bytes alone.
TEST_F(DocumentTest, SettingsSavedByOneDocumentAreLoadedByAnother) {
  std::vector<std::uint8_t> bytes;
  {
    OpenDocument first;
    ASSERT_NE(first.doc, nullptr);
    first.doc->Settings().channel = 2;
    first.doc->Settings().cyclesToAverage = 3;
    first.doc->Settings().minPeakHeight = 12.5;
    // A position is a sample and then a record: sample 100 of record 1. The values differ from the
    // defaults, so a load that did nothing would be noticed.
    first.doc->Settings().rangeStart = {100, 1};
    first.doc->Settings().rangeEnd = {900, 2};
    first.doc->Settings().analysisPresent = true;
    bytes = first.Save();
  }
  OpenDocument second;
  ASSERT_NE(second.doc, nullptr);
  EXPECT_EQ(second.Load(bytes), S_OK);
  const Vasora::AnalysisSettings& s = second.doc->Settings();
  EXPECT_EQ(s.channel, 2);
  EXPECT_EQ(s.cyclesToAverage, 3);
  EXPECT_DOUBLE_EQ(s.minPeakHeight, 12.5);
  EXPECT_EQ(s.rangeStart, (Vasora::SamplePosition{100, 1}));
  EXPECT_EQ(s.rangeEnd, (Vasora::SamplePosition{900, 2}));
  EXPECT_TRUE(s.analysisPresent);
  EXPECT_EQ(warnings, 0);
  // Loaded, the document resets to defaults on InitNew.
  EXPECT_EQ(second.Persistence()->InitNew(), S_OK);
  EXPECT_EQ(second.doc->Settings().channel, 0);
}

TEST_F(DocumentTest, ColumnFormatsSavedByOneDocumentAreLoadedByAnother) {
  std::vector<std::uint8_t> bytes;
  {
    OpenDocument first;
    ASSERT_NE(first.doc, nullptr);
    ASSERT_NE(first.doc->GetTableViewData(), nullptr);
    first.doc->GetTableViewData()->Settings().FormatFor(3).significantFigures = 2;
    // Asking for a column's format creates its entry. Nothing is set in it, yet it is saved and
    // loaded as the second of the two formats.
    first.doc->GetTableViewData()->Settings().FormatFor(16);
    bytes = first.Save();
  }
  OpenDocument second;
  ASSERT_NE(second.doc, nullptr);
  EXPECT_EQ(second.Load(bytes), S_OK);
  ASSERT_NE(second.doc->GetTableViewData(), nullptr);
  const auto& formats = second.doc->GetTableViewData()->Settings().formats;
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats.at(3).significantFigures, 2);
  EXPECT_EQ(formats.at(16).columnId, 16);
  EXPECT_EQ(warnings, 0);
}

// Load answers S_OK for each kind of damage. What differs is whether the settings survive, told by
// channel being 3 or the default 0, and whether the user is warned.
TEST_F(DocumentTest, DamagedStreamsLoadDefaultsWithTheWarningAndNeverFail) {
  std::vector<std::uint8_t> good;
  {
    OpenDocument source;
    ASSERT_NE(source.doc, nullptr);
    source.doc->Settings().channel = 3;
    good = source.Save();
  }
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool warns;
  };
  // Keeps the first n bytes; n must not exceed the size of the good stream.
  auto truncated = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  // Replaces one whole word of a copy, so each case has a single defect and the good stream stays
  // as it was.
  auto patched = [&](std::size_t offset, std::uint32_t word) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &word, sizeof word);
    return bytes;
  };
  // The settings block ends at byte 280. Cuts at 0, 4, 142 and 276 bytes lose it, so the defaults
  // are loaded with a warning. The cut at 286 and the absurd count hit the column block behind it,
  // where the settings are kept and no warning is given.
  std::vector<Case> cases = {
      {"empty", {}, true},
      {"header only", truncated(kHeaderBytes), true},
      {"half a settings block", truncated(kHeaderBytes + kSettingsBytes / 2), true},
      {"no end marker", truncated(kHeaderBytes + kSettingsBytes - 4), true},
      {"wrong end marker", patched(kHeaderBytes + kSettingsBytes - 4, 12345), true},
      // A newer version is read as the newest this reader knows; its table blocks are skipped.
      {"newer version", patched(kHeaderBytes, 99), false},
      {"negative version", patched(kHeaderBytes, 0xFFFFFFFFu), true},
      {"column block cut off", truncated(kHeaderBytes + kSettingsBytes + 6), false},
      {"absurd column count", patched(kHeaderBytes + kSettingsBytes, 0x7FFFFFFF), false},
  };
  for (const Case& c : cases) {
    OpenDocument open;
    ASSERT_NE(open.doc, nullptr);
    // Reset after opening, so the count belongs to this load alone.
    warnings = 0;
    EXPECT_EQ(open.Load(c.bytes), S_OK) << c.name;
    if (c.warns) {
      // At least one, as the test does not fix how many warnings a damaged stream brings.
      EXPECT_GE(warnings, 1) << c.name;
      EXPECT_EQ(open.doc->Settings().channel, 0) << c.name;  // the defaults
    } else {
      EXPECT_EQ(open.doc->Settings().channel, 3) << c.name;  // the settings block was whole
    }
  }
}

TEST_F(DocumentTest, ASaveThatCannotReachTheStreamIsNotReportedAsDone) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.doc->MarkChanged();
  // The limits end the save in different parts of the stream: 0 in the header, 100 inside the
  // settings block, and 290 in the column block, which starts at 280.
  for (ULONG writable : {0ul, 100ul, 290ul}) {
    IStream* inner = TestStreams::MemoryStream();
    auto* stream = new TestStreams::ScriptedStream(inner);
    stream->AddRef();
    stream->writableBytes = writable;
    // TRUE asks for the changed mark to be cleared, but a failed save must leave it set, or the
    // host would let the user close without saving again.
    EXPECT_TRUE(FAILED(open.Persistence()->Save(stream, TRUE))) << writable;
    EXPECT_EQ(open.Persistence()->IsDirty(), S_OK) << writable;  // still to be saved
    stream->Release();
    inner->Release();
  }
}

TEST_F(DocumentTest, TheAnalysisWalksEveryRecordOfTheSelectionAndSkipsOneWithoutData) {
  // Record 1, the middle one, has no data.
  OpenDocument open(1);
  ASSERT_NE(open.doc, nullptr);
  ZefStandIn::CallLog& log = HostFixture::Host().log();
  open.doc->Settings().wholeChannel = false;
  open.view_->Select({10, 0}, {500, 2});
  // Cleared after the selection, so the log holds what the analysis itself does.
  log.Clear();
  open.doc->Analyze(false);
  std::vector<std::wstring> texts = log.LinesOf(L"progress.text");
  // The texts count from 1, so record 0 is \"Block 1\". The record without data is still announced
  // as \"Block 2\", and the walk goes on behind it.
  std::vector<std::wstring> expected = {L"progress.text \"Block 1\"", L"progress.text \"Block 2\"",
                                        L"progress.text \"Block 3\"", L"progress.text \"Updating Views\""};
  EXPECT_EQ(texts, expected);
  // One indicator serves the whole run, and it must be closed again although a record was skipped.
  EXPECT_EQ(log.LinesOf(L"progress.create").size(), 1u);
  EXPECT_EQ(log.LinesOf(L"progress.closed").size(), 1u);
  EXPECT_TRUE(open.doc->Settings().analysisPresent);
  // The range of the analysis is the selection itself; the empty record in its middle does not
  // shorten it.
  EXPECT_EQ(open.doc->Settings().rangeStart, (Vasora::SamplePosition{10, 0}));
  EXPECT_EQ(open.doc->Settings().rangeEnd, (Vasora::SamplePosition{500, 2}));
}

TEST_F(DocumentTest, AnEmptyOrInvalidRangeClearsTheAnalysisAndStartsNothing) {
  struct Case {
    ZEF::SamplePosition start, end;
  };
  // In turn: start and end are equal; the start lies at the end of record 0, whose samples are 0
  // to 999; the end is one past the 1000 samples of record 2; and the records 5 and 6 do not
  // exist.
  for (Case c : {Case{{300, 1}, {300, 1}}, Case{{1000, 0}, {10, 1}}, Case{{0, 0}, {1001, 2}}, Case{{0, 5}, {10, 6}}}) {
    OpenDocument open;
    ASSERT_NE(open.doc, nullptr);
    // Set beforehand, so the test shows that a refused range clears an earlier analysis and does
    // not merely fail to make a new one.
    open.doc->Settings().analysisPresent = true;
    open.doc->Settings().wholeChannel = false;
    open.view_->Select(c.start, c.end);
    HostFixture::Host().log().Clear();
    open.doc->Analyze(false);
    EXPECT_FALSE(open.doc->Settings().analysisPresent);
    EXPECT_EQ(open.doc->Settings().rangeEnd, (Vasora::SamplePosition{0, 0}));
    // The range is checked before any indicator is shown.
    EXPECT_TRUE(HostFixture::Host().log().LinesOf(L"progress.create").empty());
  }
}

TEST_F(DocumentTest, ACancelledRunLeavesNothing) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().wholeChannel = true;
  HostFixture::Host().progress().CancelAtReport(1);
  open.doc->Analyze(false);
  HostFixture::Host().progress().CancelAtReport(0);
  // The first record's report cancels: the range and the analysis-present flag are gone.
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  EXPECT_EQ(open.doc->Settings().rangeEnd, (Vasora::SamplePosition{0, 0}));
}

TEST_F(DocumentTest, TheOnlineSinkRefusesSamplingThatWouldLeaveAGapAfterTheAnalysedData) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  Vasora::AnalysisSettings& s = open.doc->Settings();
  s.analyzeWhileSampling = true;
  s.analysisPresent = true;
  // The data goes on to sample 1000 of record 2, so samples recorded now would follow a stretch
  // that was not analysed.
  s.rangeEnd = {500, 1};
  BSTR message = nullptr;
  VARIANT_BOOL allow = VARIANT_TRUE;
  // A refusal is not an error: the call returns S_OK and says no through allow, with the reason in
  // message.
  EXPECT_EQ(open.doc->CheckBeforeStart(&message, &allow), S_OK);
  EXPECT_EQ(allow, VARIANT_FALSE);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::wstring(message).compare(0, 21, L"When in Online Mode, "), 0);
  // The string belongs to the caller. It is freed and the pointer cleared, so that the second
  // check can see that no new message was given.
  SysFreeString(message);
  message = nullptr;
  s.rangeEnd = {1000, 2};  // the channel's end: contiguous
  EXPECT_EQ(open.doc->CheckBeforeStart(&message, &allow), S_OK);
  EXPECT_EQ(allow, VARIANT_TRUE);
  EXPECT_EQ(message, nullptr);
  ULONG interval = 0;
  EXPECT_EQ(open.doc->GetInterval(&interval), S_OK);
  EXPECT_EQ(interval, 200u);
}

}  // namespace

namespace {

// The build number is divided in steps of 256: 255 is still a development version and 256 an
// alpha, 511 still an alpha and 512 a beta. From 1024 up the text is empty, which means no notice.
TEST(PreReleaseNotice, TheBuildNumberChoosesTheStageAndAReleaseShowsNone) {
  struct Case {
    WORD build;
    const wchar_t* start;
  };
  for (Case c : {Case{0, L"Loading a development version of Vasora.\n"}, Case{255, L"Loading a development version"},
                 Case{256, L"Loading an alpha version"}, Case{511, L"Loading an alpha version"},
                 Case{512, L"Loading a beta version"}, Case{768, L"Loading a final candidate version"},
                 Case{1023, L"Loading a final candidate version"}}) {
    std::wstring text = Vasora::PreReleaseNoticeText(c.build);
    // Compares as many characters as the expected start has, so a case may give the whole first
    // line or just its beginning.
    EXPECT_EQ(text.compare(0, std::wcslen(c.start), c.start), 0) << c.build;
    EXPECT_NE(text.find(L"\nThis preview version is company confidential.\nPlease do not distribute."),
              std::wstring::npos);
  }
  EXPECT_TRUE(Vasora::PreReleaseNoticeText(1024).empty());
  EXPECT_TRUE(Vasora::PreReleaseNoticeText(0xFFFF).empty());
}

}  // namespace

#include "platform/zef/HostWindows.h"
#include "tableview/TableView.h"
#include "tableview/TableViewMgr.h"
#include "views/ViewClasses.h"

namespace {

// Returns the class object with one reference, which the caller has to release.
template <class ViewClass>
ViewClass* NewViewClass() {
  auto* viewClass = new ViewClass;
  viewClass->AddRef();
  return viewClass;
}

// GetName takes the string in and out: the view frees what it is given and puts a new one in its
// place, which belongs to the caller. Passing a filled string in shows that this replacement
// works.
std::wstring NameOf(ZEF::IDocView2* view) {
  BSTR name = SysAllocString(L"left over");  // freed by the view
  view->GetName(&name);
  std::wstring text = name ? name : L"";
  SysFreeString(name);
  return text;
}

TEST_F(DocumentTest, ViewsOpenedInHostFramesRegisterWithTheirDocumentInTheirSlot) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  // Static because the shared host keeps the window's handle, which this test does not take back,
  // so the window must live on after it.
  static ZefStandIn::HostMainWindow mainWindow;
  host.application().SetMainWindow(mainWindow.Handle());
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // Joins the host's file document to the module's document. The views opened below find the
  // document they register with through it.
  auto* documentView = new ZefStandIn::DocumentViewSite(static_cast<ZEF::IHostDocument*>(open.file_),
                                                        open.doc->CustomDocument());
  documentView->AddRef();
  host.views().SetDocumentView(static_cast<ZEF::IHostDocumentView*>(documentView));

  auto* analysisClass = NewViewClass<Vasora::AnalysisViewClass>();
  auto* classifierClass = NewViewClass<Vasora::ClassifierViewClass>();
  {
    // Before its window exists a view is named by its class.
    ZEF::IDocView2* unattached = nullptr;
    // Created directly and not by OpenView, so that no window belongs to it.
    ASSERT_EQ(analysisClass->CreateView(0, nullptr, &unattached), S_OK);
    EXPECT_EQ(NameOf(unattached), L"Vasora Analysis View");
    unattached->Release();
  }
  std::unique_ptr<ZefStandIn::OpenedView> analysis = host.views().OpenView(analysisClass);
  std::unique_ptr<ZefStandIn::OpenedView> classifier = host.views().OpenView(classifierClass);
  ASSERT_TRUE(analysis && classifier);
  // The cast checks more than that the slot is filled: the view in it must be of the class meant
  // for the slot.
  EXPECT_NE(dynamic_cast<Vasora::AnalysisView*>(open.doc->View(Vasora::Doc::kAnalysisSlot)), nullptr);
  EXPECT_NE(dynamic_cast<Vasora::ClassifierView*>(open.doc->View(Vasora::Doc::kClassifierSlot)), nullptr);
  // The two views opened so far must not touch the table's slot.
  EXPECT_EQ(open.doc->View(Vasora::Doc::kTableSlot), nullptr);
  // While its window exists a view is named by its window.
  EXPECT_EQ(NameOf(analysis->View()), L"Vasora Analysis View");
  EXPECT_EQ(NameOf(classifier->View()), L"Vasora Classifier View");
  auto* tableClass = NewViewClass<Vasora::TableViewClass>();
  std::unique_ptr<ZefStandIn::OpenedView> table = host.views().OpenView(tableClass);
  ASSERT_TRUE(table);
  auto* tableView = dynamic_cast<Vasora::VSTableViewEx*>(open.doc->View(Vasora::Doc::kTableSlot));
  ASSERT_NE(tableView, nullptr);
  // Registering refreshes the view: the framework's window shows the summary grid as the
  // settings say, and so does every refresh the document asks for.
  auto* manager = static_cast<TVF::TVF_TableViewMgr*>(open.doc->GetTableViewManager());
  ASSERT_NE(manager->View(), nullptr);
  EXPECT_EQ(manager->View()->SecondGridShown(), open.doc->Settings().columnShown[Vasora::kShowSummaryRows]);
  // Flips the setting against what the window shows now. ClearResults then refreshes the views,
  // and the grid has to follow without the view being registered anew.
  open.doc->Settings().columnShown[Vasora::kShowSummaryRows] = !manager->View()->SecondGridShown();
  open.doc->ClearResults();
  EXPECT_EQ(manager->View()->SecondGridShown(), open.doc->Settings().columnShown[Vasora::kShowSummaryRows]);
  // Each view is closed before its opened-view object is dropped, and its class object is released
  // after that.
  EXPECT_TRUE(host.views().CloseView(*table));
  table.reset();
  tableClass->Release();

  EXPECT_TRUE(host.views().CloseView(*analysis));
  // Closing takes the view out of its slot, so the document is not left with a pointer to a view
  // that is gone.
  EXPECT_EQ(open.doc->View(Vasora::Doc::kAnalysisSlot), nullptr);
  EXPECT_TRUE(host.views().CloseView(*classifier));
  analysis.reset();
  classifier.reset();
  // The host must let go of the document view before the test gives up its own reference.
  host.views().SetDocumentView(nullptr);
  documentView->Release();
  analysisClass->Release();
  classifierClass->Release();
}

TEST_F(DocumentTest, ViewClassesCarryNumberOneInTheirIdsAndGiveTheModuleInstance) {
  HostFixture::Host();
  auto* table = NewViewClass<Vasora::TableViewClass>();
  ULONG id = 0;
  ASSERT_EQ(table->GetId(&id), S_OK);
  EXPECT_EQ(id & 0xFFFF, 1u);
  // The id of the same GUID with number 0. The numbers differ in the low half, so just the high
  // halves are compared.
  ULONG expected = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>::Id();
  EXPECT_EQ(id >> 16, expected >> 16);
  HINSTANCE instance = nullptr;
  EXPECT_EQ(table->GetModuleInstance(&instance), S_OK);
  EXPECT_NE(instance, nullptr);
  ZEF::IEnumInterface* ids = nullptr;
  ASSERT_EQ(table->EnumDocumentInterfaces(&ids), S_OK);
  // Room for three where two are expected: a count of 2 shows that the enumeration really ends
  // there.
  const GUID* fetched[3] = {};
  ULONG count = 0;
  ids->Next(3, fetched, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_TRUE(IsEqualGUID(*fetched[0], IID_IHostDocument));
  EXPECT_TRUE(IsEqualGUID(*fetched[1], IID_IDocInterface));
  ids->Release();
  table->Release();
}

}  // namespace

#include "analysis/document/HostDisplaySettings.h"
#include "hostbinding/util/ColorPalettes.h"

namespace {

// Display preferences with the values a test gives.
class Preferences : public ZefStandIn::HostObject<ZEF::IHostDisplayPreferences> {
 public:
  // A test changes these between two reads, and the next Read sees the new answers.
  LONG width = 0, index = 0, value = 0;
  HRESULT STDMETHODCALLTYPE GetInteger(ULONG id, LONG* out) override {
    *out = id == 0x800C000C ? width : id == 0x800C000D ? index : value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSetting(ULONG, LONG* out) override {
    *out = 7;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(ULONG, LONG* out) override {
    *out = 9;
    return S_OK;
  }
};

TEST(HostDisplaySettings, AColourIndexOutsideThePaletteWrapsAroundItAndWidthZeroIsOne) {
  Preferences preferences;
  // The object lives on the stack. This reference keeps its count from reaching zero, so no
  // release by its users can delete it.
  preferences.AddRef();
  Vasora::HostDisplaySettings settings;
  // Besides ordinary indices, negative ones and the largest LONG. As an unsigned number -1 is
  // 4294967295, far beyond the palette, and it must still give a colour.
  for (LONG index : {0L, 3L, -1L, -1000L, 0x7FFFFFFFL}) {
    preferences.index = index;
    // Both answers carry the index, so the two colours can be compared with the palettes at the
    // same place.
    preferences.value = index;
    settings.Read(&preferences);
    EXPECT_EQ(settings.traceColor, colorPalettes.Color(static_cast<ULONG>(index))) << index;
    EXPECT_EQ(settings.secondColor, colorPalettes.SecondRangeColor(static_cast<ULONG>(index))) << index;
  }
  // The width answered so far was 0, which is raised to 1. The 3 given next is taken as it is.
  EXPECT_EQ(settings.lineWidth, 1);
  preferences.width = 3;
  settings.Read(&preferences);
  EXPECT_EQ(settings.lineWidth, 3);
  // 7 and 9 come from two different methods of the preferences, so the values show that neither
  // field was filled from the other's source.
  EXPECT_EQ(settings.setting0B, 7);
  EXPECT_EQ(settings.value0E, 9);
}

}  // namespace

namespace {

TEST_F(DocumentTest, OnlineAnalysisFollowsAPlayedBackRecordingFromItsFirstBlockToItsEnd) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  Vasora::AnalysisSettings& s = open.doc->Settings();
  s.analyzeWhileSampling = true;
  s.analysisPresent = false;
  // Plays in blocks of 100 samples. The text returned is the document's refusal, and an empty one
  // means that sampling was allowed.
  EXPECT_EQ(ZefStandIn::PlayRecording(*open.site_, 100), L"");
  EXPECT_FALSE(open.doc->IsSampling());
  EXPECT_FALSE(open.doc->IsBlockOpen());
  EXPECT_TRUE(s.analysisPresent);
  EXPECT_EQ(s.rangeStart, (Vasora::SamplePosition{0, 0}));   // the first sampled block
  EXPECT_EQ(s.rangeEnd, (Vasora::SamplePosition{1000, 2}));  // the channel's end after sampling
  // Sampling on from there is contiguous; from an earlier end it would leave a gap.
  EXPECT_EQ(ZefStandIn::PlayRecording(*open.site_, 100), L"");
  // Moves the analysed end back to sample 10 of record 0, so the next start would leave the rest
  // of the channel out.
  s.rangeEnd = {10, 0};
  std::wstring refused = ZefStandIn::PlayRecording(*open.site_, 100);
  EXPECT_EQ(refused.compare(0, 21, L"When in Online Mode, "), 0);
}

TEST_F(DocumentTest, BlocksThatAreNotAnalysedLeaveTheAnalysisAlone) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().analyzeWhileSampling = true;
  open.doc->Settings().analysisPresent = false;
  // With false the blocks are played as ones not to be analysed, and the document must not claim
  // an analysis although online analysis is switched on.
  ZefStandIn::PlayRecording(*open.site_, 250, false);
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
  // Without online analysis the range is not touched at all.
  open.doc->Settings().analyzeWhileSampling = false;
  // A range no playback would give, so that any write to it would be noticed.
  open.doc->Settings().rangeEnd = {7, 1};
  ZefStandIn::PlayRecording(*open.site_, 250);
  EXPECT_EQ(open.doc->Settings().rangeEnd, (Vasora::SamplePosition{7, 1}));
}

TEST_F(DocumentTest, AClosedDocumentHearsNothingOfLaterSampling) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  open.Close();
  // The sink is withdrawn at closing. Playback afterwards must neither call into the destroyed
  // document nor get a refusal from it.
  EXPECT_TRUE(open.site_->Sinks().empty());
  EXPECT_EQ(ZefStandIn::PlayRecording(*open.site_, 100), L"");  // nobody to call
}

TEST_F(DocumentTest, SavingWhileABlockIsRecordedStoresTheEndReachedSoFar) {
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  Vasora::AnalysisSettings& s = open.doc->Settings();
  s.analyzeWhileSampling = true;
  // The steps of a playback done by hand, so the save can fall in the middle of a block. At each
  // step the site changes first and the document is told afterwards, as it may look at the data
  // when called.
  open.site_->BeginSampling();
  open.site_->StartBlock(0);
  open.doc->SamplingStarted(0);
  open.doc->BlockStarted(0, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, VARIANT_TRUE);
  open.site_->Append(300);
  open.doc->DataAppended(300);
  // The stream gets the end reached so far, sample 300 of record 0, while the document's own
  // settings keep -1, -1 as the end of a block still open.
  std::vector<std::uint8_t> bytes = open.Save();
  EXPECT_EQ(s.rangeEnd, (Vasora::SamplePosition{-1, -1}));  // the document's own end is kept
  // The block is ended and sampling stopped before the fixture closes the document, so that it is
  // not closed in the middle of a recording.
  open.doc->BlockEnded(0, 0);
  open.doc->SamplingStopped(0);
  open.site_->EndSampling();
  OpenDocument reader;
  ASSERT_NE(reader.doc, nullptr);
  ASSERT_EQ(reader.Load(bytes), S_OK);
  EXPECT_EQ(reader.doc->Settings().rangeEnd, (Vasora::SamplePosition{300, 0}));
}

}  // namespace

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSRegion.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "tests/support/SyntheticPressure.h"

namespace {

// The module's functions of the detection formula, as the module registers them.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
// Neither of these two objects is named again below: RegisterDetectionFunctions registers the
// linked class objects as a whole.
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);

// Runs once in the program, however many recordings are made, so the classes are not registered
// twice. The host is brought up first because the registration goes to it.
void RegisterDetectionFunctions() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  HostFixture::Host();
  RegisterLinkedClassObjects();
}

constexpr double kRecordingRate = 1000.0;  // Hz
// 12 s at 1 kHz are 12000 samples a record, the number that the selection of a whole record uses
// below.
constexpr double kRecordSeconds = 12.0;

// Three records of synthetic left-ventricular pressure at 1 kHz, each starting with a beat's
// onset; the beats' peaks are known.
ZefStandIn::HostRecording* SyntheticRecording(const Synthetic::VentricularShape& shape, int records) {
  // Done here so that no test can analyse a synthetic recording before the functions of the
  // detection formula are known.
  RegisterDetectionFunctions();
  ZefStandIn::Rec::RecordingData data;
  data.channels.push_back({"LVP", "mmHg"});
  Synthetic::VentricularWaveform waveform(shape);
  for (int r = 0; r < records; ++r) {
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1.0 / kRecordingRate;
    // Each record starts 72 s after the one before: its 12 s and a pause of 60 s.
    record.startTime = r * (kRecordSeconds + 60.0);
    // Sampled from time 0 for each record, so all the records hold the same samples. Tests rely on
    // this when they compare records or divide totals by their number.
    record.samples.push_back(Synthetic::Sample(waveform, kRecordingRate, 0.0, kRecordSeconds));
    data.records.push_back(std::move(record));
  }
  // The caller gets a bare new object. OpenDocument takes it over; other users have to count it
  // themselves.
  return new ZefStandIn::HostRecording(std::move(data));
}

TEST_F(DocumentTest, AnalysingTheWholeChannelFindsTheKnownBeatsOfEveryRecord) {
  Synthetic::VentricularShape shape;
  OpenDocument open(SyntheticRecording(shape, 3));
  ASSERT_NE(open.doc, nullptr);
  Vasora::AnalysisSettings& s = open.doc->Settings();
  s.wholeChannel = true;
  s.cyclesToAverage = 2;
  s.classifier.classifyAllGood = true;
  open.doc->Analyze(false);
  const Vasora::CycleDetector& detector = open.doc->Detector();
  double period = 60.0 / shape.heartRate;
  // The peaks that fall into a record. At 70 beats a minute 12 s are 14 periods, so with a rise
  // time shorter than one period the floor gives 13 and the record has 14 peaks.
  int beats = static_cast<int>(floor((kRecordSeconds - shape.riseTime) / period)) + 1;
  ASSERT_GT(detector.CycleCount(), 0u);
  // Every cycle formed from a pair of beats lasts one period.
  for (std::size_t i = 0; i < detector.CycleCount(); ++i) {
    // An unused cycle need not have a whole period, as the last one of a record shows.
    if (detector.Colours()[i] == Vasora::kCycleUnused) continue;
    EXPECT_NEAR(detector.Durations()[i], period, 0.002) << i;
  }
  ASSERT_EQ(detector.GroupsPerRecord().size(), 3u);
  EXPECT_EQ(detector.GroupsPerRecord()[0], detector.GroupsPerRecord()[2]);
  // The records are alike, so a total that three does not divide would mean that one of them was
  // treated differently.
  EXPECT_EQ(detector.CycleCount() % 3, 0u);
  std::size_t perRecord = detector.CycleCount() / 3;
  // Every beat but the last, whose cycle the record's end cuts off, gives an alignment event;
  // each event a cycle.
  EXPECT_EQ(static_cast<int>(perRecord), beats - 1);
  // Groups of two from the second cycle of each record on.
  EXPECT_EQ(detector.GroupsPerRecord()[0], (perRecord - 2) / 2);
  // recordGroup starts at 0 again in each record. The remainder gives it because the records have
  // equally many groups.
  for (std::size_t g = 0; g < detector.GroupCount(); ++g)
    EXPECT_EQ(detector.GetGroup(g).recordGroup, static_cast<std::int32_t>(g % detector.GroupsPerRecord()[0]));
  // The classifier box fits around the cycles.
  EXPECT_LT(s.classifier.boxMinDuration, period);
  EXPECT_GT(s.classifier.boxMaxDuration, period);
}

TEST_F(DocumentTest, ASelectionAnalysesOnlyItsPartOfTheRecording) {
  Synthetic::VentricularShape shape;
  OpenDocument whole(SyntheticRecording(shape, 3));
  ASSERT_NE(whole.doc, nullptr);
  whole.doc->Settings().wholeChannel = true;
  whole.doc->Analyze(false);
  std::size_t all = whole.doc->Detector().CycleCount();

  OpenDocument part(SyntheticRecording(shape, 3));
  ASSERT_NE(part.doc, nullptr);
  part.doc->Settings().wholeChannel = false;
  part.view_->Select({0, 1}, {12000, 1});  // the middle record
  part.doc->Analyze(false);
  // The middle record is the same as its neighbours and so yields exactly a third of the cycles.
  EXPECT_EQ(part.doc->Detector().CycleCount() * 3, all);
  // The list is indexed by the recording's record number. Analysing record 1 alone gives two
  // entries, the first of them 0 for the record left out.
  EXPECT_EQ(part.doc->Detector().GroupsPerRecord().size(), 2u);
  EXPECT_EQ(part.doc->Detector().GroupsPerRecord()[0], 0u);
}

TEST_F(DocumentTest, CycleMarkersWriteOneCommentPerCycleAndClearingRemovesThem) {
  Synthetic::VentricularShape shape;
  OpenDocument open(SyntheticRecording(shape, 1));
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().wholeChannel = true;
  open.doc->Settings().showCycleMarkers = true;
  open.doc->Analyze(false);
  std::size_t cycles = open.doc->Detector().CycleCount();
  ASSERT_GT(cycles, 2u);
  const std::vector<ZefStandIn::HostComment>& comments = open.site_->Comments();
  // Unused cycles get a comment too, so the comments and the cycles have the same indices.
  ASSERT_EQ(comments.size(), cycles);
  // Comments are written in batches, and each batch opened must have been closed by the end of the
  // run.
  EXPECT_EQ(open.site_->OpenBatches(), 0);
  // The text counts cycles from 1, so the comment at index 2 speaks of cycle 3.
  EXPECT_EQ(comments[2].text.compare(0, 13, L"VS: Cycle 3; "), 0) << comments[2].text;
  EXPECT_NE(comments[0].text.find(L"; Unused"), std::wstring::npos);
  EXPECT_EQ(comments[0].color, 0x808080u);
  EXPECT_EQ(comments.back().color, 0x808080u);
  open.doc->ClearResults();
  // Clearing must reach the comments written into the recording as well as the document's own
  // cycles.
  EXPECT_TRUE(open.site_->Comments().empty());
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
}

TEST_F(DocumentTest, AHostWithoutAProgressIndicatorStillGetsTheWholeAnalysis) {
  Synthetic::VentricularShape shape;
  OpenDocument shown(SyntheticRecording(shape, 3));
  ASSERT_NE(shown.doc, nullptr);
  shown.doc->Settings().wholeChannel = true;
  shown.doc->Analyze(false);
  ASSERT_GT(shown.doc->Detector().CycleCount(), 0u);

  OpenDocument unshown(SyntheticRecording(shape, 3));
  ASSERT_NE(unshown.doc, nullptr);
  unshown.doc->Settings().wholeChannel = true;
  // The indicator is withheld for this one run. The host is shared, so it has to be made available
  // again straight afterwards.
  HostFixture::Host().progress().SetAvailable(false);
  unshown.doc->Analyze(false);
  HostFixture::Host().progress().SetAvailable(true);
  // The run with an indicator is the measure: doing without one must change neither the cycles nor
  // the groups.
  EXPECT_EQ(unshown.doc->Detector().CycleCount(), shown.doc->Detector().CycleCount());
  EXPECT_EQ(unshown.doc->Detector().GroupCount(), shown.doc->Detector().GroupCount());
  EXPECT_TRUE(unshown.doc->Settings().analysisPresent);
}

TEST_F(DocumentTest, ACancelledRunDiscardsWhatItFound) {
  Synthetic::VentricularShape shape;
  OpenDocument open(SyntheticRecording(shape, 3));
  ASSERT_NE(open.doc, nullptr);
  open.doc->Settings().wholeChannel = true;
  // The first report passes and the second cancels, so a record has already been worked through
  // and there are cycles to discard.
  HostFixture::Host().progress().CancelAtReport(2);
  open.doc->Analyze(false);
  HostFixture::Host().progress().CancelAtReport(0);
  EXPECT_EQ(open.doc->Detector().CycleCount(), 0u);
  EXPECT_FALSE(open.doc->Settings().analysisPresent);
}

}  // namespace

namespace {

TEST_F(DocumentTest, OnlineAnalysisOfAPlayedBackRecordingFindsTheCyclesOfTheOfflineRunWhateverItsBlocks) {
  Synthetic::VentricularShape shape;
  OpenDocument offline(SyntheticRecording(shape, 3));
  ASSERT_NE(offline.doc, nullptr);
  offline.doc->Settings().wholeChannel = true;
  offline.doc->Settings().cyclesToAverage = 3;
  offline.doc->Analyze(false);
  // Refers to the detector inside the offline document, which therefore stays open to the end of
  // the test.
  const Vasora::CycleDetector& expected = offline.doc->Detector();
  ASSERT_GT(expected.CycleCount(), 0u);

  // Uses the same count to average as the offline run, as the groups are compared too.
  // analysisPresent is cleared so that sampling begins a new analysis and is not measured against
  // an earlier end.
  auto analyseWhileSampling = [](OpenDocument& document) {
    document.doc->Settings().analyzeWhileSampling = true;
    document.doc->Settings().analysisPresent = false;
    document.doc->Settings().cyclesToAverage = 3;
  };

  // One sample at a time, blocks that end anywhere in a cycle, and long blocks.
  for (int block : {1, 7, 200}) {
    SCOPED_TRACE("blocks of " + std::to_string(block) + " samples");
    OpenDocument online(SyntheticRecording(shape, 3));
    ASSERT_NE(online.doc, nullptr);
    analyseWhileSampling(online);
    ASSERT_EQ(ZefStandIn::PlayRecording(*online.site_, block), L"");
    const Vasora::CycleDetector& found = online.doc->Detector();
    // Ends the test on a mismatch, because the loop below uses one index for both detectors.
    ASSERT_EQ(found.CycleCount(), expected.CycleCount());
    EXPECT_EQ(found.GroupCount(), expected.GroupCount());
    for (std::size_t i = 0; i < found.CycleCount(); ++i) {
      // Exact equality and no tolerance: where the blocks end must not influence a value at all.
      EXPECT_EQ(found.Durations()[i], expected.Durations()[i]) << i;
      EXPECT_EQ(found.Heights()[i], expected.Heights()[i]) << i;
      EXPECT_EQ(found.Colours()[i], expected.Colours()[i]) << i;
    }
  }
  // And into a recording that really grows: the host's timer-driven source playing the
  // recording record by record into a feed of itself, as the host program samples, its ticks
  // driven here; the cycles of the played copy are those of the offline run.
  for (LONG share : {7, 200}) {
    SCOPED_TRACE("grown by shares of " + std::to_string(share) + " samples");
    OpenDocument online(SyntheticRecording(shape, 3));
    ASSERT_NE(online.doc, nullptr);
    analyseWhileSampling(online);
    ZefStandIn::RecordingSite& site = *online.site_;
    ZefStandIn::HostRecording* recording = site.ShownRecording();
    // Taken before playback, since the recording is at once the source and the target and gains
    // records as it plays.
    const LONG records = recording->RecordCount();
    MVN::COMPtr<ZefStandIn::TimedSamplingSource> source(new ZefStandIn::TimedSamplingSource(
        recording, share, ZefStandIn::TimedSamplingSource::Playing::RecordByRecord));
    // The sinks are looked up when the feed asks for them and not copied here. The lambda holds a
    // reference to the site, so the document must outlive the feed.
    MVN::COMPtr<ZefStandIn::RecordingFeed> feed(
        new ZefStandIn::RecordingFeed(recording, [&site] { return site.OnlineSinks(); }));
    source->AddDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get()));
    VARIANT_BOOL secondStep = VARIANT_FALSE;
    ASSERT_EQ(source->Start(0, &secondStep, nullptr), S_OK);
    while (source->Sampling()) source->Tick();
    // The source is told to forget the feed before either of them is destroyed.
    source->RemoveDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed.get()));
    // Each of the three records has been played once into a new one, which makes six.
    EXPECT_EQ(recording->RecordCount(), 2 * records);
    const Vasora::CycleDetector& found = online.doc->Detector();
    ASSERT_EQ(found.CycleCount(), expected.CycleCount());
    EXPECT_EQ(found.GroupCount(), expected.GroupCount());
    // Whole lists are compared: they hold the cycles of the three played records alone, with
    // nothing from the three that were there before.
    EXPECT_EQ(found.Durations(), expected.Durations());
    EXPECT_EQ(found.Heights(), expected.Heights());
  }
}

}  // namespace

namespace {

// Child data that records what the host tells it.
class ChildSpy : public ZefStandIn::HostObject<ZEF::IKymoDataChildData> {
 public:
  // The record ranges the host invalidated, in the order of the calls, each as first record and
  // end.
  std::vector<std::pair<LONG, LONG>> invalidated;
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override {
    *id = 0x7FFF0000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown*,
                                      ZEF::IKymoDataChildData** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  // Keeps just the range of records, which is all the test compares; the other arguments are
  // dropped.
  HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) override {
    invalidated.push_back({first, end});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG, LONG, LONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG, ULONG, LONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, LONG,
                                                  LONG) override {
    return S_OK;
  }
};

TEST_F(DocumentTest, TheCachedResultsOfARecordMadeWhileItGrewAreDroppedWhenItsBlockEnds) {
  ChildSpy spy;  // outlives the recording, which holds it
  spy.AddRef();
  OpenDocument open;
  ASSERT_NE(open.doc, nullptr);
  // Attached before playback, so the spy hears of each block from the first one on.
  ASSERT_EQ(open.site_->Attach(&spy), S_OK);
  ZefStandIn::PlayRecording(*open.site_, 500);
  // Two appends of 500 samples to each of the three records; each record once, at its end.
  std::vector<std::pair<LONG, LONG>> expected = {{0, 1}, {1, 2}, {2, 3}};
  // The end is exclusive, so {1, 2} is record 1 alone. The order shows that each record was
  // dropped at its own end and not all of them at the close of sampling.
  EXPECT_EQ(spy.invalidated, expected);
}

}  // namespace

#include "analysis/functions/KymoBuffer.h"

namespace {

TEST(KymoBuffer, ReadsARecordsSamplesWithZerosBeforeItsStart) {
  HostFixture::Host();
  Synthetic::VentricularShape shape;
  ZefStandIn::HostRecording* recording = SyntheticRecording(shape, 2);
  // The recording is used without a document here, so the test holds the reference and gives it
  // back at the end.
  recording->AddRef();
  const std::vector<float>& samples = *recording->Samples(1, 0);
  Vasora::KymoBuffer buffer(static_cast<ZEF::IHostDataObject*>(recording), 0);
  struct Case {
    std::int32_t start;
    std::size_t size;
  };
  // With start -10 and size 100 the first 10 values are zeros and samples 0 to 89 follow. The last
  // two cases end at or before sample 0: -100 + 100 = 0 and -5 + 3 = -2.
  for (Case c : {Case{0, 100}, Case{250, 50}, Case{-10, 100}, Case{-100, 100}, Case{-5, 3}}) {
    // Filled with -1, which tells a value that Read left alone from one it set to zero.
    std::vector<float> values(c.size, -1.0f);
    buffer.Read(values, c.start, 1);
    for (std::size_t i = 0; i < c.size; ++i) {
      std::int64_t sample = c.start + static_cast<std::int64_t>(i);
      // A request that lies wholly before the record leaves the buffer untouched, so -1 is
      // expected there. One that reaches into the record has zeros up to its start.
      float expected = sample < 0 ? (c.start < 0 && c.size <= std::size_t(-c.start) ? -1.0f : 0.0f) : samples[sample];
      EXPECT_EQ(values[i], expected) << c.start << " " << i;
    }
  }
  recording->Release();
}

}  // namespace
