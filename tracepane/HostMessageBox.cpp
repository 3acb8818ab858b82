/*
 * Passes an error text to the host application's own message box and turns the host's answer into
 * a button id.
 */
#include "tracepane/HostMessageBox.h"

#include "foundation/String.h"
#include "hostbinding/framework/FrameworkAccess.h"

namespace KymoDraw {

int ShowHostMessageBox(const wchar_t* text, const wchar_t* caption, ULONG messageCode, HRESULT result) {
  ZEF::IHostApplication* application = GetHostApplication();
  LONG button = 0;
  if (application)
    application->ShowMessageBox(nullptr, MVN::String(text).Interface(), MVN::String(caption).Interface(),
                                MB_TASKMODAL | MB_ICONERROR, messageCode, &button, 0, 0, result);
  // Still 0 without a host or when the call sets no button.
  return button ? static_cast<int>(button) : IDOK;
}

}  // namespace KymoDraw
