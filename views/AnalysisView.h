#pragma once
// The Analysis View: one cycle group of the analysis at a time. The Analysis Plot fills the
// view; below it a horizontal scroll bar steps through the groups (one span per group), and
// below that a status bar names the group's cycles and how many were used. Page Up, Page
// Down, Home, End and the arrow keys scroll the bar, the wheel moves by notches; when the
// user stops on a group the document shows its cycle marker in the host's trace view, at
// once when a scroll ends and 400 ms after the last wheel notch (timer 101).
#include "platform/owl/Gadget.h"
#include "platform/owl/ScrollBar.h"
#include "views/AnalysisPlot.h"
#include "views/VSViewBase.h"

namespace Vasora {

class AnalysisView;

// The cycle scroll bar (control 100): each action selects a group through the document.
class AnalysisScrollBar : public OWL::TScrollBar {
 public:
  static constexpr int kId = 100;

  explicit AnalysisScrollBar(AnalysisView& view);

  // Set while the user drags the thumb; refreshes then leave the bar alone.
  bool IsTracking() const { return tracking_; }

  void SBLineUp() override;
  void SBLineDown() override;
  void SBPageUp() override;
  void SBPageDown() override;
  void SBThumbPosition(int thumbPos) override;
  void SBThumbTrack(int thumbPos) override;
  void SBTop() override;
  void SBBottom() override;
  void SBEndScroll() override;

 private:
  // Selects a group, clamped to the groups there are; nothing without groups.
  void Select(std::int64_t group) const;
  // The group under a thumb position: selected when it differs from the last one.
  void Follow(int position);

  AnalysisView& view_;
  std::size_t lastGroup_ = 0;
  bool tracking_ = false;
};

class AnalysisView : public VSViewBase {
 public:
  static constexpr UINT kMarkerTimer = 101;
  static constexpr UINT kMarkerDelay = 400;  // ms after the last wheel notch
  static constexpr int kStatusHeight = 20;
  // The status bar's control id; its window text is the status text, for whoever reads the
  // view from outside (a screen reader, the host program's report).
  static constexpr int kStatusBarId = 101;

  AnalysisView(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
               OWL::TModule* module);

  static const MVN::String& GetViewName();

  // What the document calls.
  void Refresh() override;
  void SetStatusText(std::int32_t used, std::int32_t toAverage, const MVN::String& note) override;
  void UpdateScrollBar() override;
  bool IsTracking() const override { return scrollBar_->IsTracking(); }

  void DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) override;
  void GetCopyLabel(MVN::String& label) override;
  void GetPrintLabel(MVN::String& label) override;

  const wchar_t* GetClassName() override { return L"MVN::Vasora Analysis View"; }
  void GetWindowClass(WNDCLASSEXW& windowClass) override;
  void SetupWindow() override;
  void CleanupWindow() override;
  bool PreProcessMsg(MSG& message) override;
  // The children cover the view: nothing to paint.
  void Paint(OWL::TDC&, bool, OWL::TRect&) override {}

  AnalysisPlot& Plot() const { return *plot_; }
  AnalysisScrollBar& ScrollBar() const { return *scrollBar_; }
  OWL::TGadgetWindow& StatusBar() const { return *statusBar_; }
  const std::wstring& StatusText() const { return statusText_->GetText(); }
  // The scroll units per group of the bar as last laid out.
  int ScrollStep() const { return scrollStep_; }

 protected:
  void DocumentFound() override;
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC) { return true; }
  bool EvMouseWheel(UINT modKeys, int delta, const OWL::TPoint& point);
  void EvTimer(UINT timerId);
  // The host's display preferences changed.
  void OnHostDisplayEvent();

 private:
  AnalysisScrollBar* scrollBar_;
  int scrollBarHeight_ = 0;
  OWL::TGadgetWindow* statusBar_;
  OWL::TTextGadget* statusText_;  // owned by the status bar
  AnalysisPlot* plot_;
  int scrollStep_ = 1;

  DECLARE_RESPONSE_TABLE(AnalysisView);
  ZEF_DECLARE_EVENT_MAP(AnalysisView, VSViewBase)
};

}  // namespace Vasora
