/*
 * Answers the host's questions about one formula function from its catalogue record: names, id,
 * counts, parameter ranges and kinds. NumericParamsClassBase embeds the description and hands it
 * out for the parameter interface, while the description's own IUnknown calls go back to the class
 * object, so the two act as one COM object.
 */
#include "analysis/chancalc/CalcEnumNumericParamsClass.h"

namespace CalcEnums {

HRESULT STDMETHODCALLTYPE NumericParamsDescription::GetOtherNameCount(ULONG* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE NumericParamsDescription::GetOtherName(ULONG index, MVN::IMVNString** name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  if (index != 0) return E_INVALIDARG;  // the only other name
  return MVN::GuardedCall([&] { return MVN::String(info_.otherName).CopyTo(name); });
}

HRESULT STDMETHODCALLTYPE NumericParamsDescription::GetFunctionInfo(MVN::IMVNString** name, ULONG* id,
                                                                    ULONG* parameterCount, ULONG* sourceCount,
                                                                    ULONG* firstKind, ULONG* secondKind) {
  // All six outputs are required here, unlike in GetParamInfo, where a null pointer just skips
  // that value.
  if (!name || !id || !parameterCount || !sourceCount || !firstKind || !secondKind) return E_POINTER;
  *name = nullptr;
  return MVN::GuardedCall([&] {
    // Bound by reference, so the frameworkId passed on is the shared descriptor's own field and
    // not a copy's.
    CalcFunctionDescriptor& descriptor = info_.descriptor;
    *id = CachedFrameworkId(descriptor.idGroup, descriptor.number, descriptor.frameworkId);
    *parameterCount = info_.parameterCount;
    *sourceCount = info_.sourceCount;
    *firstKind = info_.firstKind;
    *secondKind = info_.secondKind;
    return MVN::String(descriptor.name).CopyTo(name);
  });
}

HRESULT STDMETHODCALLTYPE NumericParamsDescription::GetParamInfo(ULONG index, double* upper, double* lower,
                                                                 ULONG* kind, MVN::IMVNString** name) {
  if (index >= info_.parameterCount) return E_INVALIDARG;
  const Vasora::FunctionParameter& parameter = info_.parameters[index];
  if (upper) *upper = parameter.upper;
  if (lower) *lower = parameter.lower;
  if (kind) *kind = info_.ParameterKind(index);
  // The numbers are already delivered, so a caller that wants no name is done.
  if (!name) return S_OK;
  *name = nullptr;
  return MVN::GuardedCall([&] { return MVN::String(parameter.name).CopyTo(name); });
}

// Compares bit masks: a source of kind 6 asked about kinds 4 gives 6 & 4 = 4, so S_OK, while kinds
// 1 gives 0, so S_FALSE. S_FALSE is a success code, so a caller must compare with S_OK instead of
// using SUCCEEDED.
HRESULT STDMETHODCALLTYPE NumericParamsDescription::AcceptsSourceKind(ULONG index, ULONG kinds) {
  if (index >= info_.sourceCount) return E_INVALIDARG;
  return (info_.ParameterKind(index) & kinds) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE NumericParamsClassBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_ICalcNumericParamsFuncClass)) {
    *out = &description_;
    return S_OK;  // a static object: nothing to count
  }
  return CalcEnumClassBase2::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE NumericParamsClassBase::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = Descriptor().flags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE NumericParamsClassBase::Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                        IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

}  // namespace CalcEnums
