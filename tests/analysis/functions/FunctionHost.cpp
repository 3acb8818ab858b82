/*
 * Builds in memory what the formula functions ask a host for. The context holds a recording, a
 * comment store and a list of child data; it passes interface queries on to the first two and
 * serves attaching and finding children itself. Comments live in a plain vector that the remove
 * calls filter by tag, channel and record. The functions at the end wrap test values as sample or
 * event sources.
 */
#include "tests/analysis/functions/FunctionHost.h"

#include <algorithm>
#include <cstring>

namespace FunctionHost {

Context::Context(std::vector<LONG> lengths, double interval)
    : recording_(new ZefStandIn::HostRecording(std::move(lengths), interval)) {
  recording_->AddRef();
}

Context::~Context() {
  // Gives back the one reference that Attach took for each child.
  for (ZEF::IKymoDataChildData* child : children_) child->Release();
  recording_->Release();
}

HRESULT STDMETHODCALLTYPE Context::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IHostDataObject) || IsEqualIID(iid, IID_IHostChannelData))
    return recording_->QueryInterface(iid, out);
  if (IsEqualIID(iid, IID_IHostComments)) return comments_->QueryInterface(iid, out);
  return ZefStandIn::HostObject<ZEF::IChildDataContainer>::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE Context::Attach(ZEF::IKymoDataChildData* child) {
  if (!child) return E_POINTER;
  // The refusal comes before AddRef, so a refused child is neither counted nor listed and its
  // caller's reference is unaffected.
  if (refuseAttach_) return E_FAIL;
  child->AddRef();
  children_.push_back(child);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Context::Find(ULONG typeId, ZEF::IKymoDataChildData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ZEF::IKymoDataChildData* child : children_) {
    ULONG id = 0;
    if (SUCCEEDED(child->GetTypeId(&id)) && id == typeId) {
      // The caller gets a reference of its own and must release it; the first child of a matching
      // type wins.
      child->AddRef();
      *out = child;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE CommentStore::RemoveTagged(ULONG tag) {
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(), [&](const Comment& c) { return c.tag == tag; }),
                  comments_.end());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommentStore::RemoveGenerated(LONG channel, ULONG tag) {
  // The end is exclusive, so this range takes in every record from 0 to 0x7FFFFFFE.
  return RemoveGeneratedInRecords(channel, tag, 0, 0x7FFFFFFF);
}

HRESULT STDMETHODCALLTYPE CommentStore::RemoveGeneratedInRecords(LONG channel, ULONG tag, LONG first, LONG end) {
  comments_.erase(std::remove_if(comments_.begin(), comments_.end(),
                                 [&](const Comment& c) {
                                   // With first 2 and end 4, records 2 and 3 lose their comments;
                                   // with first equal to end nothing is removed.
                                   return c.channel == channel && c.tag == tag && c.record >= first && c.record < end;
                                 }),
                  comments_.end());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommentStore::EnumerateTagged(ULONG, LONG, const ZEF::SamplePosition*, LONG, ULONG,
                                                   IUnknown** out) {
  return ZefStandIn::NoObject(out);
}

HRESULT STDMETHODCALLTYPE CommentStore::AddComment(ULONG, LONG channel, LONG sample, LONG record, ULONG tag, ULONG,
                                              COLORREF color, MVN::IMVNString*) {
  comments_.push_back({channel, sample, record, tag, color});
  return S_OK;
}

MVN::COMPtr<ZefStandIn::SampleSource> Samples(std::vector<float> values) {
  return Make<ZefStandIn::SampleSource>(std::move(values));
}

MVN::COMPtr<ZefStandIn::EventSource> Peaks(const std::vector<Vasora::PeakEvent>& peaks) { return Events(peaks); }

}  // namespace FunctionHost
