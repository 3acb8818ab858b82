#include "tests/support/ModalScript.h"

namespace TestSupport {
namespace {

ModalScript* playing = nullptr;

struct Search {
  const std::wstring* caption;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  wchar_t className[16] = {}, text[256] = {};
  ::GetClassNameW(window, className, 16);
  ::GetWindowTextW(window, text, 256);
  if (lstrcmpW(className, L"#32770") == 0 && *search->caption == text && ::IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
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
  if (script->steps_[script->next_]()) ++script->next_;
  script->running_ = false;
}

HWND FindDialog(const std::wstring& caption) {
  Search search{&caption, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace TestSupport
