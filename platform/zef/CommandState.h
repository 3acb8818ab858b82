#pragma once
// The state of one command that the host hands to a module's enabler.
#include <string>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class CommandState : public HostObject<ZEF::IZEFCommandState> {
 public:
  HRESULT STDMETHODCALLTYPE SetText(MVN::IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE Enable(VARIANT_BOOL enabled) override;
  HRESULT STDMETHODCALLTYPE SetCheck(LONG state, LONG mask) override;

  bool textSet = false;
  std::wstring text;
  bool enabledSet = false;
  bool enabled = false;
  LONG check = -1;  // -1: never set
};

}  // namespace ZefStandIn
