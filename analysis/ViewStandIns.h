#pragma once
// The module's three views as far as the document and the class objects rely on them: each
// is a view window that registers with its document when its window is set up and
// unregisters when it closes, has a name, and redraws on Refresh. What they draw (plots and
// the table) comes with the views themselves; until then each shows an empty client area.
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

 private:
  bool tracking_ = false;
};

class VSTableViewEx : public VSViewBase {
 public:
  VSTableViewEx(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                OWL::TModule* module)
      : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName()) {}
  static const MVN::String& GetViewName();
};

}  // namespace Vasora
