/*
 * Keeps a wide string as one pointer into a reference-counted representation and edits the text
 * through it. An edit first obtains an unshared representation, by cloning, growing or starting an
 * empty one, then changes the units and records the new length with SetCharacters. Take swaps in a
 * finished representation and consumes its reference, so the current one stays in place if
 * building the new one throws. Text from COM is adopted or copied, depending on its implementation
 * tag.
 */
#include "foundation/String.h"

#include <cstring>
#include <cwchar>
#include <ostream>

namespace MVN {

namespace {

// Capacity of the shared empty representation.
constexpr ULONG kEmptyRepCapacity = 17;

ULONG CheckedCount(std::size_t count) {
  if (count >= StringRep::kMaximumCapacity) throw StringSizeTooBig();
  return static_cast<ULONG>(count);
}

// The shared empty representation keeps a reference of its own until process exit.
struct EmptyRepHolder {
  // With this extra reference, a String on the empty text brings the count to at least two, so
  // writers that test Shared() replace the representation instead of changing it under other empty
  // strings.
  EmptyRepHolder() : rep(StringRep::Create(kEmptyRepCapacity)) {
    std::wmemset(rep->Text(), L'\0', kEmptyRepCapacity);
  }
  ~EmptyRepHolder() { rep->Release(); }
  StringRep* rep;
};

StringRep* emptyRepCache = nullptr;

}  // namespace

// Created on first use, so a String built during static initialisation finds it ready. Whoever
// keeps the pointer must call AddRef.
StringRep* String::EmptyRep() {
  if (!emptyRepCache) {
    static EmptyRepHolder holder;
    emptyRepCache = holder.rep;
  }
  return emptyRepCache;
}

String::String() : text_(EmptyRep()->Text()) { EmptyRep()->AddRef(); }

String::String(const wchar_t* text) : String() { AssignText(text); }

// Delegating to String() first gives Take a valid representation to release. wcsnlen stops after
// count units, so a text that long needs no terminator.
String::String(const wchar_t* text, int count) : String() {
  if (count < 0) throw StringSizeTooBig();
  if (!text || count == 0) return;
  ULONG n = static_cast<ULONG>(wcsnlen(text, static_cast<std::size_t>(count)));
  if (n > 0) Take(StringRep::Create(text, CheckedCount(n), n + 1));
}

String::String(const char* text) : String() {
  if (!text || !*text) return;
  int size = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
  // The size includes the terminator: 0 means the conversion failed, 1 that there are no
  // characters. Both leave the string empty.
  if (size <= 1) return;
  StringRep* rep = StringRep::Create(static_cast<ULONG>(size));
  int converted = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, rep->Text(), size);
  rep->SetCharacters(converted > 0 ? static_cast<ULONG>(wcsnlen(rep->Text(), static_cast<std::size_t>(converted))) : 0);
  Take(rep);
}

String::String(const String& other) : text_(other.text_) { Interface()->AddRef(); }

String& String::operator=(const String& other) {
  // Adding before releasing keeps the representation alive in a self-assignment where this string
  // holds the only reference.
  other.Interface()->AddRef();
  Interface()->Release();
  text_ = other.text_;
  return *this;
}

String::~String() { Interface()->Release(); }

void String::Take(StringRep* adopted) {
  IMVNString* old = Interface();
  text_ = adopted->Text();
  old->Release();
}

// Valid only for the shared layout, because OfText finds the representation from the address of
// its text; callers check the tag first.
void String::AdoptInterface(IMVNString* source) { Take(StringRep::OfText(source->GetText())); }

String String::StringOfChars(int n, wchar_t c) {
  if (n <= 0 || c == L'\0') return String();
  StringRep* rep = StringRep::Create(CheckedCount(static_cast<std::size_t>(n)) + 1);
  std::wmemset(rep->Text(), c, static_cast<std::size_t>(n));
  rep->SetCharacters(static_cast<ULONG>(n));
  return String(rep);
}

HRESULT String::CopyTo(IMVNString** out) const {
  if (!out) return E_POINTER;
  *out = Interface();
  (*out)->AddRef();
  return S_OK;
}

// The copy is built before Take drops the old representation, so text may point into this string's
// own buffer.
String& String::AssignText(const wchar_t* text) {
  std::size_t n = text ? std::wcslen(text) : 0;
  if (n == 0) {
    if (Rep() != EmptyRep()) *this = String();
    return *this;
  }
  ULONG count = CheckedCount(n);
  Take(StringRep::Create(text, count, count + 1));
  return *this;
}

String& String::AssignChar(wchar_t c) {
  if (c == L'\0') return AssignText(nullptr);
  if (Rep()->Shared()) Take(StringRep::Create(StringRep::kMinimumCapacity));
  Rep()->Text()[0] = c;
  Rep()->SetCharacters(1);
  return *this;
}

// Both branches keep the capacity, so a cleared string can own a private representation; use
// IsEmpty() instead of comparing with EmptyRep().
void String::Clear() {
  if (Rep()->Shared()) {
    Take(StringRep::Create(Rep()->Capacity()));
  } else {
    Rep()->SetCharacters(0);
    Rep()->FreeNarrow();
  }
}

void String::MakeUnique() {
  StringRep* rep = Rep();
  if (rep->Shared()) {
    Take(StringRep::Create(rep->Text(), static_cast<ULONG>(rep->Characters()), rep->Capacity()));
  } else {
    rep->MarkNarrowStale();
  }
}

void String::SetCapacity(ULONG capacity) {
  if (capacity < StringRep::kMinimumCapacity) capacity = StringRep::kMinimumCapacity;
  StringRep* rep = Rep();
  if (!rep->Shared() && rep->Capacity() == capacity) return;
  ULONG keep = static_cast<ULONG>(rep->Characters());
  // One unit stays reserved for the terminator: shrinking 150 characters to capacity 100 keeps 99.
  if (keep >= capacity) keep = capacity - 1;
  StringRep* grown = StringRep::Create(capacity);
  std::memcpy(grown->Text(), rep->Text(), keep * sizeof(wchar_t));
  grown->SetCharacters(keep);
  Take(grown);
}

// units counts the terminator. With capacity 100, a request for 120 units allocates 180, while one
// for 90 only makes the string unshared.
void String::ReserveForAppend(ULONG units) {
  if (units > Rep()->Capacity()) {
    // Growth by half again of what is needed keeps repeated appends cheap.
    SetCapacity(CheckedCount(static_cast<std::size_t>(units) * 3 / 2));
  } else {
    MakeUnique();
  }
}

// ReserveForAppend may free the old buffer before the copy, so units must not depend on this
// string alone to keep it alive.
void String::AppendUnits(const wchar_t* units, ULONG count) {
  if (count == 0) return;
  ULONG old = static_cast<ULONG>(Length());
  ReserveForAppend(CheckedCount(static_cast<std::size_t>(old) + count + 1));
  std::memmove(Rep()->Text() + old, units, count * sizeof(wchar_t));
  Rep()->SetCharacters(old + count);
}

String& String::Append(const String& text) {
  String source = text;  // keeps the text alive (and this string shared) when it is our own
  AppendUnits(source.c_str(), static_cast<ULONG>(source.Length()));
  return *this;
}

String& String::Append(const wchar_t* text) {
  if (!text) return *this;
  const wchar_t* own = c_str();
  if (text >= own && text < own + Capacity()) return Append(String(text));
  AppendUnits(text, CheckedCount(std::wcslen(text)));
  return *this;
}

String& String::AppendChar(wchar_t c) {
  if (c != L'\0') AppendUnits(&c, 1);
  return *this;
}

// Erases first, then opens a gap. For "abcdef" with position 2, count 3 and replacement "XY", the
// first move leaves "abf", the second shifts "f" from index 2 to 4, and the copy gives "abXYf". A
// position at or past the end appends and ignores count; a negative count erases nothing.
String& String::Replace(int position, int count, const String& replacement) {
  String inserted = replacement;  // safe when replacement is this string
  int characters = Length();
  if (position < 0) position = 0;
  if (position >= characters) return Append(inserted);
  if (count > characters - position) count = characters - position;
  if (count > 0 || !inserted.IsEmpty()) MakeUnique();
  if (count > 0) {
    wchar_t* text = Rep()->Text();
    std::memmove(text + position, text + position + count,
                 static_cast<std::size_t>(characters - position - count) * sizeof(wchar_t));
    characters -= count;
    Rep()->SetCharacters(static_cast<ULONG>(characters));
  }
  ULONG added = static_cast<ULONG>(inserted.Length());
  if (added == 0) return *this;
  ULONG needed = CheckedCount(static_cast<std::size_t>(Rep()->LengthField()) + added);
  if (needed > Rep()->Capacity()) SetCapacity(needed);
  wchar_t* text = Rep()->Text();
  std::memmove(text + position + added, text + position,
               static_cast<std::size_t>(characters - position) * sizeof(wchar_t));
  std::memcpy(text + position, inserted.c_str(), added * sizeof(wchar_t));
  Rep()->SetCharacters(static_cast<ULONG>(characters) + added);
  return *this;
}

String String::SubString(int position, int count) const {
  int characters = Length();
  if (position < 0) position = 0;
  if (position >= characters || count == 0) return String();
  if (count < 0 || count > characters - position) count = characters - position;
  return String(text_ + position, count);
}

int String::FindAnyOf(int start, const wchar_t* set) const {
  if (start < 0) start = 0;
  if (!set) return -1;
  for (int i = start; i < Length(); ++i)
    if (std::wcschr(set, text_[i])) return i;
  return -1;
}

String& String::MakeLower() {
  if (IsEmpty()) return *this;
  MakeUnique();
  CharLowerBuffW(Rep()->Text(), static_cast<DWORD>(Length()));
  return *this;
}

StringBufferWriter String::GetBuffer(int n) {
  if (n < 0) n = 0;
  ULONG units = CheckedCount(static_cast<std::size_t>(n) + 1);
  if (Rep()->Shared() || Rep()->Capacity() < units) Take(StringRep::Create(units));
  Rep()->SetCharacters(0);
  // If the callee writes exactly n characters and no terminator, CommitBuffer still finds the end
  // of the text here.
  Rep()->Text()[n] = L'\0';
  return StringBufferWriter(*this);
}

void String::CommitBuffer() {
  StringRep* rep = Rep();
  ULONG characters = static_cast<ULONG>(wcsnlen(rep->Text(), rep->Capacity()));
  if (characters == rep->Capacity()) --characters;  // filled to the end: the last unit ends it
  rep->SetCharacters(characters);
}

BSTRWriter String::BSTROut() {
  *this = String();
  return BSTRWriter(*this);
}

void String::AdoptBSTR(BSTR bstr) {
  if (!bstr) {
    *this = String();
    return;
  }
  // A BSTR may carry a terminator (or other NULs) inside its counted length; the text ends at
  // the first one.
  std::size_t n = wcsnlen(bstr, SysStringLen(bstr));
  // bstr is owned here from the call on, so the throwing path must free it too.
  try {
    if (n == 0)
      *this = String();
    else
      Take(StringRep::Create(bstr, CheckedCount(n), static_cast<ULONG>(n) + 1));
  } catch (...) {
    SysFreeString(bstr);
    throw;
  }
  SysFreeString(bstr);
}

String& String::AssignFrom(IMVNString* source) {
  if (source && source->GetImplementationTag() == kStringImplementationTag) {
    // AdoptInterface consumes a reference while the caller keeps its own, so one is added first.
    source->AddRef();
    AdoptInterface(source);
    return *this;
  }
  return CopyFromInterface(source);
}

String& String::CopyFromInterface(IMVNString* source) {
  if (!source) {
    *this = String();
  } else if (source->GetImplementationTag() == kStringImplementationTag) {
    AssignText(source->GetText());
  } else {
    // Must start as null, because GetBSTR may free the old value, as StringRep's does. If the call
    // fails, the string becomes empty.
    BSTR text = nullptr;
    if (SUCCEEDED(source->GetBSTR(&text)))
      AdoptBSTR(text);
    else
      *this = String();
  }
  return *this;
}

String& String::AttachInterface(IMVNString* source) {
  CopyFromInterface(source);
  if (source) source->Release();
  return *this;
}

// When nothing was received, AttachInterface gets null and empties target_. Copying a foreign text
// allocates, so this destructor can throw.
StringInterfaceOut::~StringInterfaceOut() noexcept(false) {
  if (received_ && received_->GetImplementationTag() == kStringImplementationTag)
    target_.AdoptInterface(received_);
  else
    target_.AttachInterface(received_);
}

bool operator==(const String& a, const String& b) {
  return a.text_ == b.text_ || std::wcscmp(a.text_, b.text_) == 0;
}

// A null b is unequal to every string, even the empty one.
bool operator==(const String& a, const wchar_t* b) { return b && std::wcscmp(a.text_, b) == 0; }

std::wostream& operator<<(std::wostream& out, const String& text) { return out << text.c_str(); }

}  // namespace MVN
