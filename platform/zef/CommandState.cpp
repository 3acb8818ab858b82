#include "platform/zef/CommandState.h"

#include "platform/zef/CallLog.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE CommandState::SetText(MVN::IMVNString* newText) {
  textSet = true;
  text = TextOf(newText);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommandState::Enable(VARIANT_BOOL newEnabled) {
  enabledSet = true;
  enabled = newEnabled != VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommandState::SetCheck(LONG state, LONG mask) {
  check = (check < 0 ? 0 : check & ~mask) | (state & mask);
  return S_OK;
}

}  // namespace ZefStandIn
