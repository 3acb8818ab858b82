#pragma once
// Command enabling: the owner of a command's face (a gadget, a button) asks the windows
// whether the command is enabled, what its text is and whether it is checked, with an enabler
// that carries the answer back. TWindow::RouteCommandEnable finds the answer: an
// EV_COMMAND_ENABLE entry for the id in the window or its parents, else an EV_COMMAND entry
// (the command is then enabled), else nobody answers and the face keeps its state.
//
// When it happens: at idle time. The layer's own modal loops run TApplication::IdleAction
// whenever their queue is empty; inside the host program, the host's message loop calls
// TApplication::IdleAction itself when its queue runs empty (its idle hook). IdleAction
// passes the idle count down every tree of window objects (TWindow::IdleAction), and the
// windows that show commands (gadget windows) send their enablers from there.
#include <windows.h>

namespace OWL {

class TCommandEnabler {
 public:
  enum TCheckState { Unchecked = BST_UNCHECKED, Checked = BST_CHECKED, Indeterminate = BST_INDETERMINATE };

  TCommandEnabler(UINT id, HWND receiver = nullptr) : id_(id), receiver_(receiver) {}
  TCommandEnabler(const TCommandEnabler&) = delete;
  TCommandEnabler& operator=(const TCommandEnabler&) = delete;
  virtual ~TCommandEnabler() = default;

  // Each answer marks the request handled; a derived enabler also applies it to its face.
  virtual void Enable(bool /*enable*/ = true) { SetHandled(); }
  virtual void SetText(const wchar_t* /*text*/) { SetHandled(); }
  virtual void SetCheck(int /*state: a TCheckState*/) { SetHandled(); }

  UINT GetId() const { return id_; }
  // The window that holds the command's face; null when it is not a window.
  HWND GetReceiver() const { return receiver_; }
  bool IsReceiver(HWND window) const { return window == receiver_; }
  bool WasHandled() const { return handled_; }

 protected:
  void SetHandled() { handled_ = true; }

 private:
  UINT id_;
  HWND receiver_;
  bool handled_ = false;
};

}  // namespace OWL
