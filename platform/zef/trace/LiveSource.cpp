/*
 * Sets up an empty recording with another recording's channels, a host document on it and a feed
 * that fills it. Message calls go to that document, and the feed asks this source for the sinks it
 * tells.
 */
#include "platform/zef/trace/LiveSource.h"

namespace ZefStandIn {

namespace {

// Copies the channels alone, so the new recording begins without any of the other's records.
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
  SetHostDocumentTarget(HostPtr<ZEF::IHostDocument>(document_.get()));
  // The lambda holds a bare this, so the feed must not call it once this source is gone.
  feed_ = HostPtr<RecordingFeed>(new RecordingFeed(recording_.get(), [this] { return ObserverSinks(); }));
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
