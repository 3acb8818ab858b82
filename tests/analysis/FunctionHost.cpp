/*
 * Gives calculation tests a small host: a recording made from lengths and a sample interval, plus
 * a list of child data objects that can be attached and later found by type id. The context holds
 * a reference to the recording and to each attached child until it is destroyed. Helpers turn
 * plain vectors into sample and event sources.
 */
#include "tests/analysis/FunctionHost.h"

#include <cstring>

namespace FunctionHost {

Context::Context(std::vector<LONG> lengths, double interval)
    : recording_(new ZefStandIn::HostRecording(std::move(lengths), interval)) {
  recording_->AddRef();
}

Context::~Context() {
  for (ZEF::IKymoDataChildData* child : children_) child->Release();
  recording_->Release();
}

HRESULT STDMETHODCALLTYPE Context::QueryInterface(REFIID iid, void** out) {
  // These two interfaces are answered by the recording, so the returned pointer counts the
  // recording's references, not the context's.
  if (IsEqualIID(iid, IID_IHostDataObject) || IsEqualIID(iid, IID_IHostChannelData))
    return recording_->QueryInterface(iid, out);
  return ZefStandIn::HostObject<ZEF::IChildDataContainer>::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE Context::Attach(ZEF::IKymoDataChildData* child) {
  if (!child) return E_POINTER;
  // Lets a test play a host that refuses the child; nothing is stored or referenced then.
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
    // The first attached match wins. Children that cannot tell their type are passed over, and the
    // caller receives a reference of its own.
    if (SUCCEEDED(child->GetTypeId(&id)) && id == typeId) {
      child->AddRef();
      *out = child;
      return S_OK;
    }
  }
  return E_FAIL;
}

MVN::COMPtr<ZefStandIn::SampleSource> Samples(std::vector<float> values) {
  return Make<ZefStandIn::SampleSource>(std::move(values));
}

MVN::COMPtr<ZefStandIn::EventSource> Peaks(const std::vector<Vasora::PeakEvent>& peaks) { return Events(peaks); }

}  // namespace FunctionHost
