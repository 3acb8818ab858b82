/*
 * Runs a modal dialog from a resource template and leaves its content to two functions of the
 * caller. A pointer to both travels through the creation parameter into DWLP_USER, so one
 * procedure serves different dialogs.
 */
#include "platform/kymora/interactive/HostDialog.h"

namespace Kymora {

namespace {

// Holds references only; the functions and this object outlive the dialog because DialogBoxParamW
// returns only after it has ended.
struct Steps {
  const std::function<bool(HWND)>& accept;
  const std::function<void(HWND)>& prepare;
};

INT_PTR CALLBACK HostDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // An empty function tests false, which makes prepare optional.
      if (const auto& prepare = reinterpret_cast<const Steps*>(lParam)->prepare) prepare(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const auto& steps = *reinterpret_cast<const Steps*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (steps.accept(dialog)) ::EndDialog(dialog, IDOK);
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

bool RunHostDialog(HWND owner, int templateId, const std::function<bool(HWND dialog)>& accept,
                   const std::function<void(HWND dialog)>& prepare) {
  const Steps steps{accept, prepare};
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, HostDialogProc,
                           reinterpret_cast<LPARAM>(&steps)) == IDOK;
}

}  // namespace Kymora
