/*
 * Turns scroll bar actions, keys and wheel notches into a choice of cycle group in the document,
 * and lays out the plot, the scroll bar and the status bar inside one view. The document holds the
 * current group; the bar itself keeps just the last group a thumb drag reached and whether a drag
 * is going on. Keys are sent to the bar as WM_HSCROLL, so they run through the same SB handlers as
 * the mouse, while the wheel calls the document directly and uses a timer in place of an
 * end-of-scroll message.
 */
#include "views/AnalysisView.h"

#include <algorithm>
#include <climits>

#include "resources/StringIds.h"
#include "views/CycleScroll.h"

namespace Vasora {

// --- AnalysisScrollBar

AnalysisScrollBar::AnalysisScrollBar(AnalysisView& view)
    : TScrollBar(&view, kId, 0, 0, 0, 0, true, view.GetModule()), view_(view) {
  // Tab does not stop at the bar; the view catches the scrolling keys itself in PreProcessMsg.
  Attr.Style &= ~WS_TABSTOP;
}

void AnalysisScrollBar::Select(std::int64_t group) const {
  Doc* doc = view_.Document();
  if (!doc) return;
  const std::size_t groups = doc->Detector().GroupCount();
  // Must come before the clamp: with no groups its upper bound would be -1, below the lower one,
  // which std::clamp does not allow. With 5 groups a request for 7 selects 4.
  if (groups == 0) return;
  group = std::clamp<std::int64_t>(group, 0, static_cast<std::int64_t>(groups) - 1);
  doc->SetCurrentCycle(static_cast<std::uint32_t>(group), true);
}

namespace {
// Signed, so that stepping back from group 0 gives a negative number to clamp and not a huge
// unsigned one.
std::int64_t CurrentGroup(const AnalysisView& view) {
  return view.Document() ? static_cast<std::int64_t>(view.Document()->CurrentGroup()) : 0;
}
}  // namespace

void AnalysisScrollBar::SBLineDown() { Select(CurrentGroup(view_) + 1); }
void AnalysisScrollBar::SBLineUp() { Select(std::max<std::int64_t>(CurrentGroup(view_) - 1, 0)); }
void AnalysisScrollBar::SBPageDown() { Select(CurrentGroup(view_) + 2); }
void AnalysisScrollBar::SBPageUp() { Select(std::max<std::int64_t>(CurrentGroup(view_) - 2, 0)); }

void AnalysisScrollBar::SBTop() {
  // Group 0 even when there are no groups.
  if (Doc* doc = view_.Document()) doc->SetCurrentCycle(0, true);
}

void AnalysisScrollBar::SBBottom() {
  Doc* doc = view_.Document();
  if (doc && doc->Detector().GroupCount() > 0) Select(static_cast<std::int64_t>(doc->Detector().GroupCount()) - 1);
}

// A drag sends many positions within one group's span; the document is called when the group
// differs from the last one followed.
void AnalysisScrollBar::Follow(int position) {
  const std::size_t group = Views::GroupAtPosition(position, view_.ScrollStep());
  if (group == lastGroup_) return;
  lastGroup_ = group;
  Select(static_cast<std::int64_t>(group));
}

void AnalysisScrollBar::SBThumbPosition(int) {
  Follow(GetPosition());
  // Snaps the thumb to the start of the group's span: group 3 at 10 units per group goes to 30.
  // The product is taken in 64 bits and capped, so it cannot overflow the int position.
  SetPosition(static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(lastGroup_) * view_.ScrollStep(),
                                                      INT_MAX)));
}

void AnalysisScrollBar::SBThumbTrack(int) {
  // Set before Follow, so that a Refresh during the drag leaves the thumb where the user holds it.
  tracking_ = true;
  SCROLLINFO info{};
  // The position carried by a scroll message has 16 bits; SIF_TRACKPOS reads the full 32-bit one,
  // hence the unused parameter.
  GetScrollInfo(info, SIF_TRACKPOS);
  Follow(info.nTrackPos);
  SetPosition(info.nTrackPos);
}

void AnalysisScrollBar::SBEndScroll() {
  if (Doc* doc = view_.Document()) doc->ShowCurrentCycleMarker();
  tracking_ = false;
}

// --- AnalysisView

DEFINE_RESPONSE_TABLE1(AnalysisView, VSViewBase)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_WM_MOUSEWHEEL,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

ZEF_EVENT_MAP(AnalysisView, VSViewBase, ZEFObserver<&AnalysisView::OnHostDisplayEvent>(HostDisplayEventId))

AnalysisView::AnalysisView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper,
                           IUnknown* frame, OWL::TModule* module)
    : VSViewBase(parent, viewClass, wrapper, frame, module, GetViewName(), Doc::kAnalysisSlot) {
  Attr.Style |= WS_CLIPCHILDREN;
  statusBar_ = new OWL::TGadgetWindow(this, OWL::TGadgetWindow::Horizontal, nullptr, GetModule());
  statusBar_->ShrinkWrapWidth = statusBar_->ShrinkWrapHeight = false;
  statusBar_->Attr.Id = kStatusBarId;
  statusText_ = new OWL::TTextGadget(0, OWL::TGadget::Recessed, OWL::TTextGadget::Left, 10);
  statusText_->SetShrinkWrap(true, false);
  statusText_->WideAsPossible = true;
  statusBar_->Insert(*statusText_);
  scrollBar_ = new AnalysisScrollBar(*this);
  plot_ = new AnalysisPlot(this, GetModule());
}

const MVN::String& AnalysisView::GetViewName() {
  static const MVN::String name(L"Vasora Analysis View");
  return name;
}

void AnalysisView::DocumentFound() {
  plot_->SetDocument(Document());
  plot_->DocumentSet();
}

void AnalysisView::GetWindowClass(WNDCLASSEXW& windowClass) {
  VSViewBase::GetWindowClass(windowClass);
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void AnalysisView::SetupWindow() {
  VSViewBase::SetupWindow();  // registers with the document, which refreshes the view
  statusBar_->EnableTooltip(true);
  statusText_->SetSize(OWL::TSize(20, 20));  // its width then follows the bar
  scrollBarHeight_ = ::GetSystemMetrics(SM_CYHSCROLL);
  UpdateScrollBar();
}

void AnalysisView::CleanupWindow() {
  KillTimer(kMarkerTimer);
  VSViewBase::CleanupWindow();
}

void AnalysisView::GetCopyLabel(MVN::String& label) { label = ViewString<IDS_COPY_ANALYSIS_VIEW>(); }

void AnalysisView::GetPrintLabel(MVN::String& label) { label = ViewString<IDS_PRINT_ANALYSIS_VIEW>(); }

void AnalysisView::DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) {
  plot_->DrawTo(dc, attributeDc, rect);
}

void AnalysisView::Refresh() {
  // At least one cycle is averaged, even when the setting is 0 or there is no document.
  plot_->BuildLayers(nullptr, Document() ? std::max(1, static_cast<int>(Document()->Settings().cyclesToAverage)) : 1);
  plot_->Refresh();
  if (!scrollBar_->IsTracking()) UpdateScrollBar();
}

void AnalysisView::SetStatusText(std::int32_t used, std::int32_t toAverage, const MVN::String& note) {
  Doc* doc = Document();
  const std::int32_t first = doc ? doc->Detector().GetGroup(doc->CurrentGroup()).firstCycle : 0;
  const MVN::String text = Views::CycleStatusText(first, toAverage, used, note);
  statusText_->SetText(text.c_str());
  // The gadget takes the text in either case, but the window text can be set only once the bar has
  // a window.
  if (statusBar_->GetHandle()) statusBar_->SetWindowText(text.c_str());
}

void AnalysisView::UpdateScrollBar() {
  if (!scrollBar_->GetHandle()) return;
  Doc* doc = Document();
  const std::size_t groups = doc ? doc->Detector().GroupCount() : 0;
  if (groups == 0) {
    scrollBar_->EnableWindow(false);
    return;
  }
  scrollBar_->EnableWindow(true);
  // The layout depends on the client width, so EvSize has to call this too. A group count above
  // zero implies that doc is not null.
  const Views::CycleScrollBar bar = Views::LayOutCycleScrollBar(GetClientRect().Width(), groups, doc->CurrentGroup());
  scrollStep_ = bar.step;
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = bar.range;
  // With a page of one group's span Windows stops the thumb at nMax - nPage + 1: a range up to 49
  // with a page of 10 ends at 40.
  info.nPage = static_cast<UINT>(bar.step);
  scrollBar_->SetScrollInfo(info, true);
  scrollBar_->SetPosition(bar.position, true);
}

void AnalysisView::EvSize(UINT sizeType, const OWL::TSize& size) {
  VSViewBase::EvSize(sizeType, size);
  // A minimized window reports a size of zero; the children then keep their places.
  if (size.cx < 1 || size.cy < 1) return;
  // With a height of 300 and a bar of 17, the plot takes 0 to 263, the bar 263 to 280 and the
  // status bar 280 to 300. In a view too low for both bars the plot shrinks to nothing.
  const int scrollTop = size.cy - scrollBarHeight_ - kStatusHeight;
  scrollBar_->MoveWindow(0, scrollTop, size.cx, scrollBarHeight_, false);
  statusBar_->MoveWindow(0, size.cy - kStatusHeight, size.cx, kStatusHeight, false);
  plot_->MoveWindow(0, 0, size.cx, std::max(0, scrollTop), true);
  scrollBar_->Invalidate(true);
  statusBar_->Invalidate(true);
  UpdateScrollBar();
}

bool AnalysisView::PreProcessMsg(MSG& message) {
  if (VSViewBase::PreProcessMsg(message)) return true;
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return false;
  UINT code;
  switch (message.wParam) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_LEFT:
    case VK_UP: code = SB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: return false;
  }
  // Key releases pass through the switch as well, so that only a scrolling key ends a scroll.
  // Holding a key repeats the step, and the marker waits for the release.
  if (message.message == WM_KEYUP) code = SB_ENDSCROLL;
  scrollBar_->SendMessage(WM_HSCROLL, code, 0);
  return true;
}

bool AnalysisView::EvMouseWheel(UINT, int delta, const OWL::TPoint&) {
  // Rolling forward goes back through the groups: a delta of 120 gives -1, and -240 gives 2. The
  // division drops any remainder, so 180 also gives -1.
  const int steps = -(delta / WHEEL_DELTA);
  if (steps == 0) return true;  // less than a notch (a touchpad's) does nothing
  if (Doc* doc = Document()) doc->SetCurrentCycleIfAny(steps);
  KillTimer(kMarkerTimer);
  SetTimer(kMarkerTimer, kMarkerDelay);
  return true;
}

void AnalysisView::EvTimer(UINT) {
  // Windows timers repeat until killed; this one is meant to fire once per pause of the wheel.
  KillTimer(kMarkerTimer);
  if (Doc* doc = Document()) doc->ShowCurrentCycleMarker();
}

void AnalysisView::OnHostDisplayEvent() { plot_->ApplyHostDisplaySettings(); }

}  // namespace Vasora
