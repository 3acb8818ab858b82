#pragma once
// The host program's Channel menu over an opened recording: a formula channel (a text in the
// host's formula language, evaluated by the host's engine record by record into a new
// channel of the recording) and a calculated channel of a calculation class a module
// registered, with that class's own settings dialog.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/zef/include/ZefCalc.h"

namespace ZefStandIn {
class Framework;
class HostFileChain;
}  // namespace ZefStandIn

namespace Kymora {

class AddedChannels;

// Channel > Remove Channel: the added channels, each item the first id plus its channel's
// number up to the last id (grayed "(no added channels)" when there are none, or no
// recording: added null).
void ListAddedChannels(HMENU popup, const AddedChannels* added, UINT firstItem, UINT lastItem);

// The formula and the unit of a new channel, asked in the host's small dialog, which names
// the language's functions; add makes the channel, or says why not in error, and the dialog
// then stays open with the text and that message. True when a channel was added, false when
// cancelled.
using AddFormula = std::function<bool(const std::wstring& formula, const std::wstring& unit, std::wstring& error)>;
bool AskFormulaChannel(HWND owner, const std::vector<std::wstring>& functions, const AddFormula& add);

// The functions the formula language has (the host's and the modules'), by their main names.
std::vector<std::wstring> FormulaFunctionNames(ZefStandIn::Framework& framework);

// A new channel named after the formula with the values of the formula (its channels Ch1,
// Ch2, ... are the recording's, from 1) over every record; its index. -1 when the engine
// refuses the text or cannot run it over a record: nothing is added and error says why in
// the engine's words.
LONG AddFormulaChannel(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain, const std::wstring& formula,
                       const std::wstring& unit, std::wstring& error);

// The channels a formula names (n of Ch n, from 1); none when the engine refuses it.
std::vector<int> FormulaChannels(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain,
                                 const std::wstring& formula);

// The calculation classes the modules registered (not counted: the framework holds them),
// with their names, in registration order.
struct CalculationClass {
  ZEF::ICalculationClass* object;
  std::wstring name;
};
std::vector<CalculationClass> CalculationClasses(ZefStandIn::Framework& framework);

// Asks the class for its settings in its own dialog (owned by owner) and adds the calculated
// channel: its index; -1 when the user cancelled (error empty) or the channel could not be
// made (error says so).
LONG AddCalculationChannel(HWND owner, ZEF::IHostApplication* application, ZefStandIn::HostFileChain& chain,
                           ZEF::ICalculationClass* calculationClass, std::wstring& error);

}  // namespace Kymora
