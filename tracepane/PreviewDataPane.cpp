/*
 * Switches one data pane between a recording and live data. SetPreviewState picks the branch,
 * which swaps the shown document through SimpleDataPane::SetDocument and starts or stops the
 * sampling source. The live source's data sink is registered with that sampling source, so
 * SetDocument and SetSamplingSource deal with the sink before they replace live_ or sampling_. The
 * layout overrides do nothing until AttachWindow has made the bar. ArrangeTraces stands apart and
 * rescales the first channel pane.
 */
#include "tracepane/PreviewDataPane.h"

#include <cmath>

#include "foundation/ComEntry.h"
#include "resources/StringIds.h"
#include "tracepane/HostMessageBox.h"

// The binary this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace KymoDraw {

namespace {

constexpr ULONG kSetDocumentShow = 0x80000000;  // SetDocument: a new map at the given edge
constexpr ULONG kReadyFlags = 0x80000000;
constexpr ULONG kLeftSide = 1;
constexpr ULONG kRightSide = 2;
// The gap between the strips and the bar.
constexpr LONG kBarGap = 5;

}  // namespace

PreviewDataPane::PreviewDataPane(IUnknown* recordingSource)
    : SimpleDataPane(recordingSource),
      recording_(MVN::COMPtr<ZEF::ITraceRecordSource>::Query(recordingSource)) {}

PreviewDataPane::~PreviewDataPane() {
  traceArrangementHandler = nullptr;
  sampling_.Release();
  live_.Release();
  recording_.Release();
  bar_.reset();
  secondBar_.reset();
}

void PreviewDataPane::DestroyControls() {
  bar_.reset();
  secondBar_.reset();
  SimpleDataPane::DestroyControls();
}

// ---- The data pane's window and layout.

void PreviewDataPane::AttachWindow(HWND parentWindow, HWND ownWindow) {
  // The layout overrides return early while bar_ is null, so the bar is made before the base
  // attaches the window.
  bar_ = CreatePreviewControl(*this, controlStyle);
  if (previewOptions & kSecondBarOption) secondBar_ = CreateSecondPreviewControl(0, 0);
  if (bar_) bar_->EnableWindow(static_cast<bool>(sampling_));
  SimpleDataPane::AttachWindow(parentWindow, ownWindow);
}

void PreviewDataPane::DetachWindow() {
  if (sampling_) sampling_->Stop(0);
}

void PreviewDataPane::SetDisplayRect(const RECT& rect) {
  if (!bar_) return;
  SIZE size = {0, 0};
  bar_->GetDesiredSize(size);
  // Set before the base takes the rectangle, so that its layout can use it: a bar 60 wide asks for
  // 65.
  minimumRightWidth = size.cx + kBarGap;
  SimpleDataPane::SetDisplayRect(rect);
}

void PreviewDataPane::SetClientSize(SIZE size) {
  if (!bar_) return;
  SimpleDataPane::SetClientSize(size);
  SIZE barSize = {0, 0};
  bar_->GetDesiredSize(barSize);
  SIZE zoomSize = {0, 0};
  if (ZoomControlWindow()) ZoomControlWindow()->GetDesiredSize(zoomSize);
  // With a right axis the bar ends flush with the outer edge of the axis margin, else it starts
  // kBarGap after the strips. Position 10, width 400, axis 60 and bar 50 give x = 420 and a right
  // end at 470; without the axis x is 415.
  const LONG x = rightAxisWidth ? windowPosition.x + clientWidth + rightAxisWidth - barSize.cx
                                : windowPosition.x + clientWidth + kBarGap;
  const LONG y = paneRect.bottom - zoomSize.cy + 1;
  bar_->MoveWindow(RECT{x, y, x + barSize.cx, y + barSize.cy});
  if (!secondBar_) return;
  SIZE secondSize = {0, 0};
  secondBar_->GetDesiredSize(secondSize);
  // A bar that does not fit left of the strips stays where it was (the layout is not
  // aborted over it).
  if (leftAxisWidth < secondSize.cx) return;
  const LONG left = windowPosition.x - leftAxisWidth;
  secondBar_->MoveWindow(RECT{left, y, left + secondSize.cx, y + secondSize.cy});
}

void PreviewDataPane::SetDocument(ULONG flags, IUnknown* source, const LONGLONG* rightEdge) {
  recording_ = MVN::COMPtr<ZEF::ITraceRecordSource>::Query(source);
  SimpleDataPane::SetDocument(flags, source, rightEdge);
  if (live_) {
    // The sink is queried from live_, so it must leave the sampling source before live_ is
    // released.
    MoveLiveSink(sampling_.get(), nullptr);
    live_.Release();
  }
}

// ---- The states.

void PreviewDataPane::SetPreviewState(LONG state) {
  if (!sampling_) return;
  // Putting 103 into state_ makes the equality test below fail, so the current branch runs again:
  // in state 101 the request becomes 101, is compared with 103, runs Sample and leaves state_ at
  // 101 again.
  if (state == kApplyAgain) {
    state = state_;
    state_ = kApplyAgain;
  }
  if (state == state_) return;
  switch (state) {
    case kShowRecording: ShowRecording(); break;
    case kSampling: Sample(); break;
    case kPaused: StopSource(); break;
    default: break;
  }
  state_ = state;
}

// Drops live_, so a later Sample makes a fresh live source; a pause keeps live_, and Sample then
// resumes into it.
void PreviewDataPane::ShowRecording() {
  StopSource();
  live_.Release();
  const LONGLONG edge = savedRightEdge_;
  SimpleDataPane::SetDocument(kSetDocumentShow, recording_.get(), &edge);
}

void PreviewDataPane::Sample() {
  if (!live_) {
    auto liveRecord = MVN::COMPtr<ZEF::ITraceLiveRecord>::Query(recording_.get());
    if (liveRecord) liveRecord->CreateLiveSource(0, live_.Out());
    MoveLiveSink(nullptr, sampling_.get());
    savedRightEdge_ = rightEdge;
    // This must be the base version: the override would store the live source as recording_ and
    // then release live_. The right edge is saved above because this call changes the document.
    SimpleDataPane::SetDocument(kSetDocumentShow, live_.get(), nullptr);
  }
  MVN::String text;
  const HRESULT result = StartSequence(text);
  if (result == S_OK || result == kSilentRefusal) return;
  static const MVN::String cannotStart(TextModule(), IDS_CANNOT_START_SAMPLING, true);
  ReportStartFailure(text.IsEmpty() ? cannotStart.c_str() : text.c_str(), result);
}

HRESULT PreviewDataPane::StartSequence(MVN::String& text) {
  sampling_->GetReady(0, kReadyFlags, 1);
  VARIANT_BOOL secondStep = VARIANT_FALSE;
  BSTR given = nullptr;
  HRESULT result = sampling_->Start(0, &secondStep, &given);
  // When the host asks for a second step, its result and text replace those of the first, whose
  // string is freed here so that it does not leak.
  if (secondStep) {
    ::SysFreeString(given);
    given = nullptr;
    result = sampling_->ContinueStart(0, 0.0, &given);
  }
  text = given ? MVN::String(given) : MVN::String();
  ::SysFreeString(given);
  return result;
}

void PreviewDataPane::StopSource() {
  if (sampling_) sampling_->Stop(0);
}

void PreviewDataPane::ReportStartFailure(const wchar_t* text, HRESULT result) {
  static const MVN::String caption(TextModule(), IDS_HOST_TITLE, true);
  ShowHostMessageBox(text, caption.c_str(), static_cast<ULONG>(kSilentRefusal), result);
}

HINSTANCE PreviewDataPane::TextModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// ---- Sampling.

HRESULT PreviewDataPane::SetSamplingSource(IUnknown* source) {
  auto next = MVN::COMPtr<ZEF::ISamplingSource>::Query(source);
  // The old source must still be in sampling_ here: SetPreviewState returns at once without one,
  // and StopSource could no longer reach it. Once ShowRecording has run, live_ is empty and the
  // sink move below is skipped.
  if (!next && state_ != kShowRecording && bar_) bar_->SelectKymoView();
  if (live_ && sampling_) MoveLiveSink(sampling_.get(), next.get());
  sampling_ = next;
  if (bar_) bar_->EnableWindow(static_cast<bool>(sampling_));
  return S_OK;
}

void PreviewDataPane::MoveLiveSink(ZEF::ISamplingSource* from, ZEF::ISamplingSource* to) {
  auto sink = MVN::COMPtr<ZEF::ITraceDataSink>::Query(live_.get());
  if (!sink) return;
  if (from) from->RemoveDataSink(0, sink.get());
  if (to) to->AddDataSink(0, sink.get());
}

// Leaves state_ and the shown document as they are; the text of a refusal is dropped, so the
// caller gets just the result.
HRESULT PreviewDataPane::StartSampling() {
  if (!live_ || !sampling_) return E_FAIL;
  VARIANT_BOOL sampling = VARIANT_FALSE;
  sampling_->IsSampling(0, &sampling);
  if (sampling) return S_FALSE;
  MVN::String text;
  return StartSequence(text);
}

HRESULT PreviewDataPane::StopSampling() {
  VARIANT_BOOL sampling = VARIANT_FALSE;
  if (live_ && sampling_) sampling_->IsSampling(0, &sampling);
  if (!sampling) return S_FALSE;
  const HRESULT result = sampling_->Stop(0);
  UpdateScrollBar();
  return result;
}

// ---- The traces' arrangement (offered by no menu of this system).

void PreviewDataPane::ArrangeTraces(int kind, ULONG flags) {
  // SideRange and SetSideRange use Pane(0) unchecked and rely on this test.
  ChannelPane* first = PaneCount() ? Pane(0) : nullptr;
  if (!first) return;
  auto autoScale = [&](ULONG side) {
    if (ZEF::IDragScaleWindow* window = first->Window(side)) window->AutoScale();
  };
  switch (kind) {
    case 4:
      autoScale(kLeftSide);
      autoScale(kRightSide);
      break;
    case 2: {
      // Scaling comes first because the ranges read below build on its limits. Each range is then
      // doubled away from its trace: a left range of 0..10 becomes -10..10, a right range of 0..10
      // becomes 0..20.
      autoScale(kLeftSide);
      autoScale(kRightSide);
      // The left trace fills the upper half of the strip, the right one the lower half.
      const auto [leftLow, leftHigh] = SideRange(kLeftSide);
      SetSideRange(kLeftSide, leftLow - std::fabs(leftHigh - leftLow), leftHigh);
      const auto [rightLow, rightHigh] = SideRange(kRightSide);
      SetSideRange(kRightSide, rightLow, rightHigh + std::fabs(rightHigh - rightLow));
      break;
    }
    case 8:
      if (flags & 1) {
        autoScale(kLeftSide);
        NotifyTraceArrangement(false);
        InvalidatePanes();
      } else if (flags & 2) {
        NotifyTraceArrangement(true);
        InvalidatePanes();
      }
      break;
    default: break;
  }
}

std::pair<double, double> PreviewDataPane::SideRange(ULONG side) {
  ChannelPane* first = Pane(0);
  auto drawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(first->Control(side));
  double high = 0, low = 0;
  if (!drawing || FAILED(drawing->GetLimits(&high, &low))) return {0.0, 0.0};
  const UnitPrefix& prefix = side == kLeftSide ? first->LeftPrefix() : first->RightPrefix();
  // Dividing takes the limits back to base units: a limit of 5000 with factor 1000 gives 5. A
  // prefix index outside 1..14 counts as factor 1.
  const double factor = prefix.index >= 1 && prefix.index <= 14 ? prefix.factor : 1.0;
  return {low / factor, high / factor};
}

void PreviewDataPane::SetSideRange(ULONG side, double low, double high) {
  // The (0, 0) that SideRange answers on failure stays (0, 0) through the stacking sums and ends
  // here, so the axis keeps its limits.
  if (low == high) return;
  ChannelPane* first = Pane(0);
  const UnitPrefix& prefix = side == kLeftSide ? first->LeftPrefix() : first->RightPrefix();
  if (prefix.index != 0 && prefix.index != 1 && prefix.index != 8) {
    low *= prefix.factor;
    high *= prefix.factor;
  }
  if (auto axis = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(first->Control(side))) axis->SetLimits(high, low);
  (side == kLeftSide ? first->leftRangePending : first->rightRangePending) = false;
}

void PreviewDataPane::NotifyTraceArrangement(bool value) {
  if (traceArrangementHandler) traceArrangementHandler(value);
}

}  // namespace KymoDraw
