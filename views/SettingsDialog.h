#pragma once
// Vasora::SettingsDialog: the modal dialog in which the user sets up the cycle analysis (the
// pressure channel and range, ventricular or arterial, cycle detection, averaging, the end of
// diastole, the Tau fit and the dicrotic notch) on a copy of the document's settings, with a
// live preview of the cycles the detection settings find. The number fields are checked while
// the user types and marked when out of range; OK refuses out-of-range fields with the
// invalid-settings warning. The dialog never touches the document's own record: the
// document's Settings command takes the copy back after OK.
#include <memory>

#include "analysis/document/SettingsEditor.h"
#include "controls/BmpTxtButton.h"
#include "controls/ErrorProvider.h"
#include "controls/NumberEdits.h"
#include "hostbinding/docview/DialogBase.h"
#include "platform/owl/Button.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Edit.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Static.h"
#include "views/DetectionPreview.h"

namespace Vasora {

class SettingsDialog : public MVN::DialogBase, public SettingsEditor {
 public:
  static constexpr UINT kPreviewTimer = 100;
  static constexpr UINT kPreviewDelay = 1000;  // ms after the last keystroke
  // The characters of a field's text that are read as a number, and of the cycle count.
  static constexpr int kNumberCharacters = 98;
  static constexpr int kCountCharacters = 29;

  // parent: the application's main window (null: none). settings: the copy to edit.
  SettingsDialog(OWL::TWindow* parent, Doc& doc, const AnalysisSettings& settings);
  ~SettingsDialog() override;

  // SettingsEditor
  int Execute() override { return DialogBase::Execute(); }
  AnalysisSettings& Settings() override { return settings_; }

  void SetupWindow() override;
  bool CanClose() override;
  void CmOk() override;

  void CmHelp();
  void ChannelSelChange();
  void EcgChannelSelChange();
  void UpdateControlStates();
  void MinHeightChange();
  void MinHeightKillFocus();
  void MinPeriodChange();
  void MinPeriodKillFocus();
  void NotchHeightChange();
  void NotchHeightKillFocus();
  void CyclesToAverageChange();
  void FitRangeChange();
  void EvTimer(UINT timerId);

  // Whether a channel may not be a source: a module channel calculation is on it or depends
  // on it.
  bool IsChannelUsedByChannelCalc(LONG channel) const;
  // The height field's value in stored units, and the stored value written into it.
  double GetMinHeight() const;
  void SetMinHeightText(double stored);
  // The period field's value in seconds, and that value stored rounded to 0.1 ms.
  double GetMinPeriod() const;
  void StoreMinPeriod();

  // The controls, owned by the dialog (its children).
  OWL::TComboBox* channelList;
  OWL::TRadioButton* wholeChannel;
  OWL::TRadioButton* selectionOnly;
  OWL::TRadioButton* ventricular;
  OWL::TRadioButton* arterial;
  OWL::TEdit* minHeight;
  OWL::TEdit* minPeriod;
  OWL::TStatic* heightUnit;
  OWL::TStatic* fitEndUnit;
  OWL::TStatic* fitEndLabel;
  OWL::TStatic* notchLabel;
  OWL::TStatic* percentLabel;
  OWL::TGroupBox* fitGroup;
  OWL::TGroupBox* edpGroup;
  OWL::TGroupBox* notchGroup;
  MVNControls::TBmpTxtButton* help;
  IntEdit* cyclesToAverage;
  DoubleEdit* fitEnd;
  DoubleEdit* notchHeight;
  OWL::TRadioButton* fitWithAsymptote;
  OWL::TRadioButton* fitWithoutAsymptote;
  OWL::TRadioButton* edpFromPressure;
  OWL::TRadioButton* edpFromEcg;
  OWL::TRadioButton* triggerOnMaximum;
  OWL::TRadioButton* triggerOnMinimum;
  OWL::TComboBox* ecgChannelList;
  MVNControls::ErrorProvider* notchMarker;
  MVNControls::ErrorProvider* cyclesMarker;
  MVNControls::ErrorProvider* heightMarker;
  MVNControls::ErrorProvider* periodMarker;
  MVNControls::ErrorProvider* fitEndMarker;

  Doc& Document() const { return doc_; }
  DetectionPreview* Preview() const { return preview_.get(); }

 protected:
  // The preview, made at set-up before the dialog's children are created (its window is one
  // of them): the cycle preview over the document's recording. Null: the dialog works
  // without one.
  virtual std::unique_ptr<DetectionPreview> MakePreview();

 private:
  void TransferToControls();
  void TransferFromControls();
  void ShowMinHeight();
  void ShowMinPeriod();
  void RefreshPreview();
  void RestartPreviewTimer();
  void RebuildPreview();
  MVN::String UnitText() const;
  bool IsHeightInRange(double stored) const;
  // Shows the error in the marker with the title of the field checks.
  void ShowRangeError(MVNControls::ErrorProvider& marker, const MVN::String& message);
  // A refusal of the dialog's own: an error box owned by the dialog.
  void ShowError(UINT textId);

  std::unique_ptr<DetectionPreview> preview_;
  OWL::TDefaultGUIFont2 fieldFont_;
  AnalysisSettings settings_;
  Doc& doc_;
  bool updating_ = false;
  // Set once OK was accepted: the fields losing focus as the window goes change no more.
  bool accepted_ = false;

  DECLARE_RESPONSE_TABLE(SettingsDialog);
};

// Makes the document's Settings command open this dialog.
void RegisterSettingsDialog();

}  // namespace Vasora
