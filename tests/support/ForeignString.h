/*
 * Holds its own BSTR copy of one text for the object's lifetime and gives it out through GetBSTR
 * alone. The rest of the string interface is stubbed: those methods answer E_NOTIMPL or a fixed
 * value such as length 0 or a null pointer, so the text does not show through them.
 */
#pragma once
// A string object of another module: only its interface may be used, its text is copied.
#include <windows.h>
#include <oleauto.h>

#include "foundation/ComObject.h"
#include "foundation/MVNInterfaces.h"

namespace TestSupport {

class ForeignString : public MVN::SimpleUnknownImp1<MVN::IMVNString> {
 public:
  explicit ForeignString(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~ForeignString() override { SysFreeString(text_); }
  LONG Count() const { return RefCount(); }

  HRESULT STDMETHODCALLTYPE SetText(BSTR) override { return E_NOTIMPL; }
  // A call with text allocates a new BSTR, which the caller must free. A null or empty text gives
  // a null pointer and still S_OK, as SysStringLen counts 0 for both.
  HRESULT STDMETHODCALLTYPE GetBSTR(BSTR* out) override {
    *out = SysStringLen(text_) ? SysAllocString(text_) : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsEmpty(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLength(long*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsEqual(MVN::IMVNString*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsShared(VARIANT_BOOL*) override { return E_NOTIMPL; }
  int STDMETHODCALLTYPE GetImplementationTag() override { return 3; }
  HRESULT STDMETHODCALLTYPE CopyText(long, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLengthAndCharSize(long*, long*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCapacity(long*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateString(long, MVN::IMVNString**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVariant(VARIANT*) override { return E_NOTIMPL; }
  long STDMETHODCALLTYPE Length() override { return 0; }
  void STDMETHODCALLTYPE Destroy() override {}
  const char* STDMETHODCALLTYPE GetNarrowText() override { return ""; }
  const wchar_t* STDMETHODCALLTYPE GetText() override { return nullptr; }

 private:
  BSTR text_;
};

}  // namespace TestSupport
