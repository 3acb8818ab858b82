/*
 * Answers the calls by which an engine describes and creates a formula function, and records what
 * the engine hands over. TestFunctionClass replies from its Descriptor, and its CreateInstance
 * makes a PassFunction that writes into the same Seen. Setup takes the event source, Start passes
 * the position on to it, the enumerator calls go straight through to it, and Stop or a new Setup
 * lets it go. Without an event source the enumerator calls fall back to fixed answers.
 */
#include "tests/platform/zef/TestFunctionClass.h"

#include "platform/zef/CallLog.h"
#include "platform/zef/HostString.h"

namespace EngineTest {

namespace {

MVN::IMVNString* NewString(const std::wstring& text) {
  auto* string = new ZefStandIn::HostString(text);
  // This reference goes to the caller with the pointer, and the caller has to release it.
  string->AddRef();
  return string;
}

// Passes the events of source 1 through; event kind for every descriptor.
class PassFunction : public ZefStandIn::HostObject<ZEF::ICalcEnum, ZEF::IEnumEventEx> {
 public:
  explicit PassFunction(Seen& seen) : seen_(seen) {}
  ~PassFunction() override { Drop(); }
  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override { return *id = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** out) override { return ZefStandIn::NoObject(out); }
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString* text, ULONG* flags) override {
    seen_.loadTexts.push_back(ZefStandIn::TextOf(text));
    if (flags) *flags = 0x40000000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override { return *text = nullptr, E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override { return *out = nullptr, E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Setup(LONG, ULONG count, IUnknown** sources, ZEF::IUnitName**, double, ULONG) override {
    // The queries below overwrite both pointers, so a second Setup without a Stop between would
    // leak the references of the first.
    Drop();
    std::vector<bool> given;
    // Null sources are noted too: two sources of which the first is null give {false, true}.
    for (ULONG i = 0; i < count; ++i) given.push_back(sources[i] != nullptr);
    seen_.sourcesGiven.push_back(given);
    // Source 1 may be absent, null or without the event interface; events_ then stays null and
    // each forwarding method takes its other branch.
    if (count > 1 && sources[1]) sources[1]->QueryInterface(IID_IEnumEventEx, reinterpret_cast<void**>(&events_));
    // A second interface of the same source, with a reference of its own. A source that lacks it
    // can still be read, but Start is not passed on to it.
    if (events_) events_->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(&calculation_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Start(LONG position) override {
    seen_.starts.push_back(position);
    if (calculation_) calculation_->Start(position);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    ++seen_.stops;
    // After this Next reports no events until another Setup supplies a source.
    Drop();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG* flags) override { return *flags = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double* dt, ZEF::IUnitName** unit) override {
    *dt = 0;
    *unit = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override { return *flags = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override { return *kind = ZEF::kOutputEvents, S_OK; }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override { return *timebase = {1, 1, 0}, S_OK; }
  HRESULT STDMETHODCALLTYPE Next(ULONG bytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    // The count is written even without a source, so the caller doesn't read an unset value; the
    // position is left as it was.
    if (!events_) return *count = 0, S_FALSE;
    return events_->Next(bytes, limit, buffer, count, position);
  }
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG p, LONG s, LONG t) override {
    return events_ ? events_->Seek(backward, p, s, t) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    // With no source there is no position to report, so this fails, where Next and Seek answer
    // S_FALSE.
    return events_ ? events_->GetPosition(position) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    return events_ ? events_->Skip(count, skipped) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx** out) override { return *out = nullptr, E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override {
    return events_ ? events_->GetRecordSize(bytes) : (*bytes = 16, S_OK);
  }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override { return *id = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override { return events_ ? events_->GetIndex(index) : E_FAIL; }

 private:
  // Nulls both pointers after releasing them, so Setup, Stop and the destructor can each call it
  // in any order and more than once.
  void Drop() {
    if (events_) events_->Release();
    if (calculation_) calculation_->Release();
    events_ = nullptr;
    calculation_ = nullptr;
  }
  // Belongs to the class object that made this function. No reference is held on that object, so
  // it has to outlive the function.
  Seen& seen_;
  ZEF::IEnumEventEx* events_ = nullptr;
  ZEF::ICalcEnum* calculation_ = nullptr;
};

}  // namespace

// GetFunctionInfo gives the same id; change the two together.
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetId(ULONG* id) { return *id = 0x7F000001, S_OK; }
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetCategory(const GUID** category) {
  *category = &ZEF::CATID_FormulaFunctionClasses;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetName(BSTR* name) {
  ZefStandIn::ReplaceBstr(name, descriptor_.name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::IsCategory(const GUID* category) {
  // A null category is answered with S_FALSE and not dereferenced.
  return category && IsEqualGUID(*category, ZEF::CATID_FormulaFunctionClasses) ? S_OK : S_FALSE;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetNameString(MVN::IMVNString** name) {
  *name = NewString(descriptor_.name);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetDescription(MVN::IMVNString** description) {
  *description = NewString(L"a test function");
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetFlags(ULONG* flags) { return *flags = 0, S_OK; }
HRESULT STDMETHODCALLTYPE TestFunctionClass::Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown** out) {
  *out = nullptr;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::CreateInstance(IUnknown* host, ZEF::ICalcEnum** out) {
  *out = nullptr;
  // Recorded before any check, so a null host leaves an entry as well. No reference is taken: the
  // pointer serves for comparison, not for calls.
  seen_.contexts.push_back(host);
  bool gaveData = false;
  ZEF::ICalcHostContext* context = nullptr;
  if (host && SUCCEEDED(host->QueryInterface(IID_ICalcHostContext, reinterpret_cast<void**>(&context)))) {
    IUnknown* data = nullptr;
    // Success alone is not enough: a call that succeeds but gives a null object counts as no data.
    gaveData = SUCCEEDED(context->GetDataObject(&data)) && data;
    if (data) data->Release();
    context->Release();
  }
  // Pushed before the null host is refused, so that contexts and contextGaveData stay the same
  // length and share their indexes.
  seen_.contextGaveData.push_back(gaveData);
  if (!host) return E_FAIL;
  auto* function = new PassFunction(seen_);
  function->AddRef();
  *out = function;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::CreateAggregated(IUnknown*, IUnknown*, IUnknown** out) {
  *out = nullptr;
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetOtherNameCount(ULONG* count) { return *count = 1, S_OK; }
// The index is ignored, as GetOtherNameCount announces a single name.
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetOtherName(ULONG, MVN::IMVNString** name) {
  *name = NewString(descriptor_.otherName);
  return S_OK;
}
// Writes through every pointer unchecked, unlike GetParamInfo, so the caller has to pass them all.
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetFunctionInfo(MVN::IMVNString** name, ULONG* id, ULONG* parameterCount,
                                                             ULONG* sourceCount, ULONG* firstKind, ULONG* secondKind) {
  *name = NewString(descriptor_.name);
  *id = 0x7F000001;
  *parameterCount = descriptor_.parameterCount;
  *sourceCount = descriptor_.sourceCount;
  *firstKind = descriptor_.firstKind;
  *secondKind = descriptor_.secondKind;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::GetParamInfo(ULONG index, double* upper, double* lower, ULONG* kind,
                                                          MVN::IMVNString** name) {
  if (index >= descriptor_.parameterCount) return E_INVALIDARG;
  bool source = index < descriptor_.sourceCount;
  // The first sourceCount parameters are sources and get 0 for both limits. With three parameters
  // and two sources, p0 and p1 get 0 and p2 gets the descriptor's limits.
  if (upper) *upper = source ? 0 : descriptor_.upper;
  if (lower) *lower = source ? 0 : descriptor_.lower;
  if (kind) *kind = index == 0 ? ZEF::kKindSampleChannel : ZEF::kKindEventChannel;
  if (name) *name = NewString(L"p" + std::to_wstring(index));
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TestFunctionClass::AcceptsSourceKind(ULONG index, ULONG kinds) {
  if (index >= descriptor_.sourceCount) return E_INVALIDARG;
  // Source 0 takes values; the others events.
  ULONG kind = index == 0 && descriptor_.sourceCount > 1 ? ZEF::kKindSampleChannel : ZEF::kKindEventChannel;
  // The kinds are a set of bits, and one in common is enough. A function with a single source
  // takes events there, since the value kind needs more than one source.
  return (kind & kinds) ? S_OK : S_FALSE;
}

}  // namespace EngineTest
