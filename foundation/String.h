#pragma once
// MVN::String: the reference-counted, copy-on-write UTF-16 string of the module. The object is
// one pointer to the NUL-terminated text of its StringRep, so it can be passed wherever a
// wide C text is expected. Copies share the representation; every change first makes the
// string unshared. Every empty string shares one process-wide representation.
#include <windows.h>
#include <oleauto.h>

#include <iosfwd>

#include "foundation/StringRep.h"

namespace MVN {

class StringBufferWriter;
class BSTRWriter;

class String {
 public:
  String();
  String(const wchar_t* text);
  // At most count units of text, stopping early at a NUL. A negative count throws
  // StringSizeTooBig.
  String(const wchar_t* text, int count);
  // 8-bit text in the thread's ANSI code page.
  String(const char* text);
  // String-table entry id of module (0: the program that started the process), with the
  // branding tokens replaced by their names when brand is set. A missing entry is empty.
  String(HINSTANCE module, UINT id, bool brand);
  String(const String& other);
  String& operator=(const String& other);
  String& operator=(const wchar_t* text) { return AssignText(text); }
  ~String();

  // n copies of c (empty for n <= 0 or a NUL character).
  static String StringOfChars(int n, wchar_t c);
  // The shared empty representation (no reference added).
  static StringRep* EmptyRep();

  const wchar_t* c_str() const { return text_; }
  operator const wchar_t*() const { return text_; }
  int Length() const { return Rep()->Characters(); }
  bool IsEmpty() const { return text_[0] == L'\0'; }
  ULONG Capacity() const { return Rep()->Capacity(); }
  // The representation as the host sees it, without a reference added.
  IMVNString* Interface() const { return Rep(); }
  // Hands the representation out through an out-parameter, with one reference for the caller.
  HRESULT CopyTo(IMVNString** out) const;
  // The narrow copy in the thread's ANSI code page, cached in the representation.
  const char* NarrowText() const { return Interface()->GetNarrowText(); }

  String& AssignText(const wchar_t* text);
  String& AssignChar(wchar_t c);
  void Clear();
  void MakeUnique();
  void SetCapacity(ULONG capacity);

  String& Append(const String& text);
  String& Append(const wchar_t* text);
  String& AppendChar(wchar_t c);
  // Replaces count characters at position (0 to Length()) by replacement; count is clipped
  // to the characters after position.
  String& Replace(int position, int count, const String& replacement);
  String& Erase(int position, int count) { return Replace(position, count, String()); }
  // Characters [position, position + count) clipped to the text; a negative count means to
  // the end; a position at or past the end gives the empty string.
  String SubString(int position, int count = -1) const;
  // Index of the first character at or after start that is in set, or -1.
  int FindAnyOf(int start, const wchar_t* set) const;
  String& MakeLower();

  // Empties the string with room for at least n characters; the writer converts to the
  // buffer for a callee to fill and, when it goes, sets the length to the text up to the
  // first NUL (the last unit becomes NUL when the callee filled the buffer to its end).
  StringBufferWriter GetBuffer(int n);
  // Empties the string and gives a writer that converts to a BSTR out-parameter; when the
  // writer goes, the string takes the BSTR's text (AdoptBSTR).
  BSTRWriter BSTROut();
  // Becomes a copy of the text of bstr (up to its first NUL) and frees bstr.
  void AdoptBSTR(BSTR bstr);

  // Shares a representation of the shared layout (one reference added); copies any other.
  String& AssignFrom(IMVNString* source);
  // Becomes a copy of the text of any IMVNString; null gives the empty string.
  String& CopyFromInterface(IMVNString* source);
  // CopyFromInterface, then releases source.
  String& AttachInterface(IMVNString* source);
  // Takes over the caller's reference to a representation of the shared layout.
  void AdoptInterface(IMVNString* source);

  friend bool operator==(const String& a, const String& b);
  friend bool operator==(const String& a, const wchar_t* b);
  friend bool operator==(const wchar_t* a, const String& b) { return b == a; }
  friend bool operator!=(const String& a, const String& b) { return !(a == b); }
  friend bool operator!=(const String& a, const wchar_t* b) { return !(a == b); }
  friend bool operator!=(const wchar_t* a, const String& b) { return !(b == a); }

 private:
  friend class StringBufferWriter;
  explicit String(StringRep* adopted) : text_(adopted->Text()) {}
  StringRep* Rep() const { return StringRep::OfText(text_); }
  // Drops the current representation and takes over adopted (whose reference is the caller's).
  void Take(StringRep* adopted);
  // Makes the string unshared with room for at least units, growing by half again when it
  // must grow.
  void ReserveForAppend(ULONG units);
  void AppendUnits(const wchar_t* units, ULONG count);
  void CommitBuffer();

  wchar_t* text_;  // never null: the empty string points at EmptyRep()'s text
};

static_assert(sizeof(String) == sizeof(void*), "a String is one pointer");

class StringBufferWriter {
 public:
  StringBufferWriter(const StringBufferWriter&) = delete;
  StringBufferWriter& operator=(const StringBufferWriter&) = delete;
  ~StringBufferWriter() { target_.CommitBuffer(); }
  operator wchar_t*() const { return const_cast<wchar_t*>(target_.c_str()); }

 private:
  friend class String;
  explicit StringBufferWriter(String& target) : target_(target) {}
  String& target_;
};

class BSTRWriter {
 public:
  BSTRWriter(const BSTRWriter&) = delete;
  BSTRWriter& operator=(const BSTRWriter&) = delete;
  // Adopting the text allocates; its failure propagates like that of any string operation.
  ~BSTRWriter() noexcept(false) { target_.AdoptBSTR(received_); }
  operator BSTR*() { return &received_; }

 private:
  friend class String;
  explicit BSTRWriter(String& target) : target_(target) {}
  String& target_;
  BSTR received_ = nullptr;
};

// Out-parameter for a call that returns an IMVNString: StringInterfaceOut(target) converts to
// the IMVNString** to pass; when it goes, target takes the received text (shared without a copy
// when it has the shared layout, else copied) and the received reference is consumed.
class StringInterfaceOut {
 public:
  explicit StringInterfaceOut(String& target) : target_(target) {}
  StringInterfaceOut(const StringInterfaceOut&) = delete;
  StringInterfaceOut& operator=(const StringInterfaceOut&) = delete;
  ~StringInterfaceOut() noexcept(false);
  operator IMVNString**() { return &received_; }

 private:
  String& target_;
  IMVNString* received_ = nullptr;
};

// Writes the text (not the pointer) to a wide stream.
std::wostream& operator<<(std::wostream& out, const String& text);

// The language in which string-table entries are looked up first (0: none). The window layer
// (platform/owl) installs its query with its first application object: the current
// application's language, 0 while none exists.
using StringLanguageQuery = LANGID (*)();
StringLanguageQuery SetStringLanguageQuery(StringLanguageQuery query);

// Wraps a message text in place to lines of at most 70 columns, breaking after one of the
// characters " \t,.\\;:?]})!/|" (a space at a break is dropped); returns text.
String& WordWrap(String& text);

}  // namespace MVN
