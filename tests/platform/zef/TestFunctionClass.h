#pragma once
// A formula function written for the engine's tests, with a class object of the formula
// function category that describes it by a descriptor of the test's choosing. Its running
// function passes the events of its source 1 through (its source 0 is read as values when
// there is one), and remembers what the engine gave it: the host context, the Load text, the
// sources of Setup and the positions it was started at.
#include <memory>
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace EngineTest {

struct Descriptor {
  std::wstring name, otherName;
  ULONG parameterCount = 2, sourceCount = 2;
  ULONG firstKind = ZEF::kKindSampleChannel, secondKind = ZEF::kKindEventChannel;
  double lower = -1e9, upper = 1e9;  // of every numeric parameter
};

// What the functions of one class were given, in order of creation.
struct Seen {
  std::vector<std::wstring> loadTexts;
  std::vector<IUnknown*> contexts;       // not counted
  std::vector<bool> contextGaveData;     // the context's data object was there
  std::vector<std::vector<bool>> sourcesGiven;  // per Setup: which sources were not null
  std::vector<LONG> starts;
  int stops = 0;
};

class TestFunctionClass : public ZefStandIn::HostObject<ZEF::ICalcEnumClass2, ZEF::ICalcNumericParamsFuncClass> {
 public:
  explicit TestFunctionClass(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

  // IZEFClassObject
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) override;
  // ICalcEnumClass2
  HRESULT STDMETHODCALLTYPE GetNameString(MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE GetDescription(MVN::IMVNString** description) override;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* host, ZEF::ICalcEnum** out) override;
  HRESULT STDMETHODCALLTYPE CreateAggregated(IUnknown*, IUnknown*, IUnknown** out) override;
  // ICalcNumericParamsFuncClass
  HRESULT STDMETHODCALLTYPE GetOtherNameCount(ULONG* count) override;
  HRESULT STDMETHODCALLTYPE GetOtherName(ULONG index, MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE GetFunctionInfo(MVN::IMVNString** name, ULONG* id, ULONG* parameterCount,
                                            ULONG* sourceCount, ULONG* firstKind, ULONG* secondKind) override;
  HRESULT STDMETHODCALLTYPE GetParamInfo(ULONG index, double* upper, double* lower, ULONG* kind,
                                         MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE AcceptsSourceKind(ULONG index, ULONG kinds) override;

  Seen& seen() { return seen_; }
  const Descriptor& descriptor() const { return descriptor_; }

 private:
  Descriptor descriptor_;
  Seen seen_;
};

}  // namespace EngineTest
