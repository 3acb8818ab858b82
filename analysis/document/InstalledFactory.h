#pragma once
// The seam through which a command of the document runs a dialog of the views. The views sit
// above the document and the document includes nothing of theirs, so the views install the
// function that makes each dialog when the module starts; until then the command makes
// nothing. One installed function per editor type, kept for the whole module.
#include <memory>
#include <utility>

namespace Vasora {

template <typename Editor, typename... Args>
class InstalledFactory {
 public:
  using Function = std::unique_ptr<Editor> (*)(Args...);

  // Installs the function every later Make calls; returns the one before.
  static Function Install(Function function) { return std::exchange(installed_, function); }
  // A new editor; null when no function is installed.
  static std::unique_ptr<Editor> Make(Args... args) { return installed_ ? installed_(args...) : nullptr; }

 private:
  static inline Function installed_ = nullptr;
};

}  // namespace Vasora
