/*
 * Replaces the string in a BSTR out-parameter; a failed allocation leaves null, not the freed
 * pointer.
 */
#include "hostbinding/BstrOut.h"

#include <new>

void WriteBSTR(const MVN::String& text, BSTR* out) {
  if (!out) return;
  SysFreeString(*out);
  *out = nullptr;
  if (text.IsEmpty()) return;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.Length()));
  if (!*out) throw std::bad_alloc();
}
