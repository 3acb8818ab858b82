#pragma once
// What the formula-function tests feed the functions with: a host context over a recording
// that takes child data (and can refuse it), scripted sample and event sources, and the
// functions made through class objects as the engine makes them.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/functions/PeakEvent.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/EventSource.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/SampleSource.h"

namespace FunctionHost {

// The recording's comments: a store of those the functions add.
class CommentStore : public ZefStandIn::HostObject<ZEF::IHostComments> {
 public:
  struct Comment {
    LONG channel, sample, record;
    ULONG tag;
    COLORREF color;
  };

  // IHostComments: a store of the comments added.
  HRESULT STDMETHODCALLTYPE RemoveTagged(ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGenerated(LONG channel, ULONG tag) override;
  HRESULT STDMETHODCALLTYPE RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) override;
  HRESULT STDMETHODCALLTYPE EnumerateTagged(ULONG, LONG, const ZEF::SamplePosition*, LONG, ULONG,
                                            IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE BeginBatch(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndBatch() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddComment(ULONG, LONG channel, LONG sample, LONG record, ULONG tag, ULONG,
                                       COLORREF color, MVN::IMVNString*) override;
  const std::vector<Comment>& Comments() const { return comments_; }

 private:
  std::vector<Comment> comments_;
};

// The data object of a document as a host context gives it: child data, record count and
// lengths, comments. (The test functions take it as their context directly.)
class Context : public ZefStandIn::HostObject<ZEF::IChildDataContainer> {
 public:
  // lengths: samples per record.
  explicit Context(std::vector<LONG> lengths, double interval = 0.001);
  ~Context() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE Attach(ZEF::IKymoDataChildData* child) override;
  HRESULT STDMETHODCALLTYPE Find(ULONG typeId, ZEF::IKymoDataChildData** out) override;

  const std::vector<CommentStore::Comment>& Comments() const { return comments_->Comments(); }
  void RefuseAttach() { refuseAttach_ = true; }
  size_t ChildCount() const { return children_.size(); }

 private:
  ZefStandIn::HostRecording* recording_;  // counted
  std::vector<ZEF::IKymoDataChildData*> children_;  // counted
  bool refuseAttach_ = false;
  MVN::COMPtr<CommentStore> comments_ = MVN::COMPtr<CommentStore>(new CommentStore);
};

// The host context the engine creates functions with: it gives the data object.
class HostContext : public ZefStandIn::HostObject<ZEF::ICalcHostContext> {
 public:
  explicit HostContext(IUnknown* data) : data_(data) {}
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override {
    if (!out) return E_POINTER;
    data_.CopyTo(out);
    return data_ ? S_OK : E_FAIL;
  }

 private:
  MVN::COMPtr<IUnknown> data_;
};

// A counted object made with a count of 0.
template <class T, class... Args>
MVN::COMPtr<T> Make(Args&&... args) {
  return MVN::COMPtr<T>(new T(std::forward<Args>(args)...));
}

// A channel of samples.
MVN::COMPtr<ZefStandIn::SampleSource> Samples(std::vector<float> values);
// Peak events {sample, fraction, value}.
MVN::COMPtr<ZefStandIn::EventSource> Peaks(const std::vector<Vasora::PeakEvent>& peaks);
// Events of any layout, recordSize bytes each.
template <class Record>
MVN::COMPtr<ZefStandIn::EventSource> Events(const std::vector<Record>& records) {
  std::vector<BYTE> bytes(records.size() * sizeof(Record));
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return Make<ZefStandIn::EventSource>(static_cast<ULONG>(sizeof(Record)), std::move(bytes));
}

// Pulls every event of an IEnumEventEx with records of type Record, count at a time.
template <class Record>
std::vector<Record> PullAll(ZEF::IEnumEventEx* events, LONG limit = 0x7FFFFFFF, ULONG count = 3) {
  std::vector<Record> all;
  std::vector<Record> buffer(count);
  for (int guard = 0; guard < 100000; ++guard) {
    ULONG got = 0;
    LONG position = 0;
    HRESULT result = events->Next(static_cast<ULONG>(count * sizeof(Record)), limit, buffer.data(), &got, &position);
    all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    if (result != S_OK || (got == 0 && position >= limit)) break;
  }
  return all;
}

}  // namespace FunctionHost
