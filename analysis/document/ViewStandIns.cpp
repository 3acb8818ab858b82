/*
 * Connects a view window to the document behind its host frame and words the Analysis View's
 * status line. SetupWindow finds the document through the frame and registers the view with it;
 * CleanupWindow unregisters the view and forgets the document. SetStatusText needs that link and
 * leaves the status empty without it.
 */
#include "analysis/document/ViewStandIns.h"

#include "analysis/document/Doc.h"
#include "hostbinding/framework/ComPtr.h"

#include <algorithm>
#include <string>

namespace Vasora {

VSViewBase::VSViewBase(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2*, IUnknown* frame,
                       OWL::TModule* module, const MVN::String& name)
    : ViewBase(parent, module, frame, viewClass, 0, name.c_str()), name_(name) {}

VSViewBase::~VSViewBase() = default;

Doc* VSViewBase::FindDocument() const {
  MVN::COMPtr<ZEF::IViewFrame> frame = MVN::COMPtr<ZEF::IViewFrame>::Query(HostViewObject());
  // A missing frame or document interface ends the search with null, and the view then runs
  // unregistered.
  if (!frame) return nullptr;
  MVN::COMPtr<IUnknown> documentView;
  frame->GetDocumentView(documentView.Out());
  MVN::COMPtr<ZEF::IDocInterface> document = MVN::COMPtr<ZEF::IDocInterface>::Query(documentView.get());
  return document ? Doc::FromInterface(document.get()) : nullptr;
}

void VSViewBase::SetupWindow() {
  ViewBase::SetupWindow();
  document_ = FindDocument();
  if (document_) document_->RegisterView(this);
}

void VSViewBase::CleanupWindow() {
  // Unregistered before the base class cleans up, the reverse of the order in SetupWindow.
  if (document_) document_->UnregisterView(this);
  document_ = nullptr;
  ViewBase::CleanupWindow();
}

void VSViewBase::Refresh() {
  ++refreshes_;
  if (GetHandle()) Invalidate();
}

void AnalysisView::SetStatusText(std::int32_t used, std::int32_t toAverage, const MVN::String& note) {
  status_ = MVN::String();
  Doc* doc = Document();
  if (!doc || (used == 0 && toAverage == 0 && note.IsEmpty())) return;
  CycleGroup group = doc->Detector().GetGroup(doc->CurrentGroup());
  if (group.groupRecord == CycleGroup::kNoRecord) return;
  std::wstring text;
  std::int32_t first = group.firstCycle + 1;
  // Cycles are stored from 0 and shown from 1. With firstCycle 4, used 2 and toAverage 3 the text
  // is "Cycles 5 - 7 (using 2 of 3). " and the note; with toAverage 0 the max keeps last equal to
  // first, giving "Cycle 5".
  std::int32_t last = group.firstCycle + std::max(toAverage, 1);
  text = first == last ? L"Cycle " + std::to_wstring(first)
                       : L"Cycles " + std::to_wstring(first) + L" - " + std::to_wstring(last);
  text += L" (using " + std::to_wstring(used) + L" of " + std::to_wstring(toAverage) + L"). ";
  text += note.c_str();
  status_ = MVN::String(text.c_str());
}

const MVN::String& ClassifierView::GetViewName() {
  static const MVN::String name(L"Vasora Classifier View");
  return name;
}

const MVN::String& AnalysisView::GetViewName() {
  static const MVN::String name(L"Vasora Analysis View");
  return name;
}

const MVN::String& VSTableViewEx::GetViewName() {
  static const MVN::String name(L"Vasora Table View");
  return name;
}

}  // namespace Vasora
