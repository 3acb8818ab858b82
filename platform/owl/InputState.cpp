/*
 * Answers key, button and cursor queries through one replaceable pointer, which starts at the
 * system-backed object and which GetModifierFlags reads through as well.
 */
#include "platform/owl/InputState.h"

namespace OWL {

namespace {

class SystemInputState final : public InputState {
 public:
  bool IsAsyncKeyDown(int virtualKey) override { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
  bool IsKeyDown(int virtualKey) override { return (::GetKeyState(virtualKey) & 0x8000) != 0; }
  bool ButtonsSwapped() override { return ::GetSystemMetrics(SM_SWAPBUTTON) != 0; }
  POINT CursorPos() override {
    POINT point{0, 0};
    ::GetCursorPos(&point);
    return point;
  }
};

SystemInputState systemState;
InputState* current = &systemState;

}  // namespace

InputState& Input() { return *current; }

InputState* SetInputState(InputState* state) {
  // Null stands for the system's source in both directions, so handing the answer back later
  // restores what was there. Ownership stays with the caller, and state must live until it is
  // replaced.
  InputState* previous = current;
  current = state ? state : &systemState;
  return previous == &systemState ? nullptr : previous;
}

unsigned GetModifierFlags() {
  unsigned flags = 0;
  if (Input().IsAsyncKeyDown(VK_LCONTROL)) flags |= 4;
  if (Input().IsAsyncKeyDown(VK_LSHIFT)) flags |= 2;
  return flags;
}

}  // namespace OWL
