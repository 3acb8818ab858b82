#pragma once
// The keyboard and mouse-button state as the windows that read it see it: every read goes
// through here. It defaults to the system's calls; tests put their own in, since sent
// messages cannot fake the asynchronous key state.
#include <windows.h>

namespace OWL {

class InputState {
 public:
  virtual ~InputState() = default;
  virtual bool IsAsyncKeyDown(int virtualKey) = 0;  // GetAsyncKeyState, high bit
  virtual bool IsKeyDown(int virtualKey) = 0;       // GetKeyState, high bit
  virtual bool ButtonsSwapped() = 0;                // SM_SWAPBUTTON
  virtual POINT CursorPos() = 0;                    // GetCursorPos
};

InputState& Input();
// Puts another source in place (null: the system's again); answers the one it replaced.
InputState* SetInputState(InputState* state);

// The mouse operations' modifier bits: 4 while the left Control key is down, 2 while the left
// Shift key is down. The right-hand keys do not count.
unsigned GetModifierFlags();

}  // namespace OWL
