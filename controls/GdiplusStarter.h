#pragma once
// GDI+ for the whole process: started on first need, on the user-interface thread, and then
// left running for the life of the process (shutting it down from a library's unload would
// run under the loader lock, which GDI+ forbids). Never started from DllMain or a static
// initialiser: only a drawing call asks for it.
namespace MVNControls {

class GdiplusStarter {
 public:
  // Starts GDI+ unless it runs already; true when it runs.
  static bool EnsureStarted();
  static bool IsStarted();
};

}  // namespace MVNControls
