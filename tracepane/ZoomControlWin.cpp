/*
 * Puts a row of gadget buttons in front of the pane's horizontal zoom and turns clicks and menu
 * choices into calls on the owning pane. The constructor creates and inserts the gadgets;
 * SetupWindow then measures the ratio button, whose height GetDesiredSize reports. Ratio ids are
 * taken out in EvCommand and EvCommandEnable, while the buttons' own ids run through the response
 * table to the Cm and Ce handlers. The ratio shown travels the other way, from the caller through
 * SetRatio to the button's caption.
 */
#include "tracepane/ZoomControlWin.h"

#include <map>

#include "platform/owl/Application.h"
#include "resources/ImageIds.h"
#include "resources/StringIds.h"
#include "tracepane/DataPane.h"
#include "tracepane/MenuBase.h"
#include "tracepane/ZoomRatios.h"

namespace KymoDraw {

namespace {

// The zoom kinds the pane's CanZoom answers.
constexpr int kExpandKind = 1;
constexpr int kCompressKind = 2;
constexpr int kRatioKind = 3;
constexpr int kAutoScaleKind = 4;
constexpr int kHorizontal = 1;  // the axis named to the pane's menu operations
// The widest ratio text: the ratio button keeps room for it.
constexpr const wchar_t* kWidestRatio = L" 5000:1 ";

LANGID ApplicationLanguage() {
  OWL::TApplication* application = OWL::GetApplicationObject();
  return application ? application->GetLangId() : LANG_NEUTRAL;
}

// The one id serves both for the button's image and for the command it sends, so a new button
// needs an image of the same number.
UxSizableButtonGadget* PlainButton(int id, OWL::TButtonGadget::TType type, OWL::TButtonGadget::TState state) {
  auto* button = new UxSizableButtonGadget(id, id, type, state);
  button->KeepSize = true;
  return button;
}

}  // namespace

ZoomControlWin::ZoomControlWin(OWL::TWindow* parent, DataPane& owner, ULONG style)
    : PaneControlWindow(parent), owner_(owner) {
  if (style & kClipSiblings) Attr.Style |= WS_CLIPSIBLINGS;
  Attr.Style &= ~WS_BORDER;
  ShrinkWrapWidth = ShrinkWrapHeight = true;
  EnableTooltip(true);
  Margins = OWL::TEdges{};
  if (style & kScrollToggle)
    toggle_ = PlainButton(kToggleId, OWL::TButtonGadget::NonExclusive, OWL::TButtonGadget::Down);
  {
    MVN::MenuBase menu(L"XCOMPRESSEXPAND", *GetModule(), ApplicationLanguage());
    ratio_ = new MVN::UxButtonMenuGadget(menu.GetHandle(), this, MVN::String(), nullptr, 1,
                                         OWL::TButtonTextGadget::sText, OWL::TButtonGadget::Up, false, 0, true,
                                         OWL::TButtonGadget::Command);
  }
  ratio_->TipNotCaption = true;
  expand_ = PlainButton(kExpandId, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  compress_ = PlainButton(kCompressId, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  if (style & kAutoScaleButton)
    autoScale_ = PlainButton(kAutoScaleId, OWL::TButtonGadget::Command, OWL::TButtonGadget::Up);
  // The gadgets stand in the row in this order. Those the style bits leave out are still null and
  // are skipped, so other uses of toggle_ and autoScale_ must test for null.
  for (OWL::TGadget* gadget : {static_cast<OWL::TGadget*>(toggle_), static_cast<OWL::TGadget*>(autoScale_),
                               static_cast<OWL::TGadget*>(compress_), static_cast<OWL::TGadget*>(ratio_),
                               static_cast<OWL::TGadget*>(expand_)})
    if (gadget) Insert(*gadget);
}

// kRatioId has an enabler but no EV_COMMAND entry: the button drops its menu, and the chosen item
// arrives in EvCommand under its own id, 1130 to 1146.
DEFINE_RESPONSE_TABLE1(ZoomControlWin, MVNControls::UxBorderlessGadgetWindow)
  EV_WM_SIZE,
  EV_COMMAND_ENABLE(kCompressId, CeCompress),
  EV_COMMAND_ENABLE(kExpandId, CeExpand),
  EV_COMMAND_ENABLE(kRatioId, CeRatio),
  EV_COMMAND_ENABLE(kToggleId, CeToggle),
  EV_COMMAND_ENABLE(kAutoScaleId, CeAutoScale),
  EV_COMMAND(kCompressId, CmCompress),
  EV_COMMAND(kExpandId, CmExpand),
  EV_COMMAND(kToggleId, CmToggle),
  EV_COMMAND(kAutoScaleId, CmAutoScale),
  EV_WM_INITMENUPOPUP,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

void ZoomControlWin::SetupWindow() {
  UxBorderlessGadgetWindow::SetupWindow();
  ParentBackground = true;
  // The ratio button keeps the room of the widest ratio; every button takes its height.
  const std::wstring caption = ratio_->GetText();
  // With shrink-wrapping on, LayoutSession fits the button to the widest text and GetBounds gives
  // the result. Shrink-wrapping goes off before the caption returns; otherwise the button would
  // shrink to the current ratio.
  ratio_->SetText(kWidestRatio, true);
  ratio_->SetShrinkWrap(true, true);
  LayoutSession();
  const OWL::TSize size(ratio_->GetBounds().Width(), ratio_->GetBounds().Height());
  ratio_->SetShrinkWrap(false, false);
  ratio_->SetText(caption.c_str(), true);
  for (UxSizableButtonGadget* button : {toggle_, expand_, compress_, autoScale_})
    if (button) button->SetShrinkWrap(true, false);
  for (OWL::TGadget* gadget : Gadgets()) gadget->SetSize(size);
  ParentBackground = true;
}

void ZoomControlWin::MoveWindow(const RECT& rect) {
  // IsRectEmpty counts a zero or negative width or height as empty, so a rectangle 0 wide and 20
  // high hides the control too.
  ShowWindow(::IsRectEmpty(&rect) ? SW_HIDE : SW_SHOW);
  PaneControlWindow::MoveWindow(rect);
}

void ZoomControlWin::FormatRatio(MVN::String& text, LONGLONG numerator, LONGLONG denominator) {
  text = MVN::String(RatioText(numerator, denominator).c_str());
}

void ZoomControlWin::SetRatio(LONGLONG numerator, LONGLONG denominator) {
  MVN::String text;
  FormatRatio(text, numerator, denominator);
  SetRatioText(text);
}

void ZoomControlWin::GetDesiredSize(SIZE& size) {
  OWL::TSize desired;
  UxBorderlessGadgetWindow::GetDesiredSize(desired);
  size.cx = desired.cx;
  size.cy = ratio_ ? ratio_->GetBounds().Height() : 0;
}

void ZoomControlWin::SetRatioText(const MVN::String& text) {
  ratio_->SetText(text.c_str(), true);
  ratio_->Invalidate(true);
}

void ZoomControlWin::SetAutoScaleTip(const MVN::String& text) { autoScaleTip_ = text; }

void ZoomControlWin::SetScrollButtonState(bool on) {
  // The button is up while scrolling is on and down while it is off. CmToggle reads it the same
  // way, so the two must change together; the constructor starts it down.
  if (toggle_) toggle_->SetButtonState(on ? OWL::TButtonGadget::Up : OWL::TButtonGadget::Down);
}

void ZoomControlWin::GetMenuRatio(Rational& ratio, int id) { ratio = MenuRatio(id); }

void ZoomControlWin::Invalidate() { UxBorderlessGadgetWindow::Invalidate(true); }

LRESULT ZoomControlWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // Ratio ids have no table entry, so they must be taken out here; 1147 already goes to the base.
  if (!IsRatioCommand(static_cast<int>(id))) return UxBorderlessGadgetWindow::EvCommand(id, control, notifyCode);
  owner_.ExecuteZoomCommand(kHorizontal, id);
  return 0;
}

void ZoomControlWin::EvCommandEnable(OWL::TCommandEnabler& enabler) {
  if (IsRatioCommand(static_cast<int>(enabler.GetId())))
    owner_.EnableZoomCommand(kHorizontal, enabler);
  else
    UxBorderlessGadgetWindow::EvCommandEnable(enabler);
}

// The qualified call goes straight to TWindow and passes over any size handling in the gadget
// window classes between.
void ZoomControlWin::EvSize(UINT sizeType, const OWL::TSize& size) { OWL::TWindow::EvSize(sizeType, size); }

void ZoomControlWin::EvInitMenuPopup(HMENU, UINT, bool) {
  owner_.BuildZoomMenu(ratio_->Popup().GetHandle(), kFirstRatioCommand, kEndRatioCommand);
}

void ZoomControlWin::ShowTips(bool show) {
  if (GetTooltip()) ::SendMessageW(GetTooltip(), TTM_ACTIVATE, show, 0);
}

// A press takes down the tip showing (the ratio button's menu opens over it).
void ZoomControlWin::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
  if (GetTooltip()) {
    // Deactivating the tooltip hides the tip on show; activating it again at once lets later tips
    // appear.
    ShowTips(false);
    ShowTips(true);
  }
  UxBorderlessGadgetWindow::EvLButtonDown(modKeys, point);
}

void ZoomControlWin::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
  ShowTips(true);
  UxBorderlessGadgetWindow::EvLButtonUp(modKeys, point);
}

void ZoomControlWin::CmCompress() { owner_.ZoomStep(false); }
void ZoomControlWin::CmExpand() { owner_.ZoomStep(true); }
void ZoomControlWin::CmToggle() {
  owner_.SetScrollWhileSampling(toggle_ && toggle_->GetButtonState() == OWL::TButtonGadget::Up, true);
}
void ZoomControlWin::CmAutoScale() { owner_.AutoScaleHorizontally(0); }

// One map serves every instance. std::map does not move its elements when others are added, so the
// references handed out, and the c_str() pointers taken from them, stay valid. There is no lock:
// calls must come from one thread.
const MVN::String& ZoomControlWin::Text(UINT id) {
  static std::map<UINT, MVN::String> texts;
  auto found = texts.find(id);
  if (found == texts.end()) found = texts.emplace(id, MVN::String(GetModule()->GetHandle(), id, true)).first;
  return found->second;
}

void ZoomControlWin::EnableZoomKind(OWL::TCommandEnabler& enabler, int kind, UINT tip) {
  enabler.SetText(Text(tip).c_str());
  enabler.Enable(owner_.CanZoom(kind));
}

void ZoomControlWin::CeCompress(OWL::TCommandEnabler& enabler) {
  EnableZoomKind(enabler, kCompressKind, IDS_COMPRESS_HORIZONTAL);
}
void ZoomControlWin::CeExpand(OWL::TCommandEnabler& enabler) {
  EnableZoomKind(enabler, kExpandKind, IDS_EXPAND_HORIZONTAL);
}
void ZoomControlWin::CeRatio(OWL::TCommandEnabler& enabler) { EnableZoomKind(enabler, kRatioKind, IDS_SET_HORIZONTAL); }
void ZoomControlWin::CeToggle(OWL::TCommandEnabler& enabler) {
  enabler.SetText(Text(IDS_TOGGLE_LIVE_SCROLL).c_str());
  enabler.Enable(true);
}
void ZoomControlWin::CeAutoScale(OWL::TCommandEnabler& enabler) {
  // A tip set through SetAutoScaleTip wins over the standard one. EnableZoomKind takes a string id
  // and could not carry it, so this handler does the work itself.
  enabler.SetText(autoScaleTip_.IsEmpty() ? Text(IDS_AUTO_SCALE_HORIZONTAL).c_str() : autoScaleTip_.c_str());
  enabler.Enable(owner_.CanZoom(kAutoScaleKind));
}

}  // namespace KymoDraw
