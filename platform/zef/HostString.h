#pragma once
// The host's own string: an IMVNString of another implementation than the module's (its
// tag is not 9 and its layout is not shared), so modules must read it through the interface.
#include <string>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefSlots.h"

namespace ZefStandIn {

class HostString : public HostObject<MVN::IMVNString> {
 public:
  static constexpr int kImplementationTag = 2;

  explicit HostString(std::wstring text = std::wstring()) : text_(std::move(text)) {}

  HRESULT STDMETHODCALLTYPE SetText(BSTR text) override;
  HRESULT STDMETHODCALLTYPE GetBSTR(BSTR* out) override;
  HRESULT STDMETHODCALLTYPE IsEmpty(VARIANT_BOOL* out) override;
  HRESULT STDMETHODCALLTYPE GetLength(long* out) override;
  HRESULT STDMETHODCALLTYPE IsEqual(MVN::IMVNString* other, VARIANT_BOOL* out) override;
  HRESULT STDMETHODCALLTYPE IsShared(VARIANT_BOOL* out) override;
  int STDMETHODCALLTYPE GetImplementationTag() override { return kImplementationTag; }
  // Copies the UTF-16 text and its NUL, cut to the buffer.
  HRESULT STDMETHODCALLTYPE CopyText(long bufferBytes, void* buffer) override;
  HRESULT STDMETHODCALLTYPE GetLengthAndCharSize(long* characters, long* unitSize) override;
  HRESULT STDMETHODCALLTYPE GetCapacity(long* out) override;
  HRESULT STDMETHODCALLTYPE CreateString(long characters, MVN::IMVNString** out) override;
  HRESULT STDMETHODCALLTYPE GetVariant(VARIANT* out) override;
  long STDMETHODCALLTYPE Length() override { return static_cast<long>(text_.size()); }
  void STDMETHODCALLTYPE Destroy() override { delete this; }
  const char* STDMETHODCALLTYPE GetNarrowText() override;
  const wchar_t* STDMETHODCALLTYPE GetText() override { return text_.c_str(); }

 private:
  std::wstring text_;
  std::string narrow_;
};

}  // namespace ZefStandIn
