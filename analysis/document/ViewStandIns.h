#pragma once
// The module's three views as far as the document and the class objects rely on them: each
// is a view window that registers with its document when its window is set up and
// unregisters when it closes, has a name, and redraws on Refresh. What they draw (plots and
// the table) comes with the views themselves; until then each shows an empty client area.
#include <functional>

#include "analysis/settings/AnalysisSettings.h"
#include "foundation/String.h"
#include "hostbinding/docview/ViewBase.h"

namespace Vasora {

class Doc;

class VSViewBase : public ViewBase {
 public:
  // wrapper: the view wrapper's IDocView2; frame: the host's frame of the view.
  VSViewBase(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
             OWL::TModule* module, const MVN::String& name);
  ~VSViewBase() override;

  // Redraws from the document's current results.
  virtual void Refresh();
  const MVN::String& Name() const { return name_; }
  // The document the view shows (null before set-up, or when the frame gives none).
  Doc* Document() const { return document_; }
  // How often Refresh ran (the views' redraws are counted for the host program's report).
  int RefreshCount() const { return refreshes_; }

  void SetupWindow() override;
  void CleanupWindow() override;
  void GetCopyLabel(MVN::String& label) override { label = MVN::String(L"&Copy ").Append(name_); }
  void GetPrintLabel(MVN::String& label) override { label = MVN::String(L"&Print ").Append(name_); }

 private:
  // The module document behind the frame's document view.
  Doc* FindDocument() const;

  MVN::String name_;
  Doc* document_ = nullptr;
  int refreshes_ = 0;
};

class ClassifierView : public VSViewBase {
 public:
  ClassifierView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                 OWL::TModule* module)
      : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName()) {}
  static const MVN::String& GetViewName();
};

class AnalysisView : public VSViewBase {
 public:
  AnalysisView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
               OWL::TModule* module)
      : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName()) {}
  static const MVN::String& GetViewName();
  // Recomputes the cycle scroll bar from the document's groups.
  void UpdateScrollBar() {}
  // Set while the user drags the scroll bar's thumb.
  bool IsTracking() const { return tracking_; }
  // The status line: the current group's cycles ("Cycle n" or "Cycles a - b"), then
  // " (using k of m). " and the note; with no group (0, 0 and no note) it is empty.
  void SetStatusText(std::int32_t used, std::int32_t toAverage, const MVN::String& note);
  const MVN::String& StatusText() const { return status_; }

 private:
  bool tracking_ = false;
  MVN::String status_;
};

class VSTableViewEx : public VSViewBase {
 public:
  VSTableViewEx(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                OWL::TModule* module)
      : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName()) {}
  static const MVN::String& GetViewName();
  // Selects the row of a cycle group without telling the document back.
  void SelectCycleInTable(std::uint32_t group) { selectedGroup_ = static_cast<std::int32_t>(group); }
  // The group whose row is selected (-1: none).
  std::int32_t SelectedGroup() const { return selectedGroup_; }

 private:
  std::int32_t selectedGroup_ = -1;
};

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

// The Table View Options dialog: the 17 column flags and the pressure type.
class TableViewOptionsDialog : public ModalDialogStandIn<TableViewOptionsDialog> {
 public:
  explicit TableViewOptionsDialog(OWL::TWindow* parent) : ModalDialogStandIn(parent) {}
  Doc* document = nullptr;
  bool columnShown[kColumnFlags] = {};
  std::int32_t pressureType = kVentricularPressure;
};

}  // namespace Vasora
