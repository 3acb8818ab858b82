#pragma once
// The window half shared by the pane's control windows (scroll bar, zoom control, control
// bar): a window class of the layer joined to the control interface the pane holds, with the
// interface's window operations answered by the window. Before the window exists a control
// reports itself disabled and cannot be enabled.
#include <windows.h>

#include <utility>

#include "platform/owl/Geometry.h"

namespace KymoDraw {

template <class Window, class Interface>
class PaneControlWindow : public Window, public Interface {
 public:
  template <class... Args>
  explicit PaneControlWindow(Args&&... args) : Window(std::forward<Args>(args)...) {}

  // Moved without repainting: the pane repaints after its layout.
  void MoveWindow(const RECT& rect) override { Window::MoveWindow(OWL::TRect(rect), false); }
  bool IsWindowEnabled() override { return this->GetHandle() && ::IsWindowEnabled(this->GetHandle()); }
  bool EnableWindow(bool enable) override { return this->GetHandle() && Window::EnableWindow(enable); }
};

}  // namespace KymoDraw
