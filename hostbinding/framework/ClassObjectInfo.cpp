/*
 * Compares two category GUIDs, by address first and then by value.
 */
#include "hostbinding/framework/ClassObjectInfo.h"

HRESULT MatchCategory(const GUID* asked, const GUID* category) {
  if (!asked || !category) return S_FALSE;
  return asked == category || IsEqualGUID(*asked, *category) ? S_OK : S_FALSE;
}
