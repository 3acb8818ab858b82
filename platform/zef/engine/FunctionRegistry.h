#pragma once
// The functions of the formula language: the host's own and those of the formula-function
// class objects registered with the framework (the category CATID_FormulaFunctionClasses,
// described through ICalcNumericParamsFuncClass). Names are matched without regard to case.
#include <string>
#include <vector>

#include "platform/zef/include/Zef.h"

namespace ZefStandIn::Engine {

enum class HostFunctionKind { None, SmoothSec, PeakCyc, EventInterp };

struct FunctionEntry {
  std::vector<std::wstring> names;  // folded; the main name first, then the other names
  std::wstring mainName;            // as the class object gives it, for messages
  HostFunctionKind host = HostFunctionKind::None;
  ZEF::ICalcEnumClass2* classObject = nullptr;          // counted; a module's function
  ZEF::ICalcNumericParamsFuncClass* parameters = nullptr;  // counted
  ULONG sourceCount = 0;
  ULONG minArguments = 0, maxArguments = 0;
  ULONG firstKind = 0;
  struct Bounds {
    double lower, upper;
  };
  std::vector<Bounds> bounds;    // of every parameter (sources: unused)
  std::vector<ULONG> sourceKinds;  // of the host functions' sources
};

class FunctionRegistry {
 public:
  // The host's functions and those of the class objects (others are passed over).
  explicit FunctionRegistry(const std::vector<IUnknown*>& classObjects);
  ~FunctionRegistry();
  FunctionRegistry(const FunctionRegistry&) = delete;
  FunctionRegistry& operator=(const FunctionRegistry&) = delete;

  // The function of a name and which of its names it is (-1 the main name, i its other
  // name i); null for none.
  const FunctionEntry* Find(const std::wstring& name, int& nameIndex) const;
  // The main name of every function that can be found, the host's first.
  std::vector<std::wstring> MainNames() const;

 private:
  void AddModuleFunction(IUnknown* classObject);
  std::vector<FunctionEntry> entries_;
};

// The parameter text of a module function's Load: its numbers in order, blank-separated,
// with the index of the name used first when the first kind word has kKindSampleChannel.
std::wstring ParameterText(ULONG firstKind, int nameIndex, const std::vector<double>& numbers);

}  // namespace ZefStandIn::Engine
