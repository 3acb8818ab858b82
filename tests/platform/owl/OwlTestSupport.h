#pragma once
// What the window-layer tests share: a visible top-level window for their windows to live
// in, a message pump that runs until something has happened, and a settable key state.
#include <windows.h>

#include <map>

#include "platform/owl/Application.h"
#include "platform/owl/InputState.h"
#include "platform/owl/Window.h"

namespace OwlTest {

// Shown without activation: Wine, without a window manager, waits two seconds for every
// activated top-level window that is hidden or destroyed.
class TestFrame : public OWL::TWindow {
 public:
  TestFrame() : TWindow(nullptr, L"Window layer test") {
    Attr.Style = WS_POPUP;
    Attr.X = Attr.Y = 0;
    Attr.W = 400;
    Attr.H = 300;
  }
  bool Create() override {
    if (!TWindow::Create()) return false;
    ShowWindow(SW_SHOWNA);
    return true;
  }
};

// Pumps the thread's messages (through the layer's PreProcessMsg) until done() holds or
// the time runs out; whether done() held.
template <class Condition>
bool PumpUntil(Condition done, DWORD timeoutMilliseconds = 3000) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMilliseconds) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    OWL::GetApplicationObject()->PumpWaitingMessages();
  }
  return true;
}

// Pumps for a while, whatever happens.
inline void PumpFor(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

// Keys held down as the layer's input seam reports them, for as long as it lives.
class HeldKeys final : public OWL::InputState {
 public:
  HeldKeys() { previous_ = OWL::SetInputState(this); }
  ~HeldKeys() override { OWL::SetInputState(previous_); }
  bool IsAsyncKeyDown(int key) override { return async.count(key) != 0; }
  bool IsKeyDown(int key) override { return state.count(key) != 0; }
  bool ButtonsSwapped() override { return false; }
  POINT CursorPos() override { return {0, 0}; }

  std::map<int, bool> async;  // GetAsyncKeyState
  std::map<int, bool> state;  // GetKeyState

 private:
  OWL::InputState* previous_;
};

}  // namespace OwlTest
