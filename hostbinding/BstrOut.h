#pragma once
// Texts handed back to the host through BSTR out-parameters.
#include <windows.h>
#include <oleauto.h>

#include "foundation/String.h"

// Frees the BSTR already in *out and writes a new one with the text; an empty text leaves
// null. A null out-parameter is ignored. Throws std::bad_alloc when the BSTR cannot be made.
void WriteBSTR(const MVN::String& text, BSTR* out);
