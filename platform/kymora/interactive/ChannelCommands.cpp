/*
 * Builds new channels for an opened recording, either from a formula text or from a registered
 * calculation class, and fills the menu and dialog that offer them. A formula is loaded into an
 * engine calculation, the channels it names are opened as sources, and each record is run into its
 * own vector of floats. Only when every record has succeeded is the channel added and the vectors
 * stored in it. Failures come back as false or -1 with a text in error; a cancelled settings
 * dialog gives -1 with error empty.
 */
#include "platform/kymora/interactive/ChannelCommands.h"

#include <cstdio>
#include <limits>

#include "platform/kymora/interactive/AddedChannels.h"
#include "platform/kymora/interactive/HostDialog.h"
#include "platform/kymora/interactive/HostDialogIds.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "platform/zef/engine/FunctionRegistry.h"

namespace Kymora {

namespace {

using ZefStandIn::HostPtr;

// The whole of a record's samples, as the host's readers give them.
constexpr ULONG kRecordSamples = 0xC0001100;
constexpr LONG kToRecordEnd = 0x7FFFFFFF;

// The result code is appended as eight hex digits, so E_FAIL ends the text with (0x80004005).
std::wstring ResultText(const wchar_t* what, HRESULT result) {
  wchar_t text[160];
  std::swprintf(text, 160, L"%ls (0x%08lX)", what, static_cast<unsigned long>(result));
  return text;
}

// The host's engine with the formula loaded over the chain's data; false with the engine's
// words in error.
bool LoadFormula(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain, const std::wstring& formula,
                 HostPtr<ZEF::ICalcEnum>& calculation, std::wstring& error) {
  IUnknown* site = static_cast<ZEF::IHostDataObject*>(&chain.Site());
  HRESULT made = ZefStandIn::CreateFormulaCalculation(framework, site, calculation.Out());
  // A success code without an object counts as a failure too, because the next steps call through
  // the pointer.
  if (FAILED(made) || !calculation) {
    error = ResultText(L"The host's engine could not be started", made);
    return false;
  }
  HostPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(formula));
  if (FAILED(calculation->Load(text.get(), nullptr))) {
    // The words come from the engine's own class, not from ICalcEnum, so the cast relies on
    // CreateFormulaCalculation having made an Engine::Calculation. They are copied out before the
    // caller lets go of the calculation.
    error = static_cast<ZefStandIn::Engine::Calculation*>(calculation.get())->Error();
    return false;
  }
  return true;
}

// The formula's values over one record, as many as the record has samples; false with the
// engine's words in error.
bool EvaluateRecord(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain, const std::wstring& formula,
                    LONG record, std::vector<float>& values, std::wstring& error) {
  // Each call makes and loads its own calculation, so nothing the engine keeps while running
  // passes from one record to the next.
  ZefStandIn::HostRecording& recording = chain.Recording();
  HostPtr<ZEF::ICalcEnum> calculation;
  if (!LoadFormula(framework, chain, formula, calculation, error)) return false;
  auto* engine = static_cast<ZefStandIn::Engine::Calculation*>(calculation.get());
  // Each channel the text names reads the record through its own source (Ch n is channel n - 1).
  std::vector<HostPtr<IUnknown>> sources;
  // The plain pointers Setup takes, in the order of engine->Channels(). The entries of sources
  // hold the references until this function returns; growing that vector moves the holders but not
  // the objects, so the pointers here stay good.
  std::vector<IUnknown*> raw;
  for (int channel : engine->Channels()) {
    // With two channels in the recording, Ch2 passes and is opened as index 1, while Ch0 and Ch3
    // are refused before any source is made for them.
    if (channel < 1 || channel > recording.ChannelCount()) {
      error = L"The recording has no channel Ch" + std::to_wstring(channel) + L".";
      return false;
    }
    // Both ends name the same record, so the source covers this record alone.
    ZEF::SamplePosition from = {0, record}, to = {kToRecordEnd, record};
    sources.emplace_back();
    HRESULT opened = static_cast<ZEF::IHostChannelData*>(&recording)
                         ->CreateSource(kRecordSamples, channel - 1, &from, &to, 0, sources.back().Out());
    if (FAILED(opened)) {
      error = ResultText(L"The channel cannot be read", opened);
      return false;
    }
    raw.push_back(sources.back().get());
  }
  double interval = 0;
  recording.GetSampleInterval(record, &interval);
  // Setup must come before Start, and a failed Setup skips Start. Either failure leaves its reason
  // in the engine.
  if (FAILED(calculation->Setup(record, static_cast<ULONG>(raw.size()), raw.data(), nullptr, interval, 0)) ||
      FAILED(calculation->Start(0))) {
    error = engine->Error();
    return false;
  }
  // The values are read through a second interface of the same calculation. When it is not
  // offered, the calculation has already been started, so it is stopped before leaving.
  auto output = HostPtr<ZEF::IEnumFloatEx>::Query(calculation.get());
  if (!output) {
    calculation->Stop();
    error = L"The formula gives no values (a channel needs a value at every sample).";
    return false;
  }
  values.assign(recording.Data().records[static_cast<size_t>(record)].Length(), 0.0f);
  ULONG filled = 0;
  // Next may deliver the values in parts. For 1000 samples of which the first call writes 400, the
  // second call asks for 600 and writes from position 400 on.
  while (filled < values.size()) {
    ULONG written = 0;
    HRESULT next = output->Next(static_cast<ULONG>(values.size()) - filled, values.data() + filled, &written);
    // Added before the result is tested, so that values delivered together with an end code still
    // count. A call that writes nothing ends the loop, which could otherwise run forever.
    filled += written;
    if (FAILED(next) || next != S_OK || written == 0) break;
  }
  calculation->Stop();
  // Where the formula ends before the record does (a function's warm-up), the channel has no value.
  for (size_t i = filled; i < values.size(); ++i) values[i] = std::numeric_limits<float>::quiet_NaN();
  return true;
}

// Counts the terminating null, so a field gives at most 1023 characters and a longer text is cut
// there.
constexpr int kFormulaCapacity = 1024;

}  // namespace

void ListAddedChannels(HMENU popup, const AddedChannels* added, UINT firstItem, UINT lastItem) {
  while (::GetMenuItemCount(popup) > 0) ::DeleteMenu(popup, 0, MF_BYPOSITION);
  // An item's command id is firstItem plus the channel number. With ids 500 to 509, channel 9 gets
  // 509 and channel 10 is left out, since its id would belong to another command. The subtraction
  // is unsigned, so lastItem must not be below firstItem.
  if (added)
    for (const AddedChannels::Listed& channel : added->List())
      if (static_cast<UINT>(channel.channel) <= lastItem - firstItem)
        ::AppendMenuW(popup, MF_STRING, firstItem + static_cast<UINT>(channel.channel), channel.title.c_str());
  // Decided by the menu's own count, so the placeholder also appears when every added channel fell
  // outside the id range.
  if (::GetMenuItemCount(popup) == 0) ::AppendMenuW(popup, MF_STRING | MF_GRAYED, 0, L"(no added channels)");
}

bool AskFormulaChannel(HWND owner, const std::vector<std::wstring>& functions, const AddFormula& add) {
  std::wstring offered;
  for (const std::wstring& name : functions) offered += (offered.empty() ? L"" : L", ") + name;
  const std::wstring help = L"Functions: " + offered +
                            L". A formula is one function over channels and numbers, such as SmoothSec(Ch1, 0.01): "
                            L"the language has no arithmetic operators (+ - * /).";
  return RunHostDialog(
      owner, IDD_HOST_FORMULA_CHANNEL,
      [&](HWND dialog) {
        wchar_t text[kFormulaCapacity] = {};
        ::GetDlgItemTextW(dialog, IDC_HOST_FORMULA, text, kFormulaCapacity);
        // Copied now because the same buffer takes the unit next.
        const std::wstring formula = text;
        ::GetDlgItemTextW(dialog, IDC_HOST_FORMULA_UNIT, text, kFormulaCapacity);
        std::wstring error;
        // The channel is made while the dialog is still open, so a refusal can be shown beside the
        // text that caused it.
        if (add(formula, text, error)) return true;
        const std::wstring message = L"The formula cannot make a channel: " + error;
        ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA_MESSAGE, message.c_str());
        ::SetFocus(::GetDlgItem(dialog, IDC_HOST_FORMULA));
        return false;
      },
      [&](HWND dialog) { ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA_FUNCTIONS, help.c_str()); });
}

std::vector<std::wstring> FormulaFunctionNames(ZefStandIn::Framework& framework) {
  // The registry is built anew from the framework's class objects at each call, so the names
  // follow what is registered at that moment.
  return ZefStandIn::Engine::FunctionRegistry(framework.ClassObjects()).MainNames();
}

LONG AddFormulaChannel(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain, const std::wstring& formula,
                       const std::wstring& unit, std::wstring& error) {
  error.clear();
  ZefStandIn::HostRecording& recording = chain.Recording();
  // Every record evaluated first: a text the engine refuses anywhere adds nothing.
  std::vector<std::vector<float>> records(static_cast<size_t>(recording.RecordCount()));
  for (LONG record = 0; record < recording.RecordCount(); ++record)
    if (!EvaluateRecord(framework, chain, formula, record, records[static_cast<size_t>(record)], error)) return -1;
  // From here on no formula is evaluated; the values computed above are only copied in, each
  // record from its sample 0.
  LONG channel = recording.AddChannel(formula, unit);
  for (LONG record = 0; record < recording.RecordCount(); ++record) {
    const std::vector<float>& values = records[static_cast<size_t>(record)];
    recording.StoreCalculatedValues(channel, record, 0, static_cast<ULONG>(values.size()), values.data());
  }
  return channel;
}

std::vector<int> FormulaChannels(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain,
                                 const std::wstring& formula) {
  HostPtr<ZEF::ICalcEnum> calculation;
  std::wstring error;
  // The formula is loaded but not set up or started, so no samples are read for it here. The
  // engine's error text is dropped, and the numbers are not compared with the recording's channel
  // count, as EvaluateRecord does.
  if (!LoadFormula(framework, chain, formula, calculation, error)) return {};
  return static_cast<ZefStandIn::Engine::Calculation*>(calculation.get())->Channels();
}

std::vector<CalculationClass> CalculationClasses(ZefStandIn::Framework& framework) {
  std::vector<CalculationClass> classes;
  for (IUnknown* classObject : framework.ClassObjects()) {
    auto calculationClass = HostPtr<ZEF::ICalculationClass>::Query(classObject);
    // Class objects of other kinds share the framework's list and are passed over.
    if (!calculationClass) continue;
    MVN::IMVNString* name = nullptr;
    std::wstring text;
    // The string arrives with a reference that is released here once its text is copied. A class
    // that gives no name is still listed, with an empty one.
    if (SUCCEEDED(calculationClass->GetNameString(&name)) && name) {
      text = ZefStandIn::TextOf(name);
      name->Release();
    }
    // The reference taken by the query ends with this pass of the loop; the stored pointer is good
    // only as long as the framework holds the class object.
    classes.push_back({calculationClass.get(), text});
  }
  return classes;
}

LONG AddCalculationChannel(HWND owner, ZEF::IHostApplication* application, ZefStandIn::HostFileChain& chain,
                           ZEF::ICalculationClass* calculationClass, std::wstring& error) {
  error.clear();
  ZefStandIn::HostRecording& recording = chain.Recording();
  HostPtr<ZEF::IPersistObject> settings;
  HRESULT edited = calculationClass->EditSettings(owner, application, static_cast<ZEF::IHostDataObject*>(&chain.Site()),
                                                  static_cast<ZEF::IHostSelection*>(&chain.View()),
                                                  recording.ChannelCount(), 0, nullptr, settings.Out());
  // S_FALSE is a success code, so the FAILED test below would let it through. It is tested first,
  // and error stays empty to tell a cancel from a failure.
  if (edited == S_FALSE) return -1;
  if (FAILED(edited) || !settings) {
    error = ResultText(L"The calculation's settings could not be made", edited);
    return -1;
  }
  HRESULT result = S_OK;
  LONG channel = recording.AddCalculatedChannel(calculationClass, settings.get(), &result);
  if (channel < 0) error = ResultText(L"The calculated channel could not be made", result);
  return channel;
}

}  // namespace Kymora
