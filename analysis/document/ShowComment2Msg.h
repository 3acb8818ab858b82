#pragma once
// The message that asks the host to show a comment in its trace view: the comment, a value
// handed back to the host unchanged, and flags. It carries no data fields and is never
// stored.
#include "foundation/ComObject.h"
#include "foundation/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

class ShowComment2Msg : public MVN::SimpleUnknownImp2<ZEF::IMessage, ZEF::IShowComment2Message> {
 public:
  ShowComment2Msg(IUnknown* comment, ULONG value) : comment_(comment), value_(value) {}

  HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return GetId(id); }
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override { return Give(id, ZEF::kMessageShowComment2); }
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override { return Give(flags, flags_); }
  HRESULT STDMETHODCALLTYPE GetPersistKind(ULONG* kind) override { return Give(kind, 1); }
  HRESULT STDMETHODCALLTYPE GetParameters(const void** block) override;
  HRESULT STDMETHODCALLTYPE SetSender(IUnknown* sender) override;
  HRESULT STDMETHODCALLTYPE IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) override;
  // A new message with the same comment, value and flags (not its sender).
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IMessage** out) override;
  HRESULT STDMETHODCALLTYPE SetFlags(ULONG flags) override;
  LONG STDMETHODCALLTYPE TestFlags(ULONG value) override { return flags_ == value ? -1 : 0; }

  HRESULT STDMETHODCALLTYPE GetComment(IUnknown** comment) override;
  HRESULT STDMETHODCALLTYPE GetValue(ULONG* value) override { return Give(value, value_); }

 private:
  static HRESULT Give(ULONG* out, ULONG value);

  MVN::COMPtr<IUnknown> comment_;
  ULONG value_;
  ULONG flags_ = 0;
  IUnknown* sender_ = nullptr;  // an identity, compared only
};

}  // namespace Vasora
