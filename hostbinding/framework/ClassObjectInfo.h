#pragma once
// What every class object of the module answers alike through IZEFClassObject.
#include <windows.h>

// IsCategory: S_OK for the class's own category pointer or an equal GUID, S_FALSE otherwise
// and for null.
HRESULT MatchCategory(const GUID* asked, const GUID* category);
