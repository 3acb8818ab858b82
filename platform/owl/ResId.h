#pragma once
// A resource identifier: a number (MAKEINTRESOURCE) or a name. A name is not copied; it must
// outlive the identifier (string literals do).
#include <windows.h>

namespace OWL {

class TResId {
 public:
  constexpr TResId() : id_(nullptr) {}
  constexpr TResId(const wchar_t* name) : id_(name) {}
  TResId(int id) : id_(MAKEINTRESOURCEW(id)) {}

  bool IsInteger() const { return IS_INTRESOURCE(id_); }
  WORD GetInteger() const { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id_)); }
  const wchar_t* GetPointerRepresentation() const { return id_; }
  operator const wchar_t*() const { return id_; }
  explicit operator bool() const { return id_ != nullptr; }

 private:
  const wchar_t* id_;
};

}  // namespace OWL
