#pragma once
// The string and bit-set interfaces that module and host exchange. Slot order is binding:
// both sides call these through the vtable. No interface declares a virtual destructor
// (under this compiler that would take two slots).
#include <windows.h>
#include <oaidl.h>

#include "foundation/InterfaceId.h"

namespace MVN {

// Implementation tag of every string whose header has the shared layout (see String.h).
constexpr int kStringImplementationTag = 9;
// Implementation kind of the module's own bit-set representation.
constexpr long kBitsetImplementationKind = 1;

struct IAutoMVNString : IUnknown {};

struct IMVNString : IAutoMVNString {
  virtual HRESULT STDMETHODCALLTYPE SetText(BSTR text) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE GetBSTR(BSTR* out) = 0;                          // 4
  virtual HRESULT STDMETHODCALLTYPE IsEmpty(VARIANT_BOOL* out) = 0;                  // 5
  virtual HRESULT STDMETHODCALLTYPE GetLength(long* out) = 0;                        // 6
  virtual HRESULT STDMETHODCALLTYPE IsEqual(IMVNString* other, VARIANT_BOOL* out) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE IsShared(VARIANT_BOOL* out) = 0;                 // 8
  virtual int STDMETHODCALLTYPE GetImplementationTag() = 0;                          // 9
  virtual HRESULT STDMETHODCALLTYPE CopyText(long bufferBytes, void* buffer) = 0;    // 10
  virtual HRESULT STDMETHODCALLTYPE GetLengthAndCharSize(long* characters, long* unitSize) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE GetCapacity(long* out) = 0;                      // 12
  virtual HRESULT STDMETHODCALLTYPE CreateString(long characters, IMVNString** out) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE GetVariant(VARIANT* out) = 0;                    // 14
  virtual long STDMETHODCALLTYPE Length() = 0;                                       // 15
  virtual void STDMETHODCALLTYPE Destroy() = 0;                                      // 16
  virtual const char* STDMETHODCALLTYPE GetNarrowText() = 0;                         // 17
  virtual const wchar_t* STDMETHODCALLTYPE GetText() = 0;                            // 18
};

struct IMVNBitset : IUnknown {
  virtual long STDMETHODCALLTYPE GetImplementationKind() = 0;                        // 3
  virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;                                   // 4
  virtual HRESULT STDMETHODCALLTYPE GetWordCount(long* out) = 0;                     // 5
  virtual HRESULT STDMETHODCALLTYPE GetWords(long maxWords, ULONG* words, ULONG* fill) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE Clone(IMVNBitset** out) = 0;                     // 7
};

}  // namespace MVN

// Interface identifiers are the host framework's; these values are shared with its SDK.
MVN_DECLARE_IID(MVN::IAutoMVNString, IID_IAutoMVNString, 0x5f1c3a20, 0x6b7e, 0x4c1d, 0x9a, 0x51, 0x2e, 0x0b, 0x7d, 0x4c, 0x8a, 0x01)
MVN_DECLARE_IID(MVN::IMVNString, IID_IMVNString, 0x5f1c3a21, 0x6b7e, 0x4c1d, 0x9a, 0x51, 0x2e, 0x0b, 0x7d, 0x4c, 0x8a, 0x01)
MVN_DECLARE_IID(MVN::IMVNBitset, IID_IMVNBitset, 0x5f1c3a22, 0x6b7e, 0x4c1d, 0x9a, 0x51, 0x2e, 0x0b, 0x7d, 0x4c, 0x8a, 0x01)
