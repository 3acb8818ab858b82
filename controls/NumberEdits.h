#pragma once
// Edits for numbers within fixed bounds over dialog controls: DoubleEdit (a floating-point
// value through FltRangeValidator) and IntEdit (a whole number from 1 to a maximum). Both
// refuse to let their dialog close while the value is invalid and report the range in a
// message box, or, with an error provider attached, through its marker.
#include <windows.h>

#include "foundation/String.h"
#include "platform/owl/Edit.h"
#include "platform/owl/Validate.h"

namespace MVNControls {
class ErrorProvider;
}

// Reads a number typed with the user's decimal separator: the separator counts as the
// point, and the value is read as far as it is a number (nothing read: 0). The settings
// dialog's number fields read their values with the same rule.
double ParseUserNumber(const wchar_t* text, wchar_t decimalSeparator);
// The same with the separator of the user's settings.
double ParseUserNumber(const wchar_t* text);

class FltRangeValidator : public OWL::TFilterValidator {
 public:
  // The characters "-+eE0-9" and the decimal separator (that of the user's settings when
  // none is given).
  FltRangeValidator(double maximum, double minimum, wchar_t decimalSeparator = 0);

  void Error(OWL::TWindow* owner) override;
  bool IsValid(const wchar_t* text) override;
  UINT Transfer(wchar_t* text, UINT textSize, void* buffer, OWL::TTransferDirection direction) override;

  double GetMax() const { return max_; }
  double GetMin() const { return min_; }
  wchar_t DecimalSeparator() const { return separator_; }

 protected:
  // "Please enter a value between MIN and MAX." from the host's strings, numbers in the
  // user's notation.
  MVN::String RangeMessage(const MVN::String& format) const;

 private:
  double max_;
  double min_;
  wchar_t separator_;
};

namespace MVNControls {

// Reports through an error provider's marker.
class FltRangeValidatorErrProv : public FltRangeValidator {
 public:
  FltRangeValidatorErrProv(double maximum, double minimum, ErrorProvider* provider, wchar_t decimalSeparator = 0);
  void Error(OWL::TWindow* owner) override;

 private:
  ErrorProvider* provider_;
};

}  // namespace MVNControls

class ValidatingEdit : public OWL::TEdit {
 public:
  ValidatingEdit(OWL::TWindow* parent, int controlId);

  // Whether the whole text (at most 29 characters of it) reads as a number.
  virtual bool IsNumberText() = 0;
  virtual void SetErrorProvider(MVNControls::ErrorProvider* provider) { provider_ = provider; }

 protected:
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  LRESULT EvChildInvalid(WPARAM wParam, LPARAM lParam);
  MVNControls::ErrorProvider* provider_ = nullptr;

  DECLARE_RESPONSE_TABLE(ValidatingEdit);
};

class DoubleEdit : public ValidatingEdit {
 public:
  DoubleEdit(OWL::TWindow* parent, int controlId, double minimum, double maximum);
  bool IsNumberText() override;
  void SetErrorProvider(MVNControls::ErrorProvider* provider) override;
};

class IntEdit : public ValidatingEdit {
 public:
  IntEdit(OWL::TWindow* parent, int controlId, long maximum);
  bool IsNumberText() override;
  void SetupWindow() override;
};
