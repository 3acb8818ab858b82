#pragma once
// Vasora::ChanCalcDialog: the modal dialog in which the user sets up the channel
// calculation: the measurement the channel shows, its decimal places, and whether its
// output range comes from the data or is typed in. It changes only the settings object it is
// given; the document's settings are read for the pressure type and channel.
#include "analysis/settings/AnalysisSettings.h"
#include "analysis/chancalc/ChanCalcSettings.h"
#include "controls/BmpTxtButton.h"
#include "hostbinding/docview/DialogBase.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/Button.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Edit.h"
#include "platform/owl/Static.h"
#include "platform/owl/UpDown.h"

namespace Vasora {

class ChanCalcDialog : public MVN::DialogBase {
 public:
  // The characters of an edit's text that are read as a number.
  static constexpr int kNumberCharacters = 99;

  // dataInterface: the host's data interface of the recording (its data object gives the
  // document's settings and the units); both may be missing.
  ChanCalcDialog(OWL::TWindow* parent, IUnknown* dataInterface, ChanCalcSettings* settings, OWL::TModule* module);
  ~ChanCalcDialog() override;

  void SetupWindow() override;
  void CmOk() override;

  void CmHelp();
  void CbnMeasurementChanged();
  void BnAutoScale();
  void BnManualScale();
  bool UdnDecimalPlaces(NMUPDOWN& change);

  // The controls, owned by the dialog (its children).
  OWL::TComboBox* measurement;
  OWL::TEdit* decimals;
  OWL::TEdit* from;
  OWL::TEdit* to;
  OWL::TRadioButton* autoScale;
  OWL::TRadioButton* manualScale;
  OWL::TUpDown* decimalsSpin;
  OWL::TGroupBox* outputGroup;
  OWL::TGroupBox* scaleGroup;
  OWL::TStatic* parameterLabel;
  OWL::TStatic* decimalsLabel;
  OWL::TStatic* fromLabel;
  OWL::TStatic* toLabel;
  OWL::TStatic* unit;
  OWL::TButton* ok;
  OWL::TButton* cancel;
  MVNControls::TBmpTxtButton* help;

  const AnalysisSettings& DocumentSettings() const { return document_; }

 private:
  bool IsArterial() const { return document_.pressureType == kArterialPressure; }
  void EnableManualScale(bool enable);
  // The integer at the start of an edit's text (0 when it starts with none).
  static int LeadingInteger(const OWL::TEdit& edit);

  MVN::COMPtr<IUnknown> dataInterface_;
  MVN::COMPtr<IUnknown> dataObject_;
  MVN::COMPtr<ChanCalcSettings> settings_;
  AnalysisSettings document_;

  DECLARE_RESPONSE_TABLE(ChanCalcDialog);
};

}  // namespace Vasora
