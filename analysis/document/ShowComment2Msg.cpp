/*
 * Implements the message's getters, setters and copying. Out pointers are checked for null before
 * use, and the comment is handed out with a reference the caller must release.
 */
#include "analysis/document/ShowComment2Msg.h"

#include "foundation/ComEntry.h"

namespace Vasora {

HRESULT ShowComment2Msg::Give(ULONG* out, ULONG value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::GetParameters(const void** block) {
  if (!block) return E_POINTER;
  *block = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::SetSender(IUnknown* sender) {
  // No reference is taken, so the pointer must never be called through.
  sender_ = sender;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) {
  // With no sender set the answer is false, even when asked about null.
  if (!answer) return E_POINTER;
  *answer = sender_ && sender == sender_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::Clone(ZEF::IMessage** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    auto* copy = new ShowComment2Msg(comment_.get(), value_);
    copy->flags_ = flags_;
    *out = copy;
    // This reference belongs to the caller.
    copy->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::SetFlags(ULONG flags) {
  flags_ = flags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowComment2Msg::GetComment(IUnknown** comment) {
  if (!comment) return E_POINTER;
  *comment = comment_.get();
  if (*comment) (*comment)->AddRef();
  return S_OK;
}

}  // namespace Vasora
