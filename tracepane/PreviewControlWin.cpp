/*
 * Runs the preview pane's bar of two or three buttons and turns a press into a mode change of the
 * owning pane. The mode buttons and SelectKymoView meet in ModeCommand, which sets the owner's
 * state and then notifies the owner's observers with the matching record source. The enabler
 * handlers decide from the owner's sampling source which buttons can be used and supply their
 * texts.
 */
#include "tracepane/PreviewControlWin.h"

#include "foundation/ComEntry.h"
#include "foundation/ComPtr.h"
#include "foundation/FormatStream.h"
#include "resources/ImageIds.h"
#include "resources/StringIds.h"
#include "tracepane/MessageCodes.h"
#include "tracepane/PreviewDataPane.h"

namespace KymoDraw {

namespace {

// The sampling hardware's name in the tip of a disabled Start.
constexpr const wchar_t* kHardwareName = L"Acquion";

}  // namespace

FixedGadgetWindow::FixedGadgetWindow(OWL::TWindow* parent, OWL::TFont* font)
    : TGadgetWindow(parent, Horizontal, font, nullptr) {
  EnableTooltip(false);
}

// Goes past TGadgetWindow's own command handling, straight to TWindow's.
LRESULT FixedGadgetWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  return TWindow::EvCommand(id, control, notifyCode);
}

PreviewControlWin::PreviewControlWin(OWL::TWindow* parent, PreviewDataPane* owner, ULONG style)
    : PaneControlWindow(parent, nullptr), owner_(owner) {
  // Without this button kymoView_ stays null, Start begins pressed, and later uses of the pointer
  // have to test it.
  if (!(style & kWithoutKymoView)) kymoView_ = new UxSizableButtonGadget(kKymoViewId, IDP_KYMO_VIEW);
  start_ = new UxSizableButtonGadget(kStartId, IDP_START_SAMPLING);
  pause_ = new UxSizableButtonGadget(kPauseId, IDP_PAUSE_SAMPLING);
  // The style has to change before the window is created.
  Attr.Style &= ~WS_BORDER;
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  EnableTooltip(true);
  Margins = OWL::TEdges{};
  if (kymoView_) Insert(*kymoView_);
  Insert(*start_);
  Insert(*pause_);
  if (kymoView_) kymoView_->SetButtonState(OWL::TButtonGadget::Down);
  else start_->SetButtonState(OWL::TButtonGadget::Down);
  ParentBackground = true;
}

DEFINE_RESPONSE_TABLE1(PreviewControlWin, FixedGadgetWindow)
  EV_COMMAND(kKymoViewId, CmKymoView),
  EV_COMMAND(kStartId, CmStart),
  EV_COMMAND(kPauseId, CmPause),
  EV_COMMAND_ENABLE(kStartId, CeStart),
  EV_COMMAND_ENABLE(kPauseId, CePause),
  EV_COMMAND_ENABLE(kKymoViewId, CeKymoView),
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

void PreviewControlWin::SetupWindow() {
  FixedGadgetWindow::SetupWindow();
  ParentBackground = true;
}

void PreviewControlWin::GetDesiredSize(SIZE& size) {
  OWL::TSize desired;
  FixedGadgetWindow::GetDesiredSize(desired);
  size = desired;
}

void PreviewControlWin::SelectKymoView() {
  if (kymoView_) {
    // No click has happened on this path, so the buttons are set by hand before the command runs.
    for (UxSizableButtonGadget* button : {start_, pause_}) button->SetButtonState(OWL::TButtonGadget::Up);
    kymoView_->SetButtonState(OWL::TButtonGadget::Down);
  }
  ModeCommand(kKymoViewId);
}

void PreviewControlWin::ModeCommand(int id) {
  if (!owner_) return;
  // The state changes first, so observers called by Notify already find the owner in the new mode.
  owner_->SetPreviewState(id);
  MVN::COMPtr<ZEF::ITraceRecordSource> source(id == kKymoViewId ? owner_->RecordingSource() : owner_->LiveSource());
  // Start and Pause both send 1 with the live source; only the state set above tells them apart.
  // The notice lives on the stack, so an observer must copy what it wants to keep.
  const PreviewBarNotice notice = {PreviewBarNoticeId::Id(), id == kKymoViewId ? 0u : 1u, source.get()};
  static_cast<ZEFSubject&>(*owner_).Notify(notice.code, &notice);
}

bool PreviewControlWin::HasSamplingSource() const { return owner_ && owner_->SamplingSource(); }

// The texts of the bar, loaded from the window's module once.
namespace {

const MVN::String& BarText(OWL::TWindow& window, UINT id) {
  static const MVN::String kymoView(window.GetModule()->GetHandle(), IDS_KYMO_VIEW, true);
  static const MVN::String start(window.GetModule()->GetHandle(), IDS_START_SAMPLING, true);
  static const MVN::String pause(window.GetModule()->GetHandle(), IDS_PAUSE_SAMPLING, true);
  // Built once by putting the hardware name into the loaded message's placeholder.
  static const MVN::String noHardware = [&] {
    MVN::OFormatStringStream message(MVN::String(window.GetModule()->GetHandle(), IDS_NO_SAMPLING_HARDWARE, true));
    message.Arg() << kHardwareName;
    message.EndArgument();
    return message.Str();
  }();
  switch (id) {
    case IDS_KYMO_VIEW: return kymoView;
    case IDS_START_SAMPLING: return start;
    case IDS_PAUSE_SAMPLING: return pause;
    // Ids other than the three above also end here.
    default: return noHardware;
  }
}

}  // namespace

void PreviewControlWin::CeKymoView(OWL::TCommandEnabler& enabler) {
  enabler.SetText(BarText(*this, IDS_KYMO_VIEW).c_str());
  enabler.Enable(true);
}

void PreviewControlWin::CeStart(OWL::TCommandEnabler& enabler) {
  const bool enabled = HasSamplingSource();
  // A disabled Start explains itself: its text becomes the missing-hardware message.
  enabler.SetText(BarText(*this, enabled ? IDS_START_SAMPLING : IDS_NO_SAMPLING_HARDWARE).c_str());
  enabler.Enable(enabled);
}

void PreviewControlWin::CePause(OWL::TCommandEnabler& enabler) {
  if (!owner_) return;
  enabler.SetText(BarText(*this, IDS_PAUSE_SAMPLING).c_str());
  // Pause needs a sampling source and a bar that is not on the recording. In a bar without the
  // Kymo View button the source alone decides.
  enabler.Enable(HasSamplingSource() && !(kymoView_ && kymoView_->GetButtonState() == OWL::TButtonGadget::Down));
}

void PreviewControlWin::ShowTips(bool show) {
  // Switches the tip window off and on without destroying it; before it exists there is nothing to
  // do.
  if (GetTooltip()) ::SendMessageW(GetTooltip(), TTM_ACTIVATE, show, 0);
}

// No tip covers a button while it is held.
void PreviewControlWin::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
  ShowTips(false);
  FixedGadgetWindow::EvLButtonDown(modKeys, point);
}

void PreviewControlWin::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
  // Undoes the switch-off made when the button went down, so the two handlers must stay paired.
  ShowTips(true);
  FixedGadgetWindow::EvLButtonUp(modKeys, point);
}

}  // namespace KymoDraw
