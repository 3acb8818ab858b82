#pragma once
// The modal dialog the document's Settings command opens, as far as the document relies on
// it. The dialog itself comes with the views; until then it is a stand-in whose window a
// test or the host program plays.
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

// The Settings dialog: it edits its copy of the document's settings.
class SettingsDialog : public ModalDialogStandIn<SettingsDialog> {
 public:
  SettingsDialog(OWL::TWindow* parent, Doc& doc, const AnalysisSettings& settings)
      : ModalDialogStandIn(parent), doc_(doc), settings_(settings) {}
  Doc& Document() const { return doc_; }
  AnalysisSettings& Settings() { return settings_; }

 private:
  Doc& doc_;
  AnalysisSettings settings_;
};

}  // namespace Vasora
