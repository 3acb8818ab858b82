/*
 * Edits a private copy of the analysis settings and redraws a preview of the detected cycles as
 * they change. SetupWindow fills the controls from settings_ and then runs the stored channel
 * through ChannelSelChange. Typing in the height, period or notch field updates settings_ and
 * starts a delay that ends in a new preview; leaving the field refreshes it without the delay.
 * TransferFromControls reads all the controls on OK, and CanClose decides whether the dialog may
 * go. While updating_ is set the height, period and notch handlers ignore changes, and accepted_
 * silences them for good.
 */
#include "views/SettingsDialog.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "analysis/chancalc/ChanCalc.h"
#include "analysis/document/Doc.h"
#include "analysis/module/ModuleStrings.h"
#include "controls/ChannelTitleMap.h"
#include "foundation/FormatStream.h"
#include "foundation/LocaleInfo.h"
#include "foundation/MessageBox.h"
#include "foundation/NumericText.h"
#include "foundation/ReentryGuard.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "resources/DialogIds.h"
#include "resources/ImageIds.h"
#include "resources/StringIds.h"
#include "views/CyclePreview.h"
#include "views/PeriodText.h"
#include "views/SettingsWarningDlg.h"

namespace Vasora {
namespace {

constexpr wchar_t kHelpTopic[] = L"vs_analysissetup";
constexpr wchar_t kHelpFile[] = L"VasoraHelp";
// The numbers the dialog writes: general format with this many significant digits.
constexpr int kShownDigits = 6;
// A height must lie above this, in display and in stored units alike.
constexpr double kLowestHeight = 1e-9;
// The period, percent and fit limits appear again as whole numbers in the messages of
// MinPeriodChange, NotchHeightChange and FitRangeChange, so a new limit has to be entered there
// too.
constexpr double kLongestPeriod = 10000.0;  // seconds
constexpr double kMostPercent = 100.0;
constexpr long kMostCyclesToAverage = 1000;
constexpr double kFitEndLimit = 10000.0;  // either way, channel units
// The channel count as the title map asks it, and as the channel calculation asks it.
constexpr ULONG kChannelCountCode = 0;
constexpr ULONG kAnyChannelCode = 0xC0000000;

bool IsChecked(const OWL::TCheckBox& button) { return button.GetCheck() == BST_CHECKED; }

// Sets both buttons of a pair, because checking a radio button from code does not clear its
// neighbour.
void Select(OWL::TRadioButton& chosen, OWL::TRadioButton& other, bool first) {
  chosen.SetCheck(first ? BST_CHECKED : BST_UNCHECKED);
  other.SetCheck(first ? BST_UNCHECKED : BST_CHECKED);
}

// A text shorter than the limit comes back whole and an empty one stays empty. What lies past the
// limit is not seen by the parsers.
std::wstring FieldText(const OWL::TWindow& field, int characters) {
  return field.GetWindowText().substr(0, static_cast<size_t>(characters));
}

// A field's number, read with the user's decimal separator as the dialog wrote it.
double FieldNumber(const OWL::TWindow& field) {
  return ParseUserNumber(FieldText(field, SettingsDialog::kNumberCharacters).c_str());
}

// One of the range messages, its values in the user's notation.
template <class Low, class High>
MVN::String RangeMessage(Low low, High high, const MVN::String* unit = nullptr) {
  // The text with a unit takes a third argument, so the choice of text here and the test further
  // down must agree. RangeMessage(0L, 100L, &unit) with "%" as the unit supplies 0, 100 and %.
  MVN::OFormatStringStream message(unit ? CachedModuleString<IDS_RANGE_MESSAGE_WITH_UNIT>()
                                        : CachedModuleString<IDS_RANGE_MESSAGE>());
  message.imbue(MVN::LocaleInfo::Instance().UserLocale());
  message.Arg() << low;
  message.EndArgument();
  message.Arg() << high;
  message.EndArgument();
  if (unit) {
    message.Arg() << unit->c_str();
    message.EndArgument();
  }
  return message.Str();
}

std::unique_ptr<SettingsEditor> MakeSettingsDialog(OWL::TWindow* parent, Doc& doc, const AnalysisSettings& settings) {
  return std::make_unique<SettingsDialog>(parent, doc, settings);
}

}  // namespace

// The radio pairs for the range, the trigger and the asymptote have no entry: no other control
// depends on them, and they are read on OK.
DEFINE_RESPONSE_TABLE1(SettingsDialog, MVN::DialogBase)
  EV_COMMAND(IDOK, CmOk),
  EV_BN_CLICKED(IDC_SETTINGS_HELP, CmHelp),
  EV_CBN_SELCHANGE(IDC_SETTINGS_CHANNEL, ChannelSelChange),
  EV_CBN_SELCHANGE(IDC_SETTINGS_ECG_CHANNEL, EcgChannelSelChange),
  EV_EN_CHANGE(IDC_SETTINGS_MIN_HEIGHT, MinHeightChange),
  EV_EN_KILLFOCUS(IDC_SETTINGS_MIN_HEIGHT, MinHeightKillFocus),
  EV_EN_CHANGE(IDC_SETTINGS_MIN_PERIOD, MinPeriodChange),
  EV_EN_KILLFOCUS(IDC_SETTINGS_MIN_PERIOD, MinPeriodKillFocus),
  EV_EN_CHANGE(IDC_SETTINGS_NOTCH_HEIGHT, NotchHeightChange),
  EV_EN_KILLFOCUS(IDC_SETTINGS_NOTCH_HEIGHT, NotchHeightKillFocus),
  EV_BN_CLICKED(IDC_SETTINGS_EDP_FROM_PRESSURE, UpdateControlStates),
  EV_BN_CLICKED(IDC_SETTINGS_EDP_FROM_ECG, UpdateControlStates),
  EV_BN_CLICKED(IDC_SETTINGS_VENTRICULAR, UpdateControlStates),
  EV_BN_CLICKED(IDC_SETTINGS_ARTERIAL, UpdateControlStates),
  EV_WM_TIMER,
  EV_EN_CHANGE(IDC_SETTINGS_CYCLES_TO_AVERAGE, CyclesToAverageChange),
  EV_EN_CHANGE(IDC_SETTINGS_FIT_END, FitRangeChange),
END_RESPONSE_TABLE;

// settings is copied, but doc is kept by reference and must outlive the dialog. The limits given
// to the three numeric edits are the ones their IsValid is asked about later.
SettingsDialog::SettingsDialog(OWL::TWindow* parent, Doc& doc, const AnalysisSettings& settings)
    : DialogBase(parent, IDD_SETTINGS),
      channelList(new OWL::TComboBox(this, IDC_SETTINGS_CHANNEL)),
      wholeChannel(new OWL::TRadioButton(this, IDC_SETTINGS_WHOLE_CHANNEL)),
      selectionOnly(new OWL::TRadioButton(this, IDC_SETTINGS_SELECTION)),
      ventricular(new OWL::TRadioButton(this, IDC_SETTINGS_VENTRICULAR)),
      arterial(new OWL::TRadioButton(this, IDC_SETTINGS_ARTERIAL)),
      minHeight(new OWL::TEdit(this, IDC_SETTINGS_MIN_HEIGHT)),
      minPeriod(new OWL::TEdit(this, IDC_SETTINGS_MIN_PERIOD)),
      heightUnit(new OWL::TStatic(this, IDC_SETTINGS_HEIGHT_UNIT)),
      fitEndUnit(new OWL::TStatic(this, IDC_SETTINGS_FIT_END_UNIT)),
      fitEndLabel(new OWL::TStatic(this, IDC_SETTINGS_FIT_END_LABEL)),
      notchLabel(new OWL::TStatic(this, IDC_SETTINGS_NOTCH_LABEL)),
      percentLabel(new OWL::TStatic(this, IDC_SETTINGS_PERCENT_LABEL)),
      fitGroup(new OWL::TGroupBox(this, IDC_SETTINGS_FIT_GROUP)),
      edpGroup(new OWL::TGroupBox(this, IDC_SETTINGS_EDP_GROUP)),
      notchGroup(new OWL::TGroupBox(this, IDC_SETTINGS_NOTCH_GROUP)),
      help(new MVNControls::TBmpTxtButton(this, MVN::String())),
      cyclesToAverage(new IntEdit(this, IDC_SETTINGS_CYCLES_TO_AVERAGE, kMostCyclesToAverage)),
      fitEnd(new DoubleEdit(this, IDC_SETTINGS_FIT_END, -kFitEndLimit, kFitEndLimit)),
      notchHeight(new DoubleEdit(this, IDC_SETTINGS_NOTCH_HEIGHT, 0.0, kMostPercent)),
      fitWithAsymptote(new OWL::TRadioButton(this, IDC_SETTINGS_FIT_WITH_ASYMPTOTE)),
      fitWithoutAsymptote(new OWL::TRadioButton(this, IDC_SETTINGS_FIT_WITHOUT_ASYMPTOTE)),
      edpFromPressure(new OWL::TRadioButton(this, IDC_SETTINGS_EDP_FROM_PRESSURE)),
      edpFromEcg(new OWL::TRadioButton(this, IDC_SETTINGS_EDP_FROM_ECG)),
      triggerOnMaximum(new OWL::TRadioButton(this, IDC_SETTINGS_TRIGGER_ON_MAXIMUM)),
      triggerOnMinimum(new OWL::TRadioButton(this, IDC_SETTINGS_TRIGGER_ON_MINIMUM)),
      ecgChannelList(new OWL::TComboBox(this, IDC_SETTINGS_ECG_CHANNEL)),
      notchMarker(new MVNControls::ErrorProvider(this, IDC_SETTINGS_NOTCH_MARKER)),
      cyclesMarker(new MVNControls::ErrorProvider(this, IDC_SETTINGS_CYCLES_MARKER)),
      heightMarker(new MVNControls::ErrorProvider(this, IDC_SETTINGS_HEIGHT_MARKER)),
      periodMarker(new MVNControls::ErrorProvider(this, IDC_SETTINGS_PERIOD_MARKER)),
      fitEndMarker(new MVNControls::ErrorProvider(this, IDC_SETTINGS_FIT_END_MARKER)),
      settings_(settings),
      doc_(doc) {
  // The fields are written and read in the user's notation: the snapshot exists first.
  MVN::LocaleInfo::Instance();
}

// The controls are the dialog's children: the window layer deletes them with it. The preview
// goes first, while the dialog's window it lives in still exists.
SettingsDialog::~SettingsDialog() { preview_.reset(); }

// Called from SetupWindow and not from the constructor, so that an override in a derived class
// takes effect.
std::unique_ptr<DetectionPreview> SettingsDialog::MakePreview() {
  return std::make_unique<CyclePreview>(settings_, doc_.HostDocument(), this);
}

void SettingsDialog::SetupWindow() {
  preview_ = MakePreview();
  // The child controls get their windows here, so the code that fills lists and fields has to
  // follow this call.
  DialogBase::SetupWindow();

  for (MVNControls::ErrorProvider* marker : {notchMarker, cyclesMarker, heightMarker, periodMarker, fitEndMarker})
    marker->SetError(MVN::String(), false, MVN::String());

  // Both lists list every channel: an index in a list is a channel index. A channel of -1
  // (none) asks for no more than the recording has.
  const std::int32_t highest = std::max({settings_.channel, settings_.ecgChannel, 0});
  std::unique_ptr<ChannelTitleMap> titles = BuildChannelTitleMap(doc_.HostDocument(), static_cast<uint32_t>(highest));
  for (OWL::TComboBox* list : {channelList, ecgChannelList}) {
    list->ClearList();
    for (const auto& [index, title] : *titles) list->AddString(title.c_str());
  }

  TransferToControls();

  if (HWND place = GetDlgItem(IDC_SETTINGS_PREVIEW_PLACE)) {
    // The placeholder's rectangle comes in screen coordinates. A RECT is two points, and mapping
    // both from the screen to the dialog gives the client coordinates a child window is placed by.
    // If the template has no placeholder, the preview is not moved.
    RECT rect{};
    ::GetWindowRect(place, &rect);
    ::MapWindowPoints(nullptr, GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
    if (preview_) preview_->Place(rect);
  }
  if (preview_) preview_->ApplyScaling(true, true);

  updating_ = false;
  // Checks the stored height as if it had been typed, so one out of range is marked as soon as the
  // dialog opens. It also reads the field back into settings_: a shown value of 12.3456789 was
  // written as 12.3457 and is kept as that.
  MinHeightChange();

  help->SetGlyph(IDB_HELP_GLYPH);
  help->SetTipText(ModuleString(IDS_HELP_BUTTON_TIP));

  // The stored channel goes through the same checks as one the user picks: the first pass
  // (no channel) makes the second differ from the record.
  const std::int32_t stored = settings_.channel;
  // The first pass sets settings_.channel to -1, which is why the stored channel was saved before
  // it. If the second pass then refuses that channel, both the list and the record stay at -1 and
  // the dialog opens with no pressure channel chosen.
  channelList->SetSelIndex(-1);
  ChannelSelChange();
  channelList->SetSelIndex(stored);
  ChannelSelChange();
}

void SettingsDialog::TransferToControls() {
  channelList->SetSelIndex(settings_.channel);
  Select(*wholeChannel, *selectionOnly, settings_.wholeChannel);
  Select(*ventricular, *arterial, settings_.pressureType == kVentricularPressure);
  cyclesToAverage->SetWindowText(MVN::IntToWString(settings_.cyclesToAverage).c_str());
  fitEnd->SetWindowText(MVN::DoubleToWString(kShownDigits, settings_.tauFitEnd).c_str());
  // The record holds a fraction and the field a percentage: 0.05 is shown as 5, and reading it
  // divides by 100 again.
  notchHeight->SetWindowText(MVN::DoubleToWString(kShownDigits, settings_.notchMinHeight * 100.0).c_str());
  Select(*fitWithAsymptote, *fitWithoutAsymptote, !settings_.tauFitWithoutAsymptote);
  Select(*edpFromPressure, *edpFromEcg, !settings_.edpFromEcg);
  Select(*triggerOnMaximum, *triggerOnMinimum, settings_.ecgTriggerOnMaximum);
  ecgChannelList->SetSelIndex(settings_.ecgChannel);
  ShowMinHeight();
  ShowMinPeriod();
  // Comes last because it reads the radio buttons set above.
  UpdateControlStates();
}

// Both CmOk and CanClose call this, so it must give the same result when run twice. A control that
// has no window leaves its setting as it was.
void SettingsDialog::TransferFromControls() {
  if (channelList->GetHandle()) settings_.channel = channelList->GetSelIndex();
  if (selectionOnly->GetHandle()) settings_.wholeChannel = !IsChecked(*selectionOnly);
  std::int32_t type = settings_.pressureType;
  if (ventricular->GetHandle() && IsChecked(*ventricular)) type = kVentricularPressure;
  if (arterial->GetHandle() && IsChecked(*arterial)) type = kArterialPressure;
  // The column preset is applied only when the type really changes. OK with the same type leaves
  // the columns alone, and the second call on the way out finds the type already stored.
  if (type != settings_.pressureType) {
    settings_.pressureType = type;
    settings_.ApplyColumnPreset(type);
  }
  if (cyclesToAverage->GetHandle())
    settings_.cyclesToAverage = _wtoi(FieldText(*cyclesToAverage, kCountCharacters).c_str());
  if (fitEnd->GetHandle()) settings_.tauFitEnd = FieldNumber(*fitEnd);
  if (notchHeight->GetHandle()) settings_.notchMinHeight = FieldNumber(*notchHeight) / 100.0;
  if (fitWithoutAsymptote->GetHandle()) settings_.tauFitWithoutAsymptote = IsChecked(*fitWithoutAsymptote);
  if (edpFromPressure->GetHandle()) settings_.edpFromEcg = !IsChecked(*edpFromPressure);
  if (triggerOnMaximum->GetHandle()) settings_.ecgTriggerOnMaximum = IsChecked(*triggerOnMaximum);
  if (ecgChannelList->GetHandle()) settings_.ecgChannel = ecgChannelList->GetSelIndex();
  if (minHeight->GetHandle()) settings_.minPeakHeight = GetMinHeight();
  if (minPeriod->GetHandle()) settings_.minPeriod = GetMinPeriod();
}

MVN::String SettingsDialog::UnitText() const { return preview_ ? preview_->GetUnitText() : MVN::String(L"?"); }

// The guard marks the write as the dialog's own, so that MinHeightChange does not take it for
// typing and store the rounded number. The unit of the fit end is derived from the same unit text,
// so both labels change together.
void SettingsDialog::ShowMinHeight() {
  MVN::ReentryGuard writing(updating_);
  const MVN::String unit = UnitText();
  SetMinHeightText(settings_.minPeakHeight);
  heightUnit->SetText(unit.c_str());
  MVN::OFormatStringStream fitUnit(CachedModuleString<IDS_CHANGE_FROM_EDP>());
  fitUnit.Arg() << unit.c_str();
  fitUnit.EndArgument();
  fitEndUnit->SetText(fitUnit.Str().c_str());
}

void SettingsDialog::ShowMinPeriod() {
  MVN::ReentryGuard writing(updating_);
  minPeriod->EnableWindow(true);
  minPeriod->SetWindowText(FormatPeriod(settings_.minPeriod).c_str());
}

// A shown height is the stored one times unitScale: with a scale of 10, a field of 50 means 5 in
// the record. SetMinHeightText is the inverse, and both must use the same scale.
double SettingsDialog::GetMinHeight() const { return FieldNumber(*minHeight) / settings_.unitScale; }

void SettingsDialog::SetMinHeightText(double stored) {
  minHeight->SetWindowText(MVN::DoubleToWString(kShownDigits, stored * settings_.unitScale).c_str());
}

double SettingsDialog::GetMinPeriod() const {
  return ParseNumberWithUnit(FieldText(*minPeriod, kNumberCharacters).c_str());
}

void SettingsDialog::StoreMinPeriod() { settings_.minPeriod = RoundPeriod(GetMinPeriod()); }

// The lower limit is excluded and the upper one included. With a channelRange of 0 no height
// passes, and neither does one that is not a number.
bool SettingsDialog::IsHeightInRange(double height) const {
  return height > kLowestHeight && height <= settings_.channelRange;
}

// Shows the group of controls that belongs to the chosen pressure type and hides the other. It
// does nothing until all the windows it needs exist, as a half-built dialog would be switched only
// in part.
void SettingsDialog::UpdateControlStates() {
  OWL::TWindow* const ventricularOnly[] = {ecgChannelList, triggerOnMaximum, triggerOnMinimum, edpFromPressure,
                                           edpFromEcg,     fitWithAsymptote, fitEnd,           fitWithoutAsymptote,
                                           fitEndUnit,     fitEndLabel,      edpGroup,         fitGroup};
  OWL::TWindow* const arterialOnly[] = {notchHeight, notchLabel, percentLabel, notchGroup};
  for (OWL::TWindow* control : ventricularOnly)
    if (!control->GetHandle()) return;
  for (OWL::TWindow* control : arterialOnly)
    if (!control->GetHandle()) return;
  if (!ventricular->GetHandle()) return;

  const bool isVentricular = IsChecked(*ventricular);
  for (OWL::TWindow* control : ventricularOnly) control->ShowWindow(isVentricular ? SW_SHOW : SW_HIDE);
  for (OWL::TWindow* control : arterialOnly) control->ShowWindow(isVentricular ? SW_HIDE : SW_SHOW);

  // Read before the arterial case below can change the choice. With ECG chosen, a click on
  // arterial switches the pair to pressure; going back to ventricular leaves it there, so the ECG
  // list and trigger buttons stay disabled until ECG is picked again.
  const bool fromPressure = IsChecked(*edpFromPressure);
  for (OWL::TWindow* control : {static_cast<OWL::TWindow*>(ecgChannelList), static_cast<OWL::TWindow*>(triggerOnMaximum),
                                static_cast<OWL::TWindow*>(triggerOnMinimum)})
    control->EnableWindow(isVentricular && !fromPressure);
  // An arterial analysis always finds the end of diastole from the pressure signal.
  if (!isVentricular && !fromPressure) Select(*edpFromPressure, *edpFromEcg, true);

  edpFromPressure->EnableWindow(isVentricular);
  edpFromEcg->EnableWindow(isVentricular);
  for (OWL::TWindow* control : arterialOnly)
    if (control != notchGroup) control->EnableWindow(!isVentricular);
  for (OWL::TWindow* control : {static_cast<OWL::TWindow*>(fitWithAsymptote), static_cast<OWL::TWindow*>(fitEnd),
                                static_cast<OWL::TWindow*>(fitWithoutAsymptote), static_cast<OWL::TWindow*>(fitEndUnit),
                                static_cast<OWL::TWindow*>(fitEndLabel)})
    control->EnableWindow(isVentricular);
}

bool SettingsDialog::IsChannelUsedByChannelCalc(LONG channel) const {
  // Both counts start at 0, so a host document without the container interface leaves the loop
  // nothing to visit and the answer is false.
  LONG listed = 0, counted = 0;
  if (auto counts = MVN::COMPtr<ZEF::IHostChannelContainer>::Query(doc_.HostDocument())) {
    counts->GetChannelCount(kChannelCountCode, &listed);
    counts->GetChannelCount(kAnyChannelCode, &counted);
  }
  MVN::COMPtr<IUnknown> container;
  if (doc_.ChannelData()) doc_.ChannelData()->GetChannelContainer(container.Out());
  if (!container) return false;
  // The larger count is used so that no channel known to either way of counting is missed: with 8
  // and 10, channels 0 to 9 are tried. The dependency is examined only for channels that carry a
  // module calculation.
  const LONG n = std::max(listed, counted);
  for (LONG i = 0; i < n; ++i) {
    MVN::COMPtr<IUnknown> calculation;
    if (FindModuleChannelCalculation(container.get(), i, calculation) && ChannelDependsOn(i, channel, doc_.DataObject()))
      return true;
  }
  return false;
}

void SettingsDialog::ShowError(UINT textId) {
  MVN::ShowMessageBox(GetHandle(), ModuleString(textId).c_str(), CachedModuleString<IDS_VASORA>().c_str(),
                      MB_OK | MB_ICONERROR);
}

// Applies a new pressure channel at once, since the units, the scaling and the preview all depend
// on it. A refused channel changes nothing in settings_, and the list goes back to the channel
// held there.
void SettingsDialog::ChannelSelChange() {
  if (updating_) return;
  const std::int32_t selected = channelList->GetSelIndex();
  if (selected == settings_.channel) return;
  if (IsChannelUsedByChannelCalc(selected)) {
    ShowError(IDS_PRESSURE_SOURCE_USED);
    channelList->SetSelIndex(settings_.channel);
    return;
  }
  settings_.channel = selected;
  // UnitText takes the unit from the preview, so the new units must be fetched before
  // ShowMinHeight writes the labels.
  if (preview_) preview_->FetchUnits();
  // The scale has to be new before MinHeightChange divides by it. If the field reads 20 and
  // unitScale goes from 1 to 10, the stored height goes from 20 to 2 while the field still shows
  // 20.
  settings_.UpdateChannelScaling(doc_.DataObject());
  // The field keeps its number, now in the new channel's units.
  MinHeightChange();
  ShowMinHeight();
  SetMinHeightText(settings_.minPeakHeight);
  if (preview_) {
    preview_->Rebuild();
    preview_->ApplyScaling(false, true);
  }
}

// An accepted ECG channel is not stored here but by TransferFromControls. Whether it equals the
// pressure channel is left to CanClose, because either choice may still change.
void SettingsDialog::EcgChannelSelChange() {
  if (updating_) return;
  if (!IsChannelUsedByChannelCalc(ecgChannelList->GetSelIndex())) return;
  ShowError(IDS_ECG_SOURCE_USED);
  ecgChannelList->SetSelIndex(settings_.ecgChannel);
}

void SettingsDialog::ShowRangeError(MVNControls::ErrorProvider& marker, const MVN::String& message) {
  marker.SetError(CachedModuleString<IDS_VALUE_NOT_IN_RANGE>(), true, message);
}

void SettingsDialog::MinHeightChange() {
  if (updating_ || accepted_) return;
  const double shown = FieldNumber(*minHeight);
  heightMarker->SetError(MVN::String(), false, MVN::String());
  minHeight->SetWindowFont(fieldFont_, true);
  settings_.minPeakHeight = shown / settings_.unitScale;
  RestartPreviewTimer();
  // While typing the shown value is held against the full range, as the user reads both.
  if (IsHeightInRange(shown)) return;
  // An out-of-range height rebuilds the preview now, because RefreshPreview, which the timer
  // calls, skips the rebuild when the stored height is out of range.
  RebuildPreview();
  const MVN::String unit = UnitText();
  ShowRangeError(*heightMarker, RangeMessage(kLowestHeight, settings_.channelRange, &unit));
}

// Rewrites a valid height in the dialog's own notation when the user leaves the field. An invalid
// one keeps its text, so the user can correct what was typed.
void SettingsDialog::MinHeightKillFocus() {
  if (accepted_) return;
  const double stored = GetMinHeight();
  if (!IsHeightInRange(stored)) return;
  settings_.minPeakHeight = stored;
  SetMinHeightText(stored);
  RefreshPreview();
}

void SettingsDialog::MinPeriodChange() {
  if (updating_ || accepted_) return;
  minPeriod->SetWindowFont(fieldFont_, true);
  StoreMinPeriod();
  RestartPreviewTimer();
  periodMarker->SetError(MVN::String(), false, MVN::String());
  const double period = GetMinPeriod();
  // The upper limit is tested in negated form so that a value that is not a number is marked too.
  // "20000 ms" is 20 seconds and passes, while "20000 s" is marked.
  if (period < 0.0 || !(period <= kLongestPeriod)) ShowRangeError(*periodMarker, RangeMessage(0L, 10000L));
}

void SettingsDialog::MinPeriodKillFocus() {
  if (accepted_) return;
  const double period = GetMinPeriod();
  if (!(period >= 0.0 && period <= kLongestPeriod)) return;
  StoreMinPeriod();
  // The text may change its unit here: "1500 ms" is stored as 1.5 and comes back as "1.5 s".
  ShowMinPeriod();
  RefreshPreview();
}

void SettingsDialog::NotchHeightChange() {
  if (updating_ || accepted_) return;
  const double percent = FieldNumber(*notchHeight);
  notchMarker->SetError(MVN::String(), false, MVN::String());
  // An invalid percentage is marked but not stored, so settings_ keeps the last valid fraction and
  // no new delay is started. A valid 12.5 is stored as 0.125.
  if (!(percent >= 0.0 && percent <= kMostPercent)) {
    const MVN::String unit(L"%");
    ShowRangeError(*notchMarker, RangeMessage(0L, 100L, &unit));
    return;
  }
  notchHeight->SetWindowFont(fieldFont_, true);
  settings_.notchMinHeight = percent / 100.0;
  RestartPreviewTimer();
}

void SettingsDialog::NotchHeightKillFocus() {
  if (accepted_) return;
  const double percent = FieldNumber(*notchHeight);
  if (!(percent >= 0.0 && percent <= kMostPercent)) return;
  settings_.notchMinHeight = percent / 100.0;
  notchHeight->SetWindowText(MVN::DoubleToWString(kShownDigits, percent).c_str());
  // Follows the write to the field, because that write can raise a change event which starts the
  // timer again. RefreshPreview stops it and rebuilds straight away.
  RefreshPreview();
}

// Only marks the field; the count itself is read on OK. There is no test of updating_, so text
// written by the dialog is checked as well.
void SettingsDialog::CyclesToAverageChange() {
  cyclesMarker->SetError(MVN::String(), false, MVN::String());
  if (!cyclesToAverage->IsValid(false)) ShowRangeError(*cyclesMarker, RangeMessage(1L, kMostCyclesToAverage));
}

void SettingsDialog::FitRangeChange() {
  fitEndMarker->SetError(MVN::String(), false, MVN::String());
  if (!fitEnd->IsValid(false)) ShowRangeError(*fitEndMarker, RangeMessage(-10000L, 10000L));
}

// Each change starts the delay afresh, so the preview is rebuilt once after a burst of typing:
// changes at 0, 400 and 900 ms lead to one rebuild at about 1900 ms.
void SettingsDialog::RestartPreviewTimer() {
  KillTimer(kPreviewTimer);
  SetTimer(kPreviewTimer, kPreviewDelay);
}

void SettingsDialog::EvTimer(UINT) { RefreshPreview(); }

void SettingsDialog::RefreshPreview() {
  // A window timer repeats until it is killed, so it is stopped even when the height below turns
  // out to be out of range. The preview then keeps what it last showed.
  KillTimer(kPreviewTimer);
  if (IsHeightInRange(settings_.minPeakHeight)) RebuildPreview();
}

void SettingsDialog::RebuildPreview() {
  if (preview_) preview_->Rebuild();
}

// The fields are read before the base class handles OK. If closing is then refused, settings_ has
// already changed, but that is only the dialog's copy.
void SettingsDialog::CmOk() {
  TransferFromControls();
  DialogBase::CmOk();
}

// Tests the fields themselves and not their markers, with the height in stored units. A period
// that is not a number fails both comparisons and is refused like one out of range.
bool SettingsDialog::CanClose() {
  const double period = GetMinPeriod();
  const bool valid = cyclesToAverage->IsValid(false) && IsHeightInRange(GetMinHeight()) && period >= 0.0 &&
                     period <= kLongestPeriod && fitEnd->IsValid(false) && notchHeight->IsValid(false);
  if (!valid) {
    SettingsWarningDlg warning(this);
    warning.Execute();
    return false;
  }
  // Must come before the comparison below, since a newly picked ECG channel reaches settings_ only
  // here. Equal channels are refused only for a ventricular analysis that uses the ECG.
  TransferFromControls();
  if (IsChecked(*ventricular) && IsChecked(*edpFromEcg) && settings_.channel == settings_.ecgChannel) {
    ShowError(IDS_ECG_IS_PRESSURE_SOURCE);
    return false;
  }
  // Set only if the base class agrees as well; otherwise the dialog stays open and its field
  // handlers must go on working.
  accepted_ = OWL::TWindow::CanClose();
  return accepted_;
}

void SettingsDialog::CmHelp() {
  // The two temporary strings live until the call has returned, so their interfaces are valid
  // throughout it. Without a host application the button does nothing.
  if (ZEF::IHostApplication* application = GetHostApplication())
    application->ShowHelp(MVN::String(kHelpTopic).Interface(), MVN::String(kHelpFile).Interface());
}

// The factory is local to these sources, so the dialog becomes available to the Settings command
// only once this has run.
void RegisterSettingsDialog() { SettingsEditors::Install(MakeSettingsDialog); }

}  // namespace Vasora
