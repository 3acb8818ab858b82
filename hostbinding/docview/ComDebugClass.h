#pragma once
// COMDebugClass: the IObjInfo part of an object that announces its creation and
// destruction to the framework's object-debug subject. Its IUnknown is the object's.
#include "platform/zef/include/Zef.h"

class COMDebugClass : public ZEF::IObjInfo {
 public:
  // The name of GetObjectName as a BSTR (final: an object with another GetName of the same
  // form keeps the two apart).
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) final;
  // The object's name for the debug subject; "Unamed object" unless a class names itself.
  const char* STDMETHODCALLTYPE GetObjectName() override;

  // Tells the object-debug subject about this object (ZEF::kObjectCreated or
  // ZEF::kObjectDestroyed); nothing when there is no subject. Never throws.
  void Announce(ULONG event) noexcept;

 protected:
  COMDebugClass() = default;
  ~COMDebugClass() = default;
};
