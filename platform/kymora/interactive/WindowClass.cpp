/*
 * Looks the class name up under the executable's instance and fills in and registers a class only
 * when that finds none.
 */
#include "platform/kymora/interactive/WindowClass.h"

namespace Kymora {

void RegisterProgramClass(const wchar_t* name, WNDPROC procedure, int background, UINT style, const wchar_t* cursor) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  // The first registration wins: later calls with another procedure or background change nothing.
  if (::GetClassInfoW(instance, name, &windowClass)) return;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, cursor);
  // Windows takes a system colour as its index plus one, keeping index 0 apart from a null brush:
  // 5 becomes 6.
  windowClass.hbrBackground = background < 0 ? nullptr : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
  windowClass.lpszClassName = name;
  ::RegisterClassW(&windowClass);
}

}  // namespace Kymora
