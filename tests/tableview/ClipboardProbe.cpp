// Reads the clipboard from another process: prints its Unicode text as hexadecimal code
// units ("units 0041 0009 ..."), or "none".
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
  constexpr int kTries = 50;
  constexpr DWORD kWaitMs = 20;
  bool open = false;
  for (int i = 0; i < kTries && !(open = OpenClipboard(nullptr) != FALSE); ++i) Sleep(kWaitMs);
  if (!open) {
    std::printf("busy\n");
    return 1;
  }
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  const auto* text = block ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr;
  if (!text) {
    std::printf("none\n");
  } else {
    std::printf("units");
    const size_t length = wcsnlen(text, GlobalSize(block) / sizeof(wchar_t));
    for (size_t i = 0; i < length; ++i) std::printf(" %04X", static_cast<unsigned>(text[i]));
    std::printf("\n");
    GlobalUnlock(block);
  }
  CloseClipboard();
  return 0;
}
