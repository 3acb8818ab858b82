#include "platform/zef/trace/LiveSource.h"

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
  feed_ = HostPtr<RecordingFeed>(new RecordingFeed(recording_.get(), [this] { return ObserverSinks(); }));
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

}  // namespace ZefStandIn
