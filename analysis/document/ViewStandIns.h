#pragma once
// The modal dialog the document's Table View Options command opens, as far as the document
// relies on it. The dialog itself comes with the views; until then it is a stand-in whose
// window a test or the host program plays.
#include <functional>

#include "analysis/settings/AnalysisSettings.h"
#include "platform/owl/Window.h"

namespace Vasora {

class Doc;

// The modal dialogs the document's commands open. Until the dialogs themselves are built
// their window is a runner that a test or the host program installs: it plays the user's part
// on the dialog's fields and answers how the dialog ended (IDOK or IDCANCEL); without one the
// dialog ends with IDCANCEL.
template <class Dialog>
class ModalDialogStandIn {
 public:
  using Runner = std::function<int(Dialog&)>;
  // Installs the runner of every later dialog of this kind; returns the one before.
  static Runner SetRunner(Runner runner) {
    Runner previous = std::move(Slot());
    Slot() = std::move(runner);
    return previous;
  }
  // parent: the application's main window (null: none).
  explicit ModalDialogStandIn(OWL::TWindow* parent) : parent_(parent) {}
  virtual ~ModalDialogStandIn() = default;
  // 1 (IDOK) when the user confirmed.
  int Execute() { return Slot() ? Slot()(static_cast<Dialog&>(*this)) : IDCANCEL; }
  OWL::TWindow* Parent() const { return parent_; }

 private:
  static Runner& Slot() {
    static Runner runner;
    return runner;
  }
  OWL::TWindow* parent_;
};

// The Table View Options dialog: the 17 column flags and the pressure type.
class TableViewOptionsDialog : public ModalDialogStandIn<TableViewOptionsDialog> {
 public:
  explicit TableViewOptionsDialog(OWL::TWindow* parent) : ModalDialogStandIn(parent) {}
  Doc* document = nullptr;
  bool columnShown[kColumnFlags] = {};
  std::int32_t pressureType = kVentricularPressure;
};

}  // namespace Vasora
