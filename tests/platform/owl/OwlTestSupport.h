#pragma once
// What the window-layer tests share: a visible top-level window for their windows to live
// in, and a message pump that runs until something has happened.
#include <windows.h>

#include "platform/owl/Application.h"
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

}  // namespace OwlTest
