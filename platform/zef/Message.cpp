/*
 * Holds one framework message as a self-contained value: the constructor copies the caller's
 * words, so the source block may go afterwards. Clone builds a new message through the same
 * constructor. The sender is set apart from the rest, and a clone starts without one.
 */
#include "platform/zef/Message.h"

namespace ZefStandIn {

Message::Message(ULONG id, ULONG flags, bool hasTarget, ULONG targetId, const ULONG* data)
    : id_(id), flags_(flags), hasTarget_(hasTarget), targetId_(targetId) {
  ULONG bytes = data ? data[0] : 0;
  // The byte count is rounded up to whole words: 6 bytes give 2 words, 3 with the count itself.
  // The source must be readable to that length. Null data leaves a single zero word.
  data_.assign(1 + (bytes + 3) / 4, 0);
  if (data) data_.assign(data, data + data_.size());
}

HRESULT STDMETHODCALLTYPE Message::QueryInterface(REFIID iid, void** out) {
  // Only a message with a target answers the view-target interface.
  if (out && !hasTarget_ && IsEqualIID(iid, IID_IViewTarget)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return HostObject<ZEF::IMessage, ZEF::IViewTarget>::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE Message::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = id_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = flags_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::GetPersistKind(ULONG* kind) {
  if (!kind) return E_POINTER;
  *kind = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::Clone(ZEF::IMessage** out) {
  if (!out) return E_POINTER;
  *out = new Message(id_, flags_, hasTarget_, targetId_, data_.data());
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::SetFlags(ULONG flags) {
  flags_ = flags;
  return S_OK;
}

// The block points into this message's own storage, so it lasts only as long as the message.
HRESULT STDMETHODCALLTYPE Message::GetParameters(const void** block) {
  if (!block) return E_POINTER;
  *block = data_.data() + 1;  // the fields after the byte count
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::SetSender(IUnknown* sender) {
  // No reference is taken, so the message does not keep its sender alive.
  sender_ = sender;
  return S_OK;
}

// With no sender set the answer is false, even for a null argument.
HRESULT STDMETHODCALLTYPE Message::IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  *answer = (sender_ && sender == sender_) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Message::GetTargetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = targetId_;
  return hasTarget_ ? S_OK : S_FALSE;
}

}  // namespace ZefStandIn
