/*
 * Checks numbers typed into dialog edits and reports values outside their bounds. Each edit
 * installs a validator in its constructor; the floating-point one filters characters, parses the
 * text with the user's decimal separator and then tests the range. A refused value is reported in
 * a message box or, once an error provider is attached, through that provider, and the next key
 * that leaves the text valid withdraws the report. The message texts are loaded at first use and
 * kept in function statics from then on.
 */
#include "controls/NumberEdits.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "controls/ErrorProvider.h"
#include "foundation/FormatStream.h"
#include "foundation/LocaleInfo.h"
#include "foundation/MessageBox.h"
#include "platform/atl/Window.h"
#include "platform/owl/Application.h"

namespace {

constexpr UINT kTextLimit = 256;          // buffer size: 255 characters can be typed
constexpr int kNumberTextLength = 29;     // characters the number check reads
constexpr UINT kRangeMessageId = 20001;   // host string: "Please enter a value between %1 and %2."
constexpr UINT kProviderTitleId = 22034;
constexpr UINT kProviderFormatId = 22035;
// What the range messages say when the host's or the module's table lacks the text.
const wchar_t kDefaultRangeMessage[] = L"Please enter a value between %1 and %2.";
const wchar_t kDefaultProviderTitle[] = L"Invalid value";

// Only the first character of the locale's separator text counts. An empty text gives a point, so
// the result is never a null character.
wchar_t UserDecimalSeparator() {
  wchar_t separator = MVN::LocaleInfo::Instance().decimalSeparator[0];
  return separator ? separator : L'.';
}

// The caller owns cache and loaded and needs one pair for each text: once loaded is set, the
// cached string comes back whatever id is passed. The fallback is cached too, so a missing
// resource is looked up only once.
const MVN::String& LoadedOrDefault(HINSTANCE module, UINT id, const wchar_t* fallback, MVN::String& cache,
                                   bool& loaded) {
  if (!loaded) {
    cache = MVN::String(module, id, true);
    if (cache.IsEmpty()) cache = fallback;
    loaded = true;
  }
  return cache;
}

// The layer's own boxes (its validators') go through the module's one message-box seam.
void RouteLayerMessageBoxes() {
  // The comma expression makes the call part of a static's initialiser, so the hook is installed
  // once however many edits are built.
  static const bool routed = (OWL::SetLayerMessageBox(MVN::ShowMessageBox), true);
  (void)routed;
}

}  // namespace

// Rewrites the text into the notation wcstod reads and takes the longest numeric start. With a
// comma as separator, "1,5" becomes "1.5" and gives 1.5, while "1.5" becomes "1#5" and gives 1.
// Null text gives 0, just like text without a number, so callers cannot tell either from a typed
// zero.
double ParseUserNumber(const wchar_t* text, wchar_t decimalSeparator) {
  if (!text) return 0;
  std::wstring classic(text);
  if (decimalSeparator && decimalSeparator != L'.') {
    for (wchar_t& c : classic) {
      if (c == L'.') c = L'#';  // a point is not the user's separator: it ends the number
      else if (c == decimalSeparator) c = L'.';
    }
  }
  return std::wcstod(classic.c_str(), nullptr);
}

double ParseUserNumber(const wchar_t* text) { return ParseUserNumber(text, UserDecimalSeparator()); }

// The maximum comes before the minimum. Swapped arguments still compile, but then no number can
// pass IsValid.
FltRangeValidator::FltRangeValidator(double maximum, double minimum, wchar_t decimalSeparator)
    : OWL::TFilterValidator(OWL::TCharSet(L"-+eE0-9")), max_(maximum), min_(minimum),
      separator_(decimalSeparator ? decimalSeparator : UserDecimalSeparator()) {
  allowed_.Add(separator_);
}

// Both bounds are included. A text that passes the filter but holds no number, such as a lone "-",
// is judged as 0.
bool FltRangeValidator::IsValid(const wchar_t* text) {
  if (!OWL::TFilterValidator::IsValid(text)) return false;
  double value = ParseUserNumber(text, separator_);
  return value >= min_ && value <= max_;  // infinity and NaN fail
}

// Get moves the text into the double behind buffer, and Set writes the double as text. Any other
// direction touches neither and just answers the size; without voTransfer the answer is 0 and
// nothing is exchanged.
UINT FltRangeValidator::Transfer(wchar_t* text, UINT textSize, void* buffer, OWL::TTransferDirection direction) {
  if (!HasOption(OWL::voTransfer)) return 0;
  auto* value = static_cast<double*>(buffer);
  if (direction == OWL::TTransferDirection::Get && text) *value = ParseUserNumber(text, separator_);
  if (direction == OWL::TTransferDirection::Set && text && textSize > 0) std::swprintf(text, textSize, L"%lg", *value);
  return sizeof(double);
}

MVN::String FltRangeValidator::RangeMessage(const MVN::String& format) const {
  MVN::OFormatStringStream message(format);
  // The locale must be set before the numbers are streamed, since it decides their notation.
  message.imbue(MVN::LocaleInfo::Instance().UserLocale());
  message.Arg() << min_;
  message.EndArgument();
  message.Arg() << max_;
  message.EndArgument();
  return message.Str();
}

void FltRangeValidator::Error(OWL::TWindow*) {
  static MVN::String format;
  static bool loaded = false;
  MVN::String text = RangeMessage(LoadedOrDefault(nullptr, kRangeMessageId, kDefaultRangeMessage, format, loaded));
  OWL::TApplication* application = OWL::GetApplicationObject();
  const wchar_t* caption = application ? application->GetName().c_str() : L"";
  OWL::TWindow* mainWindow = application ? application->GetMainWindow() : nullptr;
  // The last active popup of the main window is the dialog in use, or the main window itself when
  // it has none. Owning the box by it keeps that dialog blocked while the box is open.
  HWND popup = mainWindow && mainWindow->GetHandle() ? ::GetLastActivePopup(mainWindow->GetHandle()) : nullptr;
  OWL::TWindow* owner = popup ? OWL::GetWindowPtr(popup) : nullptr;
  if (owner)
    MVN::ShowMessageBox(owner->GetHandle(), text, caption, MB_ICONEXCLAMATION | MB_OK);
  else
    MVN::ShowMessageBox(::GetActiveWindow(), text, caption, MB_TASKMODAL | MB_ICONEXCLAMATION);
}

namespace MVNControls {

FltRangeValidatorErrProv::FltRangeValidatorErrProv(double maximum, double minimum, ErrorProvider* provider,
                                                   wchar_t decimalSeparator)
    : FltRangeValidator(maximum, minimum, decimalSeparator), provider_(provider) {}

void FltRangeValidatorErrProv::Error(OWL::TWindow* owner) {
  if (!provider_) {
    FltRangeValidator::Error(owner);
    return;
  }
  static MVN::String title, format;
  static bool titleLoaded = false, formatLoaded = false;
  // These two texts come from this module's own table, unlike the message box text, which is
  // loaded with a null module.
  HINSTANCE module = ATL::CWindow::ModuleInstance();
  const MVN::String& heading = LoadedOrDefault(module, kProviderTitleId, kDefaultProviderTitle, title, titleLoaded);
  const MVN::String& pattern = LoadedOrDefault(module, kProviderFormatId, kDefaultRangeMessage, format, formatLoaded);
  provider_->SetError(heading, true, RangeMessage(pattern));
}

}  // namespace MVNControls

DEFINE_RESPONSE_TABLE1(ValidatingEdit, OWL::TEdit)
  EV_WM_CHAR,
  EV_MESSAGE(OWL::WM_CHILDINVALID, EvChildInvalid),
END_RESPONSE_TABLE;

ValidatingEdit::ValidatingEdit(OWL::TWindow* parent, int controlId) : OWL::TEdit(parent, controlId, kTextLimit) {
  RouteLayerMessageBoxes();
}

void ValidatingEdit::EvChar(UINT key, UINT repeatCount, UINT flags) {
  // The base class must handle the key first, so that IsValid sees the text with the new character
  // in it.
  OWL::TEdit::EvChar(key, repeatCount, flags);
  if (provider_ && IsValid(true)) provider_->SetError(MVN::String(), false, MVN::String());
}

LRESULT ValidatingEdit::EvChildInvalid(WPARAM wParam, LPARAM lParam) {
  // With a provider attached, the message ends here and the base class never handles it.
  return provider_ ? 0 : OWL::TEdit::EvChildInvalid(wParam, lParam);
}

DoubleEdit::DoubleEdit(OWL::TWindow* parent, int controlId, double minimum, double maximum)
    : ValidatingEdit(parent, controlId) {
  SetValidator(new FltRangeValidator(maximum, minimum));
}

// The text counts as a number only if parsing consumed something and stopped at the terminator:
// "12x" stops at the x and fails, and an empty text fails because nothing was consumed.
bool DoubleEdit::IsNumberText() {
  std::wstring text = GetWindowText().substr(0, kNumberTextLength);
  wchar_t* end = nullptr;
  std::wcstod(text.c_str(), &end);
  return end != text.c_str() && *end == L'\0';
}

void DoubleEdit::SetErrorProvider(MVNControls::ErrorProvider* provider) {
  ValidatingEdit::SetErrorProvider(provider);
  // The cast relies on the constructor and this method installing only FltRangeValidator or its
  // subclass. The bounds are read before SetValidator replaces the object that holds them.
  auto* current = static_cast<FltRangeValidator*>(GetValidator());
  double maximum = current->GetMax(), minimum = current->GetMin();
  if (provider)
    SetValidator(new MVNControls::FltRangeValidatorErrProv(maximum, minimum, provider));
  else
    SetValidator(new FltRangeValidator(maximum, minimum));
}

IntEdit::IntEdit(OWL::TWindow* parent, int controlId, long maximum) : ValidatingEdit(parent, controlId) {
  SetValidator(new OWL::TRangeValidator(1, maximum));
  // Serves an edit that this object creates itself; SetupWindow covers one made from a template.
  Attr.Style |= ES_NUMBER;
}

void IntEdit::SetupWindow() {
  ValidatingEdit::SetupWindow();
  ModifyStyle(0, ES_NUMBER);  // a template's edit keeps the template's styles otherwise
}

bool IntEdit::IsNumberText() {
  std::wstring text = GetWindowText().substr(0, kNumberTextLength);
  wchar_t* end = nullptr;
  // Base 10 is fixed, so "010" reads as 10 rather than as octal, and "0x10" fails at the x.
  std::wcstol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == L'\0';
}
