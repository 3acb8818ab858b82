#pragma once
// A framework message: id, flags, an optional view target and a copy of its data words
// (word 0 is the byte count of the fields that follow; the parameter block is the fields). The sender is an identity that the
// message only compares, never calls.
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class Message : public HostObject<ZEF::IMessage, ZEF::IViewTarget> {
 public:
  // The largest data a message carries, in bytes (messages of this system carry a few words).
  static constexpr ULONG kMaxDataBytes = 4096;

  Message(ULONG id, ULONG flags, bool hasTarget, ULONG targetId, const ULONG* data);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return GetId(id); }
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetPersistKind(ULONG* kind) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IMessage** out) override;
  HRESULT STDMETHODCALLTYPE SetFlags(ULONG flags) override;
  LONG STDMETHODCALLTYPE TestFlags(ULONG value) override { return flags_ == value ? -1 : 0; }
  HRESULT STDMETHODCALLTYPE GetParameters(const void** block) override;
  HRESULT STDMETHODCALLTYPE SetSender(IUnknown* sender) override;
  HRESULT STDMETHODCALLTYPE IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) override;
  HRESULT STDMETHODCALLTYPE GetTargetId(ULONG* id) override;

  IUnknown* Sender() const { return sender_; }
  const std::vector<ULONG>& Data() const { return data_; }

 private:
  ULONG id_;
  ULONG flags_;
  bool hasTarget_;
  ULONG targetId_;
  std::vector<ULONG> data_;
  IUnknown* sender_ = nullptr;
};

}  // namespace ZefStandIn
