#pragma once
// The representation behind MVN::String: one heap block holding a header and, right after it,
// the UTF-16 text. The header is shared with the host framework's strings (every string whose
// implementation tag is kStringImplementationTag has it), so a string of either side can be
// read and shared by the other without copying. The header's field order is binding.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <new>

#include "foundation/MVNInterfaces.h"

namespace MVN {

// The allocation failure of a string that would be too large (a negative count among them).
class StringSizeTooBig : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "MVN::String size too big"; }
};

class StringRep : public IMVNString {
 public:
  // Every representation has room for at least this many units, terminator included.
  static constexpr ULONG kMinimumCapacity = 16;
  // Largest capacity in units: the whole block stays below 2 GiB on both targets.
  static constexpr ULONG kMaximumCapacity = 0x3FFFFF00;

  // A new representation with reference count 1 holding the empty text; a capacity below the
  // minimum is raised to it. Throws StringSizeTooBig above kMaximumCapacity.
  static StringRep* Create(ULONG capacity);
  // A new representation with reference count 1 holding a copy of count units of text (no
  // NUL among them), with room for at least capacity units.
  static StringRep* Create(const wchar_t* text, ULONG count, ULONG capacity);

  // The representation whose text starts at text.
  static StringRep* OfText(const wchar_t* text) {
    return reinterpret_cast<StringRep*>(reinterpret_cast<char*>(const_cast<wchar_t*>(text)) - sizeof(StringRep));
  }
  wchar_t* Text() { return reinterpret_cast<wchar_t*>(this + 1); }
  const wchar_t* Text() const { return reinterpret_cast<const wchar_t*>(this + 1); }

  ULONG Capacity() const { return capacity_; }
  // Units in use, the terminating NUL included (1 for the empty text).
  ULONG LengthField() const { return length_; }
  int Characters() const { return static_cast<int>(length_) - 1; }
  bool Shared() const { return refCount_ > 1; }
  LONG References() const { return refCount_; }

  // Sets the units in use to characters + 1, writes the terminator and marks the narrow copy
  // stale. The caller keeps characters below the capacity.
  void SetCharacters(ULONG characters) {
    Text()[characters] = L'\0';
    length_ = characters + 1;
    narrowValid_ = 0;
  }
  void MarkNarrowStale() { narrowValid_ = 0; }
  void FreeNarrow();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IMVNString
  HRESULT STDMETHODCALLTYPE SetText(BSTR text) override;
  HRESULT STDMETHODCALLTYPE GetBSTR(BSTR* out) override;
  HRESULT STDMETHODCALLTYPE IsEmpty(VARIANT_BOOL* out) override;
  HRESULT STDMETHODCALLTYPE GetLength(long* out) override;
  HRESULT STDMETHODCALLTYPE IsEqual(IMVNString* other, VARIANT_BOOL* out) override;
  HRESULT STDMETHODCALLTYPE IsShared(VARIANT_BOOL* out) override;
  int STDMETHODCALLTYPE GetImplementationTag() override;
  HRESULT STDMETHODCALLTYPE CopyText(long bufferBytes, void* buffer) override;
  HRESULT STDMETHODCALLTYPE GetLengthAndCharSize(long* characters, long* unitSize) override;
  HRESULT STDMETHODCALLTYPE GetCapacity(long* out) override;
  HRESULT STDMETHODCALLTYPE CreateString(long characters, IMVNString** out) override;
  HRESULT STDMETHODCALLTYPE GetVariant(VARIANT* out) override;
  long STDMETHODCALLTYPE Length() override;
  void STDMETHODCALLTYPE Destroy() override;
  const char* STDMETHODCALLTYPE GetNarrowText() override;
  const wchar_t* STDMETHODCALLTYPE GetText() override;

 protected:
  virtual ~StringRep();

 private:
  explicit StringRep(ULONG capacity) : capacity_(capacity) {}
  StringRep(const StringRep&) = delete;
  StringRep& operator=(const StringRep&) = delete;

  // Header and text are one block of sizeof(StringRep) + 2 x capacity bytes.
  static void* operator new(std::size_t header, ULONG capacity);
  static void operator delete(void* block, ULONG capacity);
  static void operator delete(void* block);

  friend struct StringRepLayout;

  char* narrow_ = nullptr;   // narrow copy of the text, an array of char; null until asked for
  LONG narrowValid_ = 0;     // 1 while the narrow copy matches the text
  LONG refCount_ = 1;        // changed only by interlocked operations
  ULONG capacity_;           // units the buffer holds, terminator included; at least 16
  ULONG length_ = 1;         // units in use, terminator included
};

// The header layout, counted from the text backwards: interface table at -24 (32-bit) or -32,
// then the narrow copy, its valid flag, the reference count, the capacity and the length.
struct StringRepLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static constexpr std::size_t kPointer = sizeof(void*);
  static_assert(offsetof(StringRep, narrow_) == kPointer);
  static_assert(offsetof(StringRep, narrowValid_) == 2 * kPointer);
  static_assert(offsetof(StringRep, refCount_) == 2 * kPointer + 4);
  static_assert(offsetof(StringRep, capacity_) == 2 * kPointer + 8);
  static_assert(offsetof(StringRep, length_) == 2 * kPointer + 12);
  static_assert(sizeof(StringRep) == 2 * kPointer + 16, "24 bytes on i686, 32 on x86_64");
#pragma GCC diagnostic pop
};

// Stores a new narrow copy of text (thread ANSI code page) in *buffer after freeing the old one;
// a null text leaves *buffer null.
void MakeAnsiCopy(const wchar_t* text, char** buffer);

}  // namespace MVN
