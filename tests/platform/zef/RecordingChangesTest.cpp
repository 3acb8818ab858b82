// The recording's comments and what its child data are told when its data change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/EventSource.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"

namespace {

using ZefStandIn::HostRecording;

// Three records of 100 samples on two channels, so the valid records are 0 to 2 and the valid
// samples 0 to 99. The tests' bad arguments (record 5, sample 500, channel 4) and expected record
// numbers depend on these sizes.
ZefStandIn::Rec::RecordingData ThreeRecords() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"P", "mmHg"}, {"ECG", "mV"}};
  for (int r = 0; r < 3; ++r) data.records.push_back({0.001, 0.0, {std::vector<float>(100), std::vector<float>(100)}});
  data.comments.push_back({0, 1, 5, "from the file"});
  return data;
}

// Child data that writes down every call, and generates comments when asked to.
class Child : public ZefStandIn::HostObject<ZEF::IKymoDataChildData, ZEF::IDynamicCommentGenerator> {
 public:
  explicit Child(ULONG type) : type_(type) {}
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return *id = type_, S_OK; }
  HRESULT STDMETHODCALLTYPE CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown*, ZEF::IKymoDataChildData** out) override {
    return *out = nullptr, E_NOTIMPL;
  }
  // Only the record range is logged; the ignored arguments can't make a test fail.
  HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) override {
    calls.push_back(L"invalidate " + std::to_wstring(first) + L" " + std::to_wstring(end));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG, LONG x, LONG y) override {
    calls.push_back(L"records " + std::to_wstring(x) + L" " + std::to_wstring(y));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG, ULONG, LONG channel, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                  LONG first, LONG end) override {
    calls.push_back(L"channel " + std::to_wstring(channel) + L" " + std::to_wstring(first) + L" " +
                    std::to_wstring(end));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputChannels(ULONG, LONG, ZEF::IMVNBitset*) override { return S_OK; }
  // S_FALSE is a success code too, so a caller has to compare with S_OK rather than use SUCCEEDED
  // to hear the "no".
  HRESULT STDMETHODCALLTYPE NeedsGeneration(ULONG, LONG, LONG outputChannel, ULONG, LONG record, LONG, LONG) override {
    return outputChannel == 1 && record == 2 ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Notify(ULONG flags, LONG channel, ULONG, ULONG) override {
    calls.push_back(L"notify " + ZefStandIn::HexText(flags) + L" " + std::to_wstring(channel));
    return S_OK;
  }
  std::vector<std::wstring> calls;

 private:
  ULONG type_;
};

class RecordingChanges : public testing::Test {
 protected:
  RecordingChanges() : recording(new HostRecording(ThreeRecords())) {
    // The fixture holds one reference for the whole test and gives it back in the destructor
    // through the same interface.
    static_cast<ZEF::IHostDataObject*>(recording)->AddRef();
  }
  ~RecordingChanges() override { static_cast<ZEF::IHostDataObject*>(recording)->Release(); }
  // Holds its own reference on the text only for the duration of the call, and drops it whether
  // the comment was accepted or refused.
  HRESULT Add(LONG channel, LONG sample, LONG record, ULONG tag) {
    auto* text = new ZefStandIn::HostString(L"c");
    text->AddRef();
    HRESULT result = recording->AddComment(0, channel, sample, record, tag, 0, 0xFF00, text);
    text->Release();
    return result;
  }
  // The (record, sample) of the comments left with a tag.
  std::vector<std::pair<LONG, LONG>> Tagged(ULONG tag) const {
    std::vector<std::pair<LONG, LONG>> found;
    for (const auto& c : recording->Comments())
      if (c.tag == tag) found.push_back({c.record, c.sample});
    return found;
  }
  HostRecording* recording;
};

TEST_F(RecordingChanges, CommentsAreAddedRemovedByTagAndByGeneratingChannelAndEnumerated) {
  EXPECT_EQ(Tagged(0), (std::vector<std::pair<LONG, LONG>>{{1, 5}}));  // the file's own
  EXPECT_EQ(recording->BeginBatch(0), S_OK);
  EXPECT_EQ(Add(0, 10, 0, 7), S_OK);
  EXPECT_EQ(Add(0, 20, 1, 7), S_OK);
  EXPECT_EQ(Add(1, 30, 2, 7), S_OK);
  EXPECT_EQ(Add(0, 40, 2, 9), S_OK);
  EXPECT_EQ(Add(0, 5, 5, 9), E_INVALIDARG);     // no such record
  EXPECT_EQ(Add(0, 500, 0, 9), E_INVALIDARG);   // past the record's end
  EXPECT_EQ(Add(4, 5, 0, 9), E_INVALIDARG);     // no such channel
  EXPECT_EQ(recording->EndBatch(), S_OK);
  EXPECT_EQ(recording->EndBatch(), E_UNEXPECTED);
  // Enumerated from a position, of one channel.
  IUnknown* made = nullptr;
  // Sample 15 of record 0. Of the three comments with tag 7, (0, 10) lies before it and (2, 30) is
  // on channel 1, which leaves (1, 20).
  ZEF::SamplePosition from = {15, 0};
  ASSERT_EQ(recording->EnumerateTagged(0, 0, &from, 0x7FFFFFFF, 7, &made), S_OK);
  ZEF::IEnumUnknowns* comments = nullptr;
  made->QueryInterface(IID_IEnumUnknowns, reinterpret_cast<void**>(&comments));
  // QueryInterface took a reference of its own, so the first pointer can go before the enumerator
  // is used.
  made->Release();
  ASSERT_NE(comments, nullptr);
  IUnknown* items[16] = {};
  ULONG fetched = 0;
  comments->Next(16, items, &fetched);
  EXPECT_EQ(fetched, 1u);  // record 1, sample 20
  // Each item fetched carries a reference that the caller must release.
  for (ULONG i = 0; i < fetched; ++i) items[i]->Release();
  comments->Release();
  // Generated comments of channel 0, tag 7, in records [1, 3); then everywhere.
  recording->RemoveGeneratedInRecords(0, 7, 1, 3);
  // Only (1, 20) goes: (0, 10) is outside the record range and (2, 30) belongs to channel 1.
  EXPECT_EQ(Tagged(7), (std::vector<std::pair<LONG, LONG>>{{0, 10}, {2, 30}}));
  recording->RemoveGenerated(1, 7);
  EXPECT_EQ(Tagged(7), (std::vector<std::pair<LONG, LONG>>{{0, 10}}));
  recording->RemoveTagged(9);
  EXPECT_TRUE(Tagged(9).empty());
  // The file's own comment has tag 0, so none of the removals above touches it.
  EXPECT_EQ(Tagged(0).size(), 1u);
}

TEST_F(RecordingChanges, ChildDataHearOfEditsInsertsRemovalsAndGrowingRecords) {
  auto* child = new Child(0x00050000);
  child->AddRef();
  EXPECT_EQ(recording->Attach(child), S_OK);
  // The same object again has the same type id, which is already taken.
  EXPECT_EQ(recording->Attach(child), E_FAIL);  // one per type
  ZEF::IKymoDataChildData* found = nullptr;
  EXPECT_EQ(recording->Find(0x00050000, &found), S_OK);
  EXPECT_EQ(found, child);
  found->Release();
  EXPECT_EQ(recording->Find(0x00060000, &found), E_FAIL);
  // A failed Find also clears the pointer, which still held the child released above.
  EXPECT_EQ(found, nullptr);

  Add(0, 50, 2, 7);
  // Writes samples 10 to 12 of record 1, channel 0, so sample 11 becomes 2. The child hears of
  // records [1, 2) only.
  recording->EditSamples(1, 0, 10, {1, 2, 3});
  EXPECT_EQ(recording->Data().records[1].samples[0][11], 2.0f);
  recording->InsertRecord(1, {0.001, 0.0, {std::vector<float>(5), std::vector<float>(5)}});
  EXPECT_EQ(recording->RecordCount(), 4);
  EXPECT_EQ(Tagged(7), (std::vector<std::pair<LONG, LONG>>{{3, 50}}));  // comments move with their record
  recording->RemoveRecord(0);
  EXPECT_EQ(Tagged(7), (std::vector<std::pair<LONG, LONG>>{{2, 50}}));
  recording->BeginSampling(0.001);
  recording->AppendSamples({{1, 2}, {3, 4}});
  recording->ReleaseOutputChannel(1);
  // Calls are logged in order, so moving a step above changes this list. "records 1 2" follows the
  // insertion: old record 1 is now record 2. "records 1 0" follows the removal: old record 1 is
  // now record 0. Three records then remain, so sampling fills record 3, reported as [3, 4).
  EXPECT_EQ(child->calls, (std::vector<std::wstring>{L"channel 0 1 2", L"records 1 2", L"records 1 0",
                                                      L"invalidate 3 4", L"notify 0x80000000 1"}));
  // The answer comes from the child's NeedsGeneration, which agrees only for output channel 1 and
  // record 2; the next line asks about record 1 and gets no.
  EXPECT_TRUE(recording->NeedsComments(0, 1, 2, 0, 10));
  EXPECT_FALSE(recording->NeedsComments(0, 1, 1, 0, 10));

  // A host out of memory refuses to attach.
  auto* other = new Child(0x00070000);
  other->AddRef();
  // This child's type is not yet attached, so the refusal can't come from the rule of one per
  // type.
  recording->RefuseAttach(E_OUTOFMEMORY);
  EXPECT_EQ(recording->Attach(other), E_OUTOFMEMORY);
  EXPECT_EQ(recording->Children().size(), 1u);
  other->Release();
  child->Release();
}

}  // namespace
