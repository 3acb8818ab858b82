/*
 * Sends message boxes through one replaceable function pointer, held without locking; the setter
 * returns the previous handler so that a caller can put it back.
 */
#include "foundation/MessageBox.h"

namespace MVN {
namespace {
MessageBoxHandler installedHandler = nullptr;
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  if (installedHandler) return installedHandler(owner, text, caption, flags);
  return MessageBoxW(owner, text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler previous = installedHandler;
  installedHandler = handler;
  return previous;
}

}  // namespace MVN
