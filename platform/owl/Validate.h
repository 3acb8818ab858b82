#pragma once
// Validators of edit controls: a validator checks each typed character (IsValidInput) and
// the whole text (IsValid), reports an invalid text (Error) and, with the transfer option,
// converts between the text and a data buffer (Transfer).
#include <windows.h>

#include <string>

namespace OWL {

class TWindow;

enum TValidatorOptions : UINT {
  voFill = 0x0001,
  voTransfer = 0x0002,
  voOnAppend = 0x0004,
};

enum class TTransferDirection { Get, Set, Size };

class TValidator {
 public:
  TValidator() = default;
  TValidator(const TValidator&) = delete;
  TValidator& operator=(const TValidator&) = delete;
  virtual ~TValidator() = default;

  // Tells the user why the text is invalid (the base says nothing).
  virtual void Error(TWindow* owner);
  // Whether a text being typed can still become valid (the base: always).
  virtual bool IsValidInput(wchar_t* text, bool suppressFill);
  virtual bool IsValid(const wchar_t* text);
  // With voTransfer: the data size moved; else 0 (the edit moves its text itself).
  virtual UINT Transfer(wchar_t* text, UINT textSize, void* buffer, TTransferDirection direction);
  // Moves a selection of the text by amount characters; false when it cannot.
  virtual bool Adjust(std::wstring& text, int& begin, int& end, int amount);

  // IsValid, and Error when it fails.
  bool Valid(const wchar_t* text, TWindow* owner);

  bool HasOption(UINT option) const { return (options_ & option) != 0; }
  void SetOption(UINT option) { options_ |= option; }
  void UnsetOption(UINT option) { options_ &= ~option; }

 private:
  UINT options_ = 0;
};

// A set of characters written as characters and ranges: "-+eE0-9." ("a-" at the end is the
// character '-').
class TCharSet {
 public:
  explicit TCharSet(const wchar_t* description = L"");
  bool Has(wchar_t c) const;
  void Add(wchar_t c);

 private:
  std::wstring members_;
};

class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(const TCharSet& allowed) : allowed_(allowed) {}
  void Error(TWindow* owner) override;   // "Invalid character in input"
  bool IsValidInput(wchar_t* text, bool suppressFill) override;
  bool IsValid(const wchar_t* text) override;

 protected:
  TCharSet allowed_;
};

// A whole number between two bounds.
class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(long minimum, long maximum);
  void Error(TWindow* owner) override;  // "Please enter a whole number between MIN and MAX."
  bool IsValid(const wchar_t* text) override;
  UINT Transfer(wchar_t* text, UINT textSize, void* buffer, TTransferDirection direction) override;

  long GetMin() const { return min_; }
  long GetMax() const { return max_; }

 private:
  long min_;
  long max_;
};

}  // namespace OWL
