#pragma once
// What the control tests share: real input through SendInput (and the look for a window of the
// thread by its class, TestSupport::FindThreadWindow).
#include <windows.h>

#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/ThreadWindows.h"

namespace ControlsTest {

// Moves the pointer to a screen point as a real input event.
inline void MovePointerTo(int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = (x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN);
  input.mi.dy = (y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
  OwlTest::PumpUntil([&] {
    POINT now;
    ::GetCursorPos(&now);
    return now.x == x && now.y == y;
  }, 500);
  OwlTest::PumpFor(20);
}

inline void MouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof input);
  OwlTest::PumpFor(20);
}

inline void PressKey(WORD key) {
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, inputs, sizeof inputs[0]);
  OwlTest::PumpFor(20);
}

}  // namespace ControlsTest
