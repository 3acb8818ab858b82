/*
 * Implements the shared text block behind String and its COM face. Header and text come from one
 * allocation whose size is fixed at creation, so nothing here grows a text in place; a larger one
 * needs a new representation. length_ counts the terminator, while the lengths and capacity
 * reported to callers leave it out. The count from AddRef and Release decides both when the block
 * is deleted and whether SetText may change it.
 */
#include "foundation/StringRep.h"

#include <cstring>
#include <cwchar>

#include "foundation/ComEntry.h"

namespace MVN {

namespace {

// VARIANT_TRUE is -1, so a C++ bool cannot be stored directly.
VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A new BSTR of the characters of rep, or null for the empty text.
BSTR NewBSTR(const StringRep& rep) {
  if (rep.Characters() == 0) return nullptr;
  BSTR copy = SysAllocStringLen(rep.Text(), static_cast<UINT>(rep.Characters()));
  if (!copy) throw std::bad_alloc();
  return copy;
}

}  // namespace

// capacity counts wide units including the terminator: 17 units add 34 bytes to the header.
void* StringRep::operator new(std::size_t header, ULONG capacity) {
  if (capacity > kMaximumCapacity) throw StringSizeTooBig();
  return ::operator new(header + 2 * static_cast<std::size_t>(capacity));
}

// This form pairs with the capacity form of new and runs if the constructor throws; the next one
// serves delete this.
void StringRep::operator delete(void* block, ULONG) { ::operator delete(block); }
void StringRep::operator delete(void* block) { ::operator delete(block); }

StringRep* StringRep::Create(ULONG capacity) {
  if (capacity < kMinimumCapacity) capacity = kMinimumCapacity;
  StringRep* rep = new (capacity) StringRep(capacity);
  rep->Text()[0] = L'\0';
  return rep;
}

// A capacity that is too small is raised to hold the terminator: count 5 with capacity 3 requests
// 6 units.
StringRep* StringRep::Create(const wchar_t* text, ULONG count, ULONG capacity) {
  if (count >= kMaximumCapacity) throw StringSizeTooBig();
  StringRep* rep = Create(capacity > count ? capacity : count + 1);
  std::memcpy(rep->Text(), text, count * sizeof(wchar_t));
  rep->SetCharacters(count);
  return rep;
}

StringRep::~StringRep() { delete[] narrow_; }

void StringRep::FreeNarrow() {
  delete[] narrow_;
  narrow_ = nullptr;
  narrowValid_ = 0;
}

HRESULT StringRep::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAutoMVNString) || IsEqualIID(iid, IID_IMVNString)) {
    *out = static_cast<IMVNString*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG StringRep::AddRef() { return InterlockedIncrement(&refCount_); }

ULONG StringRep::Release() {
  // The decremented value is kept in a local because the object may be gone once the count is
  // dropped.
  LONG count = InterlockedDecrement(&refCount_);
  if (count == 0) Destroy();
  return count;
}

// Writes in place, so it refuses while anyone else holds a reference. The capacity test uses the
// full BSTR length, before the cut at an inner NUL, so a long BSTR can fail although its visible
// text would fit.
HRESULT StringRep::SetText(BSTR text) {
  if (refCount_ > 1) return E_FAIL;
  if (!text) {
    SetCharacters(0);
    return S_OK;
  }
  ULONG count = SysStringLen(text);
  if (count >= capacity_) return E_FAIL;
  // A NUL inside a BSTR would end the text early; the length field stops there too.
  count = static_cast<ULONG>(wcsnlen(text, count));
  std::memcpy(Text(), text, count * sizeof(wchar_t));
  SetCharacters(count);
  return S_OK;
}

HRESULT StringRep::GetBSTR(BSTR* out) {
  if (!out) return E_FAIL;
  return GuardedCall([&] {
    // The caller must pass null or a valid BSTR, since the old value is freed. It is nulled before
    // NewBSTR, which can throw, so no freed pointer remains.
    SysFreeString(*out);
    *out = nullptr;
    *out = NewBSTR(*this);
  });
}

HRESULT StringRep::IsEmpty(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = AsVariantBool(length_ == 1);
  return S_OK;
}

HRESULT StringRep::GetLength(long* out) {
  if (!out) return E_POINTER;
  *out = Characters();
  return S_OK;
}

HRESULT StringRep::IsEqual(IMVNString* other, VARIANT_BOOL* out) {
  if (!other || !out) return E_POINTER;
  return GuardedCall([&]() -> HRESULT {
    if (other == static_cast<IMVNString*>(this)) {
      *out = VARIANT_TRUE;
    } else if (other->GetImplementationTag() == kStringImplementationTag) {
      *out = AsVariantBool(std::wcscmp(Text(), other->GetText()) == 0);
    } else {
      BSTR foreign = nullptr;
      HRESULT result = other->GetBSTR(&foreign);
      if (FAILED(result)) return result;
      // A null BSTR has length 0 and equals the empty text; comparing lengths first keeps wmemcmp
      // within both texts.
      UINT foreignLength = SysStringLen(foreign);
      *out = AsVariantBool(foreignLength == static_cast<UINT>(Characters()) &&
                           std::wmemcmp(Text(), foreign ? foreign : L"", foreignLength) == 0);
      SysFreeString(foreign);
    }
    return S_OK;
  });
}

HRESULT StringRep::IsShared(VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = AsVariantBool(refCount_ > 1);
  return S_OK;
}

int StringRep::GetImplementationTag() { return kStringImplementationTag; }

HRESULT StringRep::CopyText(long bufferBytes, void* buffer) {
  // The size is in bytes and includes the terminator: "abc" needs 8. Negative values are refused
  // before the unsigned cast would make them huge.
  if (bufferBytes < 0 || static_cast<unsigned long>(bufferBytes) < 2 * length_) return E_FAIL;
  if (!buffer) return E_POINTER;
  std::memcpy(buffer, Text(), 2 * length_);
  return S_OK;
}

HRESULT StringRep::GetLengthAndCharSize(long* characters, long* unitSize) {
  if (!characters || !unitSize) return E_POINTER;
  *characters = Characters();
  *unitSize = sizeof(wchar_t);
  return S_OK;
}

HRESULT StringRep::GetCapacity(long* out) {
  if (!out) return E_POINTER;
  *out = static_cast<long>(capacity_) - 1;
  return S_OK;
}

HRESULT StringRep::CreateString(long characters, IMVNString** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (characters < 0) characters = 0;
  return GuardedCall([&] { *out = Create(static_cast<ULONG>(characters) + 1); });
}

// The old content of out is overwritten without being cleared, so it must own nothing.
HRESULT StringRep::GetVariant(VARIANT* out) {
  if (!out) return E_POINTER;
  return GuardedCall([&] {
    BSTR text = NewBSTR(*this);
    out->vt = VT_BSTR;
    out->bstrVal = text;
  });
}

long StringRep::Length() { return Characters(); }

void StringRep::Destroy() { delete this; }

// Converts on first demand. The representation owns the result, so callers must not free it or
// keep it past the representation's life.
const char* StringRep::GetNarrowText() {
  return GuardedValue<const char*>("", [&] {
    if (!narrowValid_) {
      MakeAnsiCopy(Text(), &narrow_);
      narrowValid_ = 1;
    }
    return narrow_;
  });
}

const wchar_t* StringRep::GetText() { return Text(); }

// *buffer must be null or come from new[]. It is nulled before the allocation, so a throw leaves
// no dangling pointer. A failed conversion yields an empty text, a null text yields null.
void MakeAnsiCopy(const wchar_t* text, char** buffer) {
  delete[] *buffer;
  *buffer = nullptr;
  if (!text) return;
  int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) size = 1;
  char* copy = new char[size];
  if (WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, copy, size, nullptr, nullptr) <= 0) copy[0] = '\0';
  *buffer = copy;
}

}  // namespace MVN
