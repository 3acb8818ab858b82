/*
 * Implements a COM string over a std::wstring that carries its own length, so text with embedded
 * NULs passes through SetText and GetBSTR whole. Methods with out pointers refuse a null one with
 * E_POINTER. The narrow form is converted on request into a separate buffer that the object owns.
 */
#include "platform/zef/HostString.h"

#include <cstring>

#include "platform/zef/CallLog.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostString::SetText(BSTR text) {
  // A null BSTR counts as the empty string, so it clears the text.
  text_.assign(text ? text : L"", text ? SysStringLen(text) : 0);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::GetBSTR(BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE HostString::IsEmpty(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = text_.empty() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::GetLength(long* out) {
  if (!out) return E_POINTER;
  *out = Length();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::IsEqual(MVN::IMVNString* other, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = TextOf(other) == text_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::IsShared(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::CopyText(long bufferBytes, void* buffer) {
  if (!buffer) return E_POINTER;
  long units = bufferBytes / static_cast<long>(sizeof(wchar_t));
  if (units <= 0) return E_INVALIDARG;
  // One unit is kept for the NUL: 7 bytes give 3 units, so a text of 5 characters is cut to 2 and
  // the answer is S_FALSE.
  long copied = units - 1 < Length() ? units - 1 : Length();
  std::memcpy(buffer, text_.data(), copied * sizeof(wchar_t));
  static_cast<wchar_t*>(buffer)[copied] = L'\0';
  return copied == Length() ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostString::GetLengthAndCharSize(long* characters, long* unitSize) {
  if (!characters || !unitSize) return E_POINTER;
  *characters = Length();
  *unitSize = sizeof(wchar_t);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::GetCapacity(long* out) {
  if (!out) return E_POINTER;
  *out = static_cast<long>(text_.capacity());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::CreateString(long characters, MVN::IMVNString** out) {
  if (!out) return E_POINTER;
  auto* made = new HostString;
  // This reserves room only; the new string still has length 0.
  made->text_.reserve(characters > 0 ? characters : 0);
  made->AddRef();
  *out = made;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostString::GetVariant(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  out->vt = VT_BSTR;
  return GetBSTR(&out->bstrVal);
}

const char* STDMETHODCALLTYPE HostString::GetNarrowText() {
  // The length -1 makes the count include the NUL, hence the bytes - 1 below, and stops the
  // conversion at the first embedded NUL.
  int bytes = WideCharToMultiByte(CP_ACP, 0, text_.c_str(), -1, nullptr, 0, nullptr, nullptr);
  narrow_.assign(bytes > 0 ? bytes - 1 : 0, '\0');
  if (bytes > 1) WideCharToMultiByte(CP_ACP, 0, text_.c_str(), -1, &narrow_[0], bytes, nullptr, nullptr);
  // The pointer lasts until the next call or the object's end.
  return narrow_.c_str();
}

}  // namespace ZefStandIn
