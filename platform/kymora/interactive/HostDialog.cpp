#include "platform/kymora/interactive/HostDialog.h"

namespace Kymora {

namespace {

using Accept = std::function<bool(HWND)>;

INT_PTR CALLBACK HostDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const auto& accept = *reinterpret_cast<const Accept*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (accept(dialog)) ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool RunHostDialog(HWND owner, int templateId, const std::function<bool(HWND dialog)>& accept) {
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, HostDialogProc,
                           reinterpret_cast<LPARAM>(&accept)) == IDOK;
}

}  // namespace Kymora
