/*
 * Hosts the plot as a child window that fills the view. The constructor makes the plot,
 * DocumentFound later hands it the document, and each usable resize stretches it over the client
 * area.
 */
#include "views/ClassifierView.h"

#include "resources/StringIds.h"

namespace Vasora {

DEFINE_RESPONSE_TABLE1(ClassifierView, VSViewBase)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

ZEF_EVENT_MAP(ClassifierView, VSViewBase, ZEFObserver<&ClassifierView::OnHostDisplayEvent>(HostDisplayEventId))

ClassifierView::ClassifierView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper,
                               IUnknown* frame, OWL::TModule* module)
    : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName(), Doc::kClassifierSlot),
      plot_(new ClassifierPlot(this, GetModule())) {
  // Keeps the view's own drawing out of the area the plot covers.
  Attr.Style |= WS_CLIPCHILDREN;
}

const MVN::String& ClassifierView::GetViewName() {
  // The constructor passes this name to the base class before any member exists, so it is a
  // static, built on the first call.
  static const MVN::String name(L"Vasora Classifier View");
  return name;
}

void ClassifierView::DocumentFound() {
  plot_->SetDocument(Document());
  plot_->DocumentSet();
}

void ClassifierView::GetWindowClass(WNDCLASSEXW& windowClass) {
  VSViewBase::GetWindowClass(windowClass);
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void ClassifierView::GetCopyLabel(MVN::String& label) { label = ViewString<IDS_COPY_CLASSIFIER_VIEW>(); }

void ClassifierView::GetPrintLabel(MVN::String& label) { label = ViewString<IDS_PRINT_CLASSIFIER_VIEW>(); }

void ClassifierView::EvSize(UINT sizeType, const OWL::TSize& size) {
  VSViewBase::EvSize(sizeType, size);
  // A minimised window reports a size of 0 x 0; the plot then keeps its last size.
  if (size.cx < 1 || size.cy < 1) return;
  plot_->MoveWindow(0, 0, size.cx, size.cy, true);
}

}  // namespace Vasora
