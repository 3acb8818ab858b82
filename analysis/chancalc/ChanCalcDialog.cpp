/*
 * Fills a modal dialog from a settings object, keeps its controls in step while the user works,
 * and writes the entries back on OK. The constructor makes the control objects and reads the
 * document's settings, SetupWindow fills the controls once their windows exist, and the response
 * table leads the user's actions to the handlers. The settings object is shared with the caller: a
 * newly picked measurement is stored at once, the other values only in CmOk after the decimal
 * places have passed their check. A caller that wants the old values back after Cancel must
 * therefore pass a copy.
 */
#include "analysis/chancalc/ChanCalcDialog.h"

#include <cwchar>
#include <string>

#include "analysis/chancalc/ChanCalc.h"
#include "analysis/document/HostQueries.h"
#include "analysis/module/ModuleStrings.h"
#include "controls/NumberEdits.h"
#include "foundation/FormatStream.h"
#include "foundation/MessageBox.h"
#include "foundation/NumericText.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "resources/DialogIds.h"
#include "resources/ImageIds.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

// The numbers the edits show: general format with this many significant digits.
constexpr int kShownPrecision = 4;
// Where a dialog without a parent window goes, in screen pixels.
constexpr int kUnparentedPosition = 100;
// The help topic of the dialog.
constexpr wchar_t kHelpTopic[] = L"vs_chanfuncdlg";
constexpr wchar_t kHelpFile[] = L"VasoraHelp";

// Starting at position 0, substr accepts shorter and empty texts as they are, so only the part
// after the 99th character is lost.
std::wstring FirstCharacters(const std::wstring& text) {
  return text.substr(0, static_cast<size_t>(ChanCalcDialog::kNumberCharacters));
}

}  // namespace

DEFINE_RESPONSE_TABLE1(ChanCalcDialog, MVN::DialogBase)
  EV_BN_CLICKED(IDC_CHANCALC_HELP, CmHelp),
  EV_CBN_SELCHANGE(IDC_CHANCALC_MEASUREMENT, CbnMeasurementChanged),
  EV_BN_CLICKED(IDC_CHANCALC_AUTO_SCALE, BnAutoScale),
  EV_BN_CLICKED(IDC_CHANCALC_MANUAL_SCALE, BnManualScale),
  EV_UDN_DELTAPOS(IDC_CHANCALC_DECIMALS_SPIN, UdnDecimalPlaces),
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

// Each control object is tied by its id to a control of the dialog resource and registers with
// this dialog as its parent, which is why the base class has to be built first.
ChanCalcDialog::ChanCalcDialog(OWL::TWindow* parent, IUnknown* dataInterface, ChanCalcSettings* settings,
                               OWL::TModule* module)
    : DialogBase(parent, IDD_CHANCALC, module),
      measurement(new OWL::TComboBox(this, IDC_CHANCALC_MEASUREMENT)),
      decimals(new OWL::TEdit(this, IDC_CHANCALC_DECIMALS)),
      from(new OWL::TEdit(this, IDC_CHANCALC_FROM)),
      to(new OWL::TEdit(this, IDC_CHANCALC_TO)),
      autoScale(new OWL::TRadioButton(this, IDC_CHANCALC_AUTO_SCALE)),
      manualScale(new OWL::TRadioButton(this, IDC_CHANCALC_MANUAL_SCALE)),
      decimalsSpin(new OWL::TUpDown(this, IDC_CHANCALC_DECIMALS_SPIN)),
      outputGroup(new OWL::TGroupBox(this, IDC_CHANCALC_OUTPUT_GROUP)),
      scaleGroup(new OWL::TGroupBox(this, IDC_CHANCALC_SCALE_GROUP)),
      parameterLabel(new OWL::TStatic(this, IDC_CHANCALC_PARAMETER_LABEL)),
      decimalsLabel(new OWL::TStatic(this, IDC_CHANCALC_DECIMALS_LABEL)),
      fromLabel(new OWL::TStatic(this, IDC_CHANCALC_FROM_LABEL)),
      toLabel(new OWL::TStatic(this, IDC_CHANCALC_TO_LABEL)),
      unit(new OWL::TStatic(this, IDC_CHANCALC_UNIT)),
      ok(new OWL::TButton(this, IDOK)),
      cancel(new OWL::TButton(this, IDCANCEL)),
      help(new MVNControls::TBmpTxtButton(this, MVN::String())),
      dataInterface_(dataInterface),
      settings_(settings) {
  // The data interface and the data object are one object to this host.
  dataObject_ = MVN::COMPtr<IUnknown>(MVN::COMPtr<ZEF::IHostDataObject>::Query(dataInterface).get());
  // Read once: the title, the list and the units all come from this copy for as long as the dialog
  // is open.
  document_ = DocumentSettingsOf(dataObject_.get());
}

// The controls are the dialog's children: the window layer deletes them with it.
ChanCalcDialog::~ChanCalcDialog() = default;

void ChanCalcDialog::SetupWindow() {
  // Must come first: it gives the child objects their windows, and the calls below that set texts,
  // checks and selections need them.
  DialogBase::SetupWindow();

  // Static, so the caption pattern is loaded the first time a dialog opens and reused after that.
  static const MVN::String caption = ModuleString(IDS_CHANCALC_CAPTION);
  MVN::OFormatStringStream title(caption);
  // Channels are counted from 0 inside and shown from 1: channel 0 appears as 1 in the title.
  title.Arg() << document_.channel + 1;
  title.EndArgument();
  SetWindowText(title.Str().c_str());

  // The last index is included, so the list has 11 entries for arterial pressure and 15 otherwise.
  // An entry's position is its measurement index; CmOk and CbnMeasurementChanged store the
  // position unchanged, so the entries must stay in this order without gaps.
  const std::int32_t last = IsArterial() ? 10 : 14;
  for (std::int32_t index = 0; index <= last; ++index) measurement->AddString(document_.MeasurementName(index).c_str());
  measurement->SetSelIndex(settings_->values.measurementIndex);

  decimals->SetWindowText(MVN::DoubleToWString(kShownPrecision, settings_->values.decimalPlaces).c_str());
  // The range is filled in with automatic scaling too, so a user who switches to manual starts
  // from the stored limits.
  from->SetWindowText(MVN::DoubleToWString(kShownPrecision, settings_->values.scaleFrom).c_str());
  to->SetWindowText(MVN::DoubleToWString(kShownPrecision, settings_->values.scaleTo).c_str());
  autoScale->SetCheck(settings_->values.autoScale ? BST_CHECKED : BST_UNCHECKED);
  // Both buttons are set, since checking one from code does not clear the other.
  manualScale->SetCheck(settings_->values.autoScale ? BST_UNCHECKED : BST_CHECKED);

  // Held by their common base class, so that one loop can label controls of different types.
  const struct {
    OWL::TWindow* control;
    UINT text;
  } texts[] = {{outputGroup, IDS_CHANCALC_OUTPUT},         {parameterLabel, IDS_CHANCALC_PARAMETER},
               {scaleGroup, IDS_CHANCALC_SCALE},           {decimalsLabel, IDS_CHANCALC_DECIMAL_PLACES},
               {autoScale, IDS_CHANCALC_AUTO_SCALE},       {manualScale, IDS_CHANCALC_MANUAL_SCALE},
               {fromLabel, IDS_CHANCALC_FROM},             {toLabel, IDS_CHANCALC_TO},
               {ok, IDS_CHANCALC_OK},                      {cancel, IDS_CHANCALC_CANCEL}};
  for (const auto& entry : texts) entry.control->SetWindowText(ModuleString(entry.text).c_str());
  help->SetGlyph(IDB_HELP_GLYPH);
  help->SetTipText(ModuleString(IDS_HELP_BUTTON_TIP));

  EnableManualScale(!settings_->values.autoScale);
  unit->SetWindowText(MeasurementUnitText(dataObject_.get(), document_.channel, 0,
                                          settings_->values.measurementIndex, IsArterial())
                          .c_str());

  // Only the position changes; the size is kept. With a parent the dialog is centred on the
  // primary screen, not over the parent: 400 by 300 on 1920 by 1080 goes to (760, 390).
  const OWL::TRect frame = GetWindowRect();
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (GetParentH())
    MoveWindow((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
               height, true);
  else
    MoveWindow(kUnparentedPosition, kUnparentedPosition, width, height, true);
}

// The casts give the braced list a single element type, without which the loop would not compile.
// Disabled edits keep their text, so switching to automatic and back loses nothing.
void ChanCalcDialog::EnableManualScale(bool enable) {
  for (OWL::TWindow* control : {static_cast<OWL::TWindow*>(from), static_cast<OWL::TWindow*>(to),
                                static_cast<OWL::TWindow*>(fromLabel), static_cast<OWL::TWindow*>(toLabel),
                                static_cast<OWL::TWindow*>(unit)})
    control->EnableWindow(enable);
}

void ChanCalcDialog::BnAutoScale() { EnableManualScale(false); }

void ChanCalcDialog::BnManualScale() { EnableManualScale(true); }

void ChanCalcDialog::CbnMeasurementChanged() {
  // Stored before the unit is looked up, because the unit text is made from the stored index.
  settings_->values.measurementIndex = measurement->GetSelIndex();
  unit->SetWindowText(MeasurementUnitText(dataObject_.get(), document_.channel, 0,
                                          settings_->values.measurementIndex, IsArterial())
                          .c_str());
}

// wcstol stops at the first character that does not fit: "4.7" gives 4, and "abc" or an empty text
// gives 0. The limits matter where long is wider than int.
int ChanCalcDialog::LeadingInteger(const OWL::TEdit& edit) {
  const std::wstring text = FirstCharacters(edit.GetWindowText());
  long value = std::wcstol(text.c_str(), nullptr, 10);
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

bool ChanCalcDialog::UdnDecimalPlaces(NMUPDOWN& change) {
  // Starts from the text in the edit, so a number typed by hand counts. The change is subtracted:
  // 4 with a change of -1 becomes 5, and the limits below hold the result within 0 to 6. The wider
  // type keeps an extreme typed number from overflowing.
  long long value = static_cast<long long>(LeadingInteger(*decimals)) - change.iDelta;
  if (value < 0) value = 0;
  if (value > ChanCalcValues::kMaxDecimalPlaces) value = ChanCalcValues::kMaxDecimalPlaces;
  decimals->SetWindowText(MVN::DoubleToWString(kShownPrecision, static_cast<double>(value)).c_str());
  return false;
}

void ChanCalcDialog::CmOk() {
  // Checked before anything is stored: 7 brings the message and leaves the dialog open with the
  // user's entries in place. An empty edit counts as 0 and passes.
  const int places = LeadingInteger(*decimals);
  if (places < 0 || places > ChanCalcValues::kMaxDecimalPlaces) {
    MVN::ShowMessageBox(GetHandle(), ModuleString(IDS_DECIMAL_PLACES_INVALID).c_str(),
                        ModuleString(IDS_DECIMAL_PLACES_CAPTION).c_str(), MB_ICONERROR | MB_OK);
    return;
  }
  ChanCalcValues& values = settings_->values;
  values.measurementIndex = measurement->GetSelIndex();
  values.autoScale = autoScale->GetCheck() == BST_CHECKED;
  // Read with the user's decimal separator, the one the edits were filled with.
  values.scaleFrom = ParseUserNumber(FirstCharacters(from->GetWindowText()).c_str());
  values.scaleTo = ParseUserNumber(FirstCharacters(to->GetWindowText()).c_str());
  values.decimalPlaces = places;
  // Comes last, since it ends the dialog with the result the caller tests; the values have to be
  // in the settings object by then.
  DialogBase::CmOk();
}

void ChanCalcDialog::CmHelp() {
  // Without a host application there is nobody to show the topic, and the button does nothing.
  if (ZEF::IHostApplication* application = GetHostApplication())
    application->ShowHelp(MVN::String(kHelpTopic).Interface(), MVN::String(kHelpFile).Interface());
}

}  // namespace Vasora
