#pragma once
// The Classifier View: the scatter of all detected cycles with the classification box (the
// Classifier Plot), which fills the view. Dragging a side of the box, clicking a point and
// hovering are the plot's; the view gives the window, its names, and copy and print.
#include "views/ClassifierPlot.h"
#include "views/VSViewBase.h"

namespace Vasora {

class ClassifierView : public VSViewBase {
 public:
  ClassifierView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                 OWL::TModule* module);

  static const MVN::String& GetViewName();

  void Refresh() override { plot_->Refresh(); }
  void DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) override {
    plot_->DrawTo(dc, attributeDc, rect);
  }
  void GetCopyLabel(MVN::String& label) override;
  void GetPrintLabel(MVN::String& label) override;

  const wchar_t* GetClassName() override { return L"MVN::Vasora Classifier View"; }
  void GetWindowClass(WNDCLASSEXW& windowClass) override;
  // The plot covers the view: nothing to paint.
  void Paint(OWL::TDC&, bool, OWL::TRect&) override {}

  ClassifierPlot& Plot() const { return *plot_; }

 protected:
  void DocumentFound() override;
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC) { return true; }
  // The host's display preferences changed.
  void OnHostDisplayEvent() { plot_->ApplyHostDisplaySettings(); }

 private:
  ClassifierPlot* plot_;  // a child window

  DECLARE_RESPONSE_TABLE(ClassifierView);
  ZEF_DECLARE_EVENT_MAP(ClassifierView, VSViewBase)
};

}  // namespace Vasora
