#include "tracepane/HostMessageBox.h"

#include "foundation/MessageBox.h"

namespace KymoDraw {

int ShowHostMessageBox(const wchar_t* text, const wchar_t* caption, ULONG, HRESULT) {
  const int button = MVN::ShowMessageBox(nullptr, text, caption, MB_TASKMODAL | MB_ICONERROR);
  return button ? button : IDOK;
}

}  // namespace KymoDraw
