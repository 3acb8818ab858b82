/*
 * Collects the functions a formula may call into one list, finds them by folded name, and writes
 * the number text handed to a module function. The constructor puts in the host's entries first
 * and then asks each class object to describe itself; the list does not change afterwards, so
 * pointers returned by Find stay valid as long as the registry lives. List order settles clashes,
 * because Find returns the first match. Module entries hold counted interface pointers that the
 * destructor releases.
 */
#include "platform/zef/engine/FunctionRegistry.h"

#include <cfloat>

#include "platform/zef/CallLog.h"
#include "platform/zef/engine/FormulaParser.h"

namespace ZefStandIn::Engine {

namespace {

FunctionEntry HostEntry(HostFunctionKind kind, const wchar_t* name, ULONG minArguments, ULONG maxArguments,
                        ULONG sourceKind, std::vector<FunctionEntry::Bounds> numbers) {
  FunctionEntry entry;
  entry.names = {FoldCase(name)};
  entry.mainName = name;
  entry.host = kind;
  entry.sourceCount = 1;
  entry.minArguments = minArguments;
  entry.maxArguments = maxArguments;
  entry.sourceKinds = {sourceKind};
  // A placeholder for the source, so that bounds is indexed like the arguments: for SmoothSec,
  // bounds[0] is the source and bounds[1] the width.
  entry.bounds.push_back({0, 0});
  entry.bounds.insert(entry.bounds.end(), numbers.begin(), numbers.end());
  return entry;
}

// A string the class object handed out, read and released.
std::wstring Take(MVN::IMVNString* text) {
  std::wstring value = TextOf(text);
  if (text) text->Release();
  return value;
}

}  // namespace

FunctionRegistry::FunctionRegistry(const std::vector<IUnknown*>& classObjects) {
  // SmoothSec(values, width s), PeakCyc(values, height[, period s]), EventInterp(events[, mode]).
  entries_.push_back(HostEntry(HostFunctionKind::SmoothSec, L"SmoothSec", 2, 2, ZEF::kKindSampleChannel,
                               {{0, DBL_MAX}}));
  entries_.push_back(HostEntry(HostFunctionKind::PeakCyc, L"PeakCyc", 2, 3, ZEF::kKindSampleChannel,
                               {{0, DBL_MAX}, {0, DBL_MAX}}));
  entries_.push_back(HostEntry(HostFunctionKind::EventInterp, L"EventInterp", 1, 2, ZEF::kKindEventChannel,
                               {{-DBL_MAX, DBL_MAX}}));
  for (IUnknown* classObject : classObjects) AddModuleFunction(classObject);
}

// FunctionEntry holds raw pointers and does no counting itself, so the references taken in
// AddModuleFunction are given back here, once per entry. Host entries have null pointers.
FunctionRegistry::~FunctionRegistry() {
  for (FunctionEntry& entry : entries_) {
    if (entry.classObject) entry.classObject->Release();
    if (entry.parameters) entry.parameters->Release();
  }
}

// Adds an entry only for an object that has both interfaces and belongs to the category. Each
// early return before the entry is built must release what was queried so far.
void FunctionRegistry::AddModuleFunction(IUnknown* classObject) {
  if (!classObject) return;
  ZEF::ICalcEnumClass2* functionClass = nullptr;
  if (FAILED(classObject->QueryInterface(IID_ICalcEnumClass2, reinterpret_cast<void**>(&functionClass))) ||
      !functionClass)
    return;
  // Compared with S_OK, not tested with SUCCEEDED, because S_FALSE is a success code too.
  if (functionClass->IsCategory(&ZEF::CATID_FormulaFunctionClasses) != S_OK) {
    functionClass->Release();
    return;
  }
  ZEF::ICalcNumericParamsFuncClass* parameters = nullptr;
  if (FAILED(classObject->QueryInterface(IID_ICalcNumericParamsFuncClass, reinterpret_cast<void**>(&parameters))) ||
      !parameters) {
    functionClass->Release();
    return;
  }
  FunctionEntry entry;
  // The entry takes over the references QueryInterface counted, hence no AddRef and no Release on
  // this path.
  entry.classObject = functionClass;
  entry.parameters = parameters;
  MVN::IMVNString* name = nullptr;
  ULONG id = 0, parameterCount = 0, sourceCount = 0, secondKind = 0;
  if (FAILED(parameters->GetFunctionInfo(&name, &id, &parameterCount, &sourceCount, &entry.firstKind, &secondKind))) {
    Take(name);
    entries_.push_back(std::move(entry));  // released with the registry; never found
    entries_.back().names.clear();
    return;
  }
  entry.mainName = Take(name);
  // The main name must stay at index 0: Find subtracts 1 from the index to get -1 for it and 0 for
  // the first other name.
  entry.names.push_back(FoldCase(entry.mainName));
  ULONG others = 0;
  if (SUCCEEDED(parameters->GetOtherNameCount(&others)))
    for (ULONG i = 0; i < others; ++i) {
      MVN::IMVNString* other = nullptr;
      if (SUCCEEDED(parameters->GetOtherName(i, &other))) entry.names.push_back(FoldCase(Take(other)));
    }
  entry.sourceCount = sourceCount;
  // A module's function has no optional arguments: minimum and maximum are the same count, sources
  // included.
  entry.minArguments = entry.maxArguments = parameterCount;
  for (ULONG i = 0; i < parameterCount; ++i) {
    double upper = 0, lower = 0;
    ULONG kind = 0;
    MVN::IMVNString* parameterName = nullptr;
    // On failure both bounds are set back to 0, in case one was already written. An entry is still
    // pushed, which keeps bounds aligned with the parameters.
    if (FAILED(parameters->GetParamInfo(i, &upper, &lower, &kind, &parameterName))) upper = lower = 0;
    Take(parameterName);
    // GetParamInfo hands out upper before lower; Bounds stores lower first.
    entry.bounds.push_back({lower, upper});
  }
  entries_.push_back(std::move(entry));
}

// Searches main and other names alike. nameIndex is written only on a match.
const FunctionEntry* FunctionRegistry::Find(const std::wstring& name, int& nameIndex) const {
  std::wstring folded = FoldCase(name);
  // A module's function of the same name as the host's comes later and is not found.
  for (const FunctionEntry& entry : entries_)
    for (size_t i = 0; i < entry.names.size(); ++i)
      if (entry.names[i] == folded) {
        nameIndex = static_cast<int>(i) - 1;
        return &entry;
      }
  return nullptr;
}

// Looks each main name up again and keeps it only if Find comes back to the same entry. A module's
// function called "smoothsec" is thus left out, as the host's SmoothSec hides it.
std::vector<std::wstring> FunctionRegistry::MainNames() const {
  std::vector<std::wstring> names;
  for (const FunctionEntry& entry : entries_) {
    int index = 0;
    if (!entry.names.empty() && Find(entry.mainName, index) == &entry) names.push_back(entry.mainName);
  }
  return names;
}

// With the sample-channel bit set, name index -1 and numbers 0.5 and 2 give "-1 0.5 2"; without
// the bit the text is "0.5 2".
std::wstring ParameterText(ULONG firstKind, int nameIndex, const std::vector<double>& numbers) {
  std::wstring text;
  if (firstKind & ZEF::kKindSampleChannel) text = std::to_wstring(nameIndex);
  for (double number : numbers) text += (text.empty() ? L"" : L" ") + NumberText(number);
  return text;
}

}  // namespace ZefStandIn::Engine
