/*
 * Runs a list of steps from a thread timer and finds the dialogs those steps act on. The timer
 * callback has no argument for an object, so the constructor stores the script in a file-wide
 * pointer that Tick reads and the destructor clears.
 */
#include "tests/support/ModalScript.h"

namespace TestSupport {
namespace {

ModalScript* playing = nullptr;

struct Search {
  const std::function<bool(HWND)>* accepts;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  // #32770 is the window class of system dialogs and message boxes; returning TRUE goes on to the
  // next window.
  if (lstrcmpW(className, L"#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
  if (*search->accepts && !(*search->accepts)(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

ModalScript::ModalScript(std::vector<Step> steps, UINT period) : steps_(std::move(steps)) {
  playing = this;
  timer_ = ::SetTimer(nullptr, 0, period, Tick);
}

ModalScript::~ModalScript() {
  ::KillTimer(nullptr, timer_);
  playing = nullptr;
}

void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  ModalScript* script = playing;
  // A step that is still running (it waits in a nested loop) is not run again.
  if (!script || script->running_ || script->Finished()) return;
  script->running_ = true;
  // A step that returns false stays current and runs again on the next tick.
  if (script->steps_[script->next_]()) ++script->next_;
  script->running_ = false;
}

HWND FindDialog(const std::function<bool(HWND)>& accepts) {
  Search search{&accepts, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindDialog(const std::wstring& caption) {
  return FindDialog([&caption](HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return caption == text;
  });
}

}  // namespace TestSupport
