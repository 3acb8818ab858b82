#pragma once
// The message-handler operations of a host object that handles its messages itself and
// keeps no listeners, source or owner: MessageHandlerOf<Base> adds them to a host object
// (Base, whose interface list names IMessageHandler), which supplies HandleMessage.
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

template <class Base>
class MessageHandlerOf : public Base {
 public:
  using Base::Base;

  HRESULT STDMETHODCALLTYPE AddListener(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveListener(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSource(ZEF::IMessageHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) override { return NoObject(owner); }
  // Every message is offered to HandleMessage.
  BOOL STDMETHODCALLTYPE Accept(ZEF::IMessage* message) override { return message ? TRUE : FALSE; }
};

}  // namespace ZefStandIn
