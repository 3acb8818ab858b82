#include "platform/zef/trace/LiveSource.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

namespace {

Rec::RecordingData ChannelsOf(const HostRecording& from) {
  Rec::RecordingData data;
  data.channels = from.Data().channels;
  return data;
}

}  // namespace

LiveSource::LiveSource(HostRecording& from) : recording_(new HostRecording(ChannelsOf(from))) {
  recording_->Calculations().TakeIds(from.Calculations());
  HostPtr<HostView> view(new HostView);
  document_ = HostPtr<HostDocument>(new HostDocument(recording_.get(), view.get()));
}

HRESULT STDMETHODCALLTYPE LiveSource::GetSubInterface(ZEF::IHostPrintDocument** out) {
  return document_->GetSubInterface(out);
}
HRESULT STDMETHODCALLTYPE LiveSource::GetParent(ZEF::IHostDocument** out) { return document_->GetParent(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetHostObject(IUnknown** out) { return document_->GetHostObject(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetHostView(IUnknown** out) { return document_->GetHostView(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetTimeFormat(ULONG* format) { return document_->GetTimeFormat(format); }
HRESULT STDMETHODCALLTYPE LiveSource::GetDataObject(IUnknown** out) { return document_->GetDataObject(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetObjectById(ULONG id, IUnknown** out) {
  return document_->GetObjectById(id, out);
}
HRESULT STDMETHODCALLTYPE LiveSource::GetServices(IUnknown** out) { return document_->GetServices(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetObject50(IUnknown** out) { return document_->GetObject50(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetObject51(IUnknown** out) { return document_->GetObject51(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetObject52(IUnknown** out) { return document_->GetObject52(out); }
HRESULT STDMETHODCALLTYPE LiveSource::GetObject65(ULONG id, IUnknown** out) {
  return document_->GetObject65(id, out);
}
LONG STDMETHODCALLTYPE LiveSource::HandleMessage(ZEF::IMessage* message) { return document_->HandleMessage(message); }
HRESULT STDMETHODCALLTYPE LiveSource::AddListener(ZEF::IMessageHandler* listener) {
  return document_->AddListener(listener);
}
HRESULT STDMETHODCALLTYPE LiveSource::RemoveListener(ZEF::IMessageHandler* listener) {
  return document_->RemoveListener(listener);
}
HRESULT STDMETHODCALLTYPE LiveSource::SetSource(ZEF::IMessageHandler* source) { return document_->SetSource(source); }
HRESULT STDMETHODCALLTYPE LiveSource::GetOwner(IUnknown** owner) { return document_->GetOwner(owner); }
BOOL STDMETHODCALLTYPE LiveSource::Accept(ZEF::IMessage* message) { return document_->Accept(message); }

HRESULT STDMETHODCALLTYPE LiveSource::SamplingStarted(ULONG) { return S_OK; }

HRESULT STDMETHODCALLTYPE LiveSource::BeginBlock(double sampleInterval) {
  if (!(sampleInterval > 0)) return E_INVALIDARG;
  return MVN::GuardedCall([&] {
    if (blockOpen_) SamplingStopped(VARIANT_FALSE);
    blockStart_ = 0;
    for (const Rec::Record& record : recording_->Data().records)
      blockStart_ += record.Length() * record.sampleInterval;
    recording_->BeginSampling(sampleInterval);
    blockOpen_ = true;
    const LONG block = recording_->RecordCount() - 1;
    for (ZEF::IOnlineDataSink* sink : ObserverSinks()) sink->SamplingStarted(0);
    for (ZEF::IOnlineDataSink* sink : ObserverSinks())
      sink->BlockStarted(block, 0, blockStart_, 0, 0, 0, 0, 0, 0, 0, VARIANT_TRUE);
  });
}

HRESULT STDMETHODCALLTYPE LiveSource::Append(ULONG channels, ULONG count, const float* samples) {
  if (count && !samples) return E_POINTER;
  if (!blockOpen_) return E_UNEXPECTED;
  return MVN::GuardedCall([&] {
    std::vector<std::vector<float>> share(static_cast<size_t>(recording_->ChannelCount()));
    for (size_t c = 0; c < share.size(); ++c)
      share[c] = c < channels ? std::vector<float>(samples + c * count, samples + (c + 1) * count)
                              : std::vector<float>(count, std::numeric_limits<float>::quiet_NaN());
    recording_->AppendSamples(share);
  });
}

HRESULT STDMETHODCALLTYPE LiveSource::DataArrived(ULONG count) {
  if (!blockOpen_) return E_UNEXPECTED;
  return MVN::GuardedCall([&] {
    for (ZEF::IOnlineDataSink* sink : ObserverSinks()) sink->DataAppended(count);
  });
}

HRESULT STDMETHODCALLTYPE LiveSource::SamplingStopped(VARIANT_BOOL) {
  if (!blockOpen_) return S_FALSE;
  return MVN::GuardedCall([&] {
    blockOpen_ = false;
    for (ZEF::IOnlineDataSink* sink : ObserverSinks()) sink->BlockEnded(0, 0);
    recording_->EndSampling();
    for (ZEF::IOnlineDataSink* sink : ObserverSinks()) sink->SamplingStopped(0);
  });
}

}  // namespace ZefStandIn
