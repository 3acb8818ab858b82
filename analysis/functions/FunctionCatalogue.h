#pragma once
// The catalogue of the module's formula functions: names, descriptions, framework ids and
// parameter lists, as the host's calculation engine reads them from the class objects.
#include <windows.h>

#include "hostbinding/calc/CalcDescriptors.h"

namespace Vasora {

struct FunctionParameter {
  const wchar_t* name;
  double lower;  // 0 / 0 for a source parameter: no range
  double upper;
};

struct FunctionInfo {
  CalcFunctionDescriptor& descriptor;
  const wchar_t* otherName;
  const FunctionParameter* parameters;
  ULONG parameterCount;
  ULONG sourceCount;  // the leading parameters that are sources
  // The two kind words of GetFunctionInfo; the first one also tells the engine whether the
  // parameter text starts with the index of the name the formula used.
  ULONG firstKind;
  ULONG secondKind;
  // The kind of parameter 0, and of every other parameter.
  ULONG firstParameterKind;
  ULONG otherParameterKind;

  ULONG ParameterKind(ULONG index) const { return index == 0 ? firstParameterKind : otherParameterKind; }
};

extern const FunctionInfo kAlignInfo;
extern const FunctionInfo kAverageInfo;
extern const FunctionInfo kShowAverageInfo;
extern const FunctionInfo kAnalysisInfo;
extern const FunctionInfo kRegionInfo;
extern const FunctionInfo kCommentInfo;

}  // namespace Vasora
