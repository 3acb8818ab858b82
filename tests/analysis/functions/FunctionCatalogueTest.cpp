// The catalogue of the formula functions as the engine reads it from their class objects,
// and the class objects making their functions plain and aggregated.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "analysis/chancalc/CalcEnumNumericParamsClass.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "analysis/functions/VSAlign.h"
#include "analysis/functions/VSRegion.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "tests/analysis/functions/FunctionHost.h"
#include "tests/support/HostFixture.h"

namespace {

// The two kinds are separate bits, so they can be combined or masked out of each other in the
// source checks below.
constexpr ULONG kValues = 0x80000000;
constexpr ULONG kEvents = 0x40000000;

CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSAlign> alignClass(Vasora::kAlignInfo);
CalcEnums::CalcEnumNumericParamsClass<VSEnums::VSRegion> regionClass(Vasora::kRegionInfo);

// An owner for descriptions of functions whose class objects other tests build.
class NoOwner : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object is static and never deleted, so its count is a constant and descriptions may take
  // and drop references freely.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};
NoOwner noOwner;

// Takes over the caller's reference and releases it, so each text handed out by a description must
// pass through here exactly once. A null text, or one without characters, reads as empty.
std::wstring Text(MVN::IMVNString* text) {
  std::wstring result = text && text->GetText() ? text->GetText() : L"";
  if (text) text->Release();
  return result;
}

class FunctionCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }
};

// The bounds stand lower first here, while GetParamInfo hands out the upper one first.
struct Parameter {
  const wchar_t* name;
  ULONG kind;
  double lower, upper;
};

// What one catalogue entry must report. The sources are the leading parameters: the first
// sourceCount entries of parameters are inputs, and the rest are numbers with bounds.
struct Function {
  const Vasora::FunctionInfo& info;
  const wchar_t* name;
  const wchar_t* otherName;
  const GUID* group;
  ULONG number;
  ULONG sourceCount;
  ULONG firstKind, secondKind;
  std::vector<Parameter> parameters;
};

const std::vector<Function>& Catalogue() {
  // Built on the first call and kept. The sources carry 0 for both bounds. The lower bound of -2
  // for the average's maximum height leaves room for negative settings, such as the -1 written
  // when every cycle is good.
  static const std::vector<Function> functions = {
      {Vasora::kAlignInfo, L"VSAlignV", L"VSAlignA", &Vasora::GUID_VSAnalysisFunctions, 7, 2, kValues, kEvents,
       {{L"Source Channel", kValues, 0, 0}, {L"Events Channel", kEvents, 0, 0}}},
      {Vasora::kAverageInfo, L"VSAverage", L"VSAvg", &Vasora::GUID_VSAnalysisFunctions, 8, 2, kValues, kEvents,
       {{L"SourceChannel", kValues, 0, 0},
        {L"AlignEvents", kEvents, 0, 0},
        {L"NumToAvg", kEvents, 0, 10000},
        {L"Min Height", kEvents, 0, DBL_MAX},
        {L"Max Height", kEvents, -2, DBL_MAX},
        {L"Min Period (seconds)", kEvents, 0, DBL_MAX},
        {L"Max Period (seconds)", kEvents, -2, DBL_MAX}}},
      {Vasora::kShowAverageInfo, L"VSShowAverage", L"VSShowAvg", &Vasora::GUID_VSAnalysisFunctions, 9, 1, kValues,
       kEvents, {{L"VSAverageEvents", kEvents, 0, 0}}},
      {Vasora::kAnalysisInfo, L"VSAnalysisV", L"VSAnalysisA", &Vasora::GUID_VSAnalysisFunctions, 10, 2, kValues,
       kEvents,
       {{L"SourceChannel", kEvents, 0, 0},
        {L"ECGSourceChannel", kValues, 0, 0},
        {L"OutParamNum", kValues, 0, 16},
        {L"ForceEventsAtAvgStart", kValues, 0, 1},
        {L"UseB", kValues, 0, 1},
        {L"TauFitEnd", kValues, -DBL_MAX, DBL_MAX},
        {L"ECGMode", kValues, 0, 2},
        {L"UseEORNan", kValues, 0, 1},
        {L"DicroticNotch", kValues, 0, 1}}},
      {Vasora::kRegionInfo, L"VSRegion", L"VSRgn", &Vasora::GUID_VSAnalysisFunctions, 11, 2, 0, kEvents,
       {{L"SourceChannel", kValues, 0, 0},
        {L"EventSourceChannel", kEvents, 0, 0},
        {L"Start (record)", kEvents, -2147483648.0, 2147483647.0},
        {L"Start (sample)", kEvents, -2147483648.0, 2147483647.0},
        {L"End (record)", kEvents, -2147483648.0, 2147483647.0},
        {L"End (sample)", kEvents, -2147483648.0, 2147483647.0}}},
      {Vasora::kCommentInfo, L"VSComment", L"VSCom", &Vasora::GUID_VSCommentFunctions, 0, 1, 0, kEvents,
       {{L"EventSource", kEvents, 0, 0}, {L"CalcGenChan", kValues, 1, 32}, {L"CommentOutChan", kValues, 1, 32}}},
  };
  return functions;
}

TEST_F(FunctionCatalogueTest, EveryFunctionDescribesItsNamesIdsAndParameters) {
  for (const Function& f : Catalogue()) {
    // The description is made directly from the catalogue entry, with an owner that does nothing,
    // so functions without a class object in this test can be checked too.
    CalcEnums::NumericParamsDescription description(f.info, noOwner);
    SCOPED_TRACE(testing::Message() << "function " << std::string(f.name, f.name + wcslen(f.name)));
    ULONG count = 0;
    EXPECT_EQ(description.GetOtherNameCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    MVN::IMVNString* text = nullptr;
    EXPECT_EQ(description.GetOtherName(0, &text), S_OK);
    EXPECT_EQ(Text(text), f.otherName);

    ULONG id = 0, parameters = 0, sources = 0, first = 0, second = 0;
    // An assertion, because the texts and counts read afterwards are meaningful only if this call
    // succeeded.
    ASSERT_EQ(description.GetFunctionInfo(&text, &id, &parameters, &sources, &first, &second), S_OK);
    EXPECT_EQ(Text(text), f.name);
    ULONG again = 0;
    // Asked a second time to show that the id does not change between calls.
    description.GetFunctionInfo(&text, &again, &parameters, &sources, &first, &second);
    // Called only to release the second copy of the name.
    Text(text);
    EXPECT_EQ(id, again);
    // The id has two halves: the low 16 bits hold the function's number, 7 for VSAlignV, and the
    // high 16 bits must not be zero.
    EXPECT_EQ(id & 0xFFFF, f.number);
    EXPECT_NE(id >> 16, 0u);
    EXPECT_EQ(parameters, f.parameters.size());
    EXPECT_EQ(sources, f.sourceCount);
    EXPECT_EQ(first, f.firstKind);
    EXPECT_EQ(second, f.secondKind);

    for (ULONG i = 0; i < f.parameters.size(); ++i) {
      // Set to 1 beforehand so that an expected 0 proves the call wrote it.
      double upper = 1, lower = 1;
      ULONG kind = 1;
      ASSERT_EQ(description.GetParamInfo(i, &upper, &lower, &kind, &text), S_OK);
      EXPECT_EQ(Text(text), f.parameters[i].name);
      EXPECT_EQ(kind, f.parameters[i].kind) << i;
      EXPECT_EQ(lower, f.parameters[i].lower) << i;
      EXPECT_EQ(upper, f.parameters[i].upper) << i;
      if (i < f.sourceCount) {
        EXPECT_EQ(description.AcceptsSourceKind(i, f.parameters[i].kind), S_OK) << i;
        // Masking leaves the other kind: for a source of values, ~0x80000000 & 0xC0000000 is
        // 0x40000000. A wrong kind is answered with S_FALSE, which still counts as a success code,
        // so callers have to compare with S_OK.
        EXPECT_EQ(description.AcceptsSourceKind(i, ~f.parameters[i].kind & (kValues | kEvents)), S_FALSE) << i;
      }
    }
    double untouched = 42;
    // The index just past the last parameter. It has to be refused before anything is written, as
    // the 42 shows; the other outputs are null.
    EXPECT_EQ(description.GetParamInfo(static_cast<ULONG>(f.parameters.size()), &untouched, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(untouched, 42);
    // Both kinds are offered, so the refusal is due to the index, one past the last source, and
    // not to the kind.
    EXPECT_EQ(description.AcceptsSourceKind(f.sourceCount, kValues | kEvents), E_INVALIDARG);
  }
}

TEST_F(FunctionCatalogueTest, AClassObjectAnswersForItsFunction) {
  ZEF::ICalcEnumClass2* functions = &regionClass;
  MVN::COMPtr<ZEF::ICalcNumericParamsFuncClass> description;
  // The description is reached from the class object and leads back to it: the query below must
  // return the very pointer it started from.
  ASSERT_EQ(functions->QueryInterface(IID_ICalcNumericParamsFuncClass, description.OutVoid()), S_OK);
  ULONG count = 0;
  description->GetOtherNameCount(&count);
  EXPECT_EQ(count, 1u);
  MVN::COMPtr<ZEF::ICalcEnumClass2> back;
  EXPECT_EQ(description->QueryInterface(IID_ICalcEnumClass2, back.OutVoid()), S_OK);
  EXPECT_EQ(back.get(), functions);
  ULONG id = 0, flags = 1;
  functions->GetId(&id);
  // The full id, both halves, must equal the one the module computes from the group's GUID and the
  // number 11.
  EXPECT_EQ(id, (MsgIdClass<&Vasora::GUID_VSAnalysisFunctions, 11>::Id()));
  EXPECT_EQ(functions->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, 0u);
  // A pointer that is neither null nor valid, so the null found afterwards proves that the failing
  // call cleared its output.
  IUnknown* out = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(functions->Slot10(0, 0, 0, 0, 0, 0, 0, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  // Both calls return 1: the class object is static and does not count references, so releasing it
  // cannot destroy it.
  EXPECT_EQ(functions->AddRef(), 1u);
  EXPECT_EQ(functions->Release(), 1u);
}

TEST_F(FunctionCatalogueTest, FunctionsAreMadeOnlyWithAHostContext) {
  // Preset to a value that is not null, as is the pointer for the aggregated call, to show that a
  // refusal clears the output and leaves no stale pointer with the caller.
  ZEF::ICalcEnum* made = reinterpret_cast<ZEF::ICalcEnum*>(1);
  EXPECT_EQ(alignClass.CreateInstance(nullptr, &made), E_INVALIDARG);
  EXPECT_EQ(made, nullptr);
  IUnknown* aggregated = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(alignClass.CreateAggregated(nullptr, nullptr, &aggregated), E_INVALIDARG);
  EXPECT_EQ(aggregated, nullptr);

  auto context = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100});
  MVN::COMPtr<ZEF::ICalcEnum> function;
  // The same class object now succeeds, so the context alone made the difference.
  ASSERT_EQ(alignClass.CreateInstance(context.get(), function.Out()), S_OK);
  ULONG id = 0;
  function->GetClassId(&id);
  EXPECT_EQ(id & 0xFFFF, 7u);
  MVN::COMPtr<ZEF::IEnumEventEx> events;
  // A successful query shows that the function can be pulled as an event source, which agrees with
  // the output kind it reports below.
  EXPECT_EQ(function->QueryInterface(IID_IEnumEventEx, events.OutVoid()), S_OK);
  ULONG kind = 0;
  function->GetOutputKind(&kind);
  EXPECT_EQ(kind, ZEF::kOutputEvents);
  ULONG flags = 0;
  function->QueryFlags(0, 1, &flags);
  EXPECT_EQ(flags, 0x40000000u);
  function->QueryFlags(0, 0, &flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(function->GetCapabilities(&flags), S_OK);
  EXPECT_EQ(flags, 0x20000000u);
  EXPECT_EQ(function->Slot12(), S_FALSE);
  EXPECT_EQ(function->Slot13(), S_FALSE);
}

// An outer object that counts the references its aggregate forwards to it.
class Outer : public IUnknown {
 public:
  // Follows the COM rule for aggregation: the outer object answers for IUnknown itself, so the
  // whole has one identity, and passes other interfaces on to the inner object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  // Only counts and never deletes, because the object lives on the test's stack.
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  // A bare pointer that carries the reference from CreateAggregated; the test has to release it by
  // hand.
  IUnknown* inner = nullptr;
  ULONG count = 1;
};

TEST_F(FunctionCatalogueTest, AnAggregatedFunctionForwardsToItsOuterObject) {
  auto context = FunctionHost::Make<FunctionHost::Context>(std::vector<LONG>{100});
  // The function holds its context: the context's count shows the function's one deletion.
  auto contextCount = [&] {
    // Taking a reference and dropping it again returns the current count without changing it.
    context->AddRef();
    return context->Release();
  };
  const ULONG alone = contextCount();
  Outer outer;
  // With an outer object, the pointer handed out is the inner IUnknown, the one interface that
  // keeps a count of its own and controls the function's lifetime.
  ASSERT_EQ(regionClass.CreateAggregated(&outer, context.get(), &outer.inner), S_OK);
  EXPECT_EQ(contextCount(), alone + 1);
  ASSERT_NE(outer.inner, nullptr);
  IUnknown* self = nullptr;
  EXPECT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self)), S_OK);
  // Asked through the inner IUnknown, the function names itself and not the outer object;
  // otherwise the outer object could not reach it.
  EXPECT_EQ(self, outer.inner);
  self->Release();

  ZEF::ICalcEnum* function = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(&function)), S_OK);
  EXPECT_EQ(outer.count, 2u);  // the interface's reference went to the outer object
  function->AddRef();
  EXPECT_EQ(outer.count, 3u);
  IUnknown* identity = nullptr;
  function->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  // Asked through any other interface, the identity is the outer object's, as COM requires of an
  // aggregate.
  EXPECT_EQ(identity, &outer);
  identity->Release();
  function->Release();
  // Two releases, one for the AddRef above and one for the query that returned the interface; the
  // outer count is back at its initial 1.
  function->Release();
  EXPECT_EQ(outer.count, 1u);

  // A clone is a function of its own, not part of the outer object.
  MVN::COMPtr<ZEF::ICalcEnum> copy;
  // The function pointer is still valid although its references are gone: those were counted by
  // the outer object, and outer.inner keeps the function alive.
  ASSERT_EQ(function->Clone(copy.Out()), S_OK);
  EXPECT_EQ(outer.count, 1u);
  MVN::COMPtr<IUnknown> copyIdentity;
  copy->QueryInterface(IID_IUnknown, copyIdentity.OutVoid());
  EXPECT_NE(copyIdentity.get(), static_cast<IUnknown*>(&outer));
  // The copy is released by hand, before its scope ends, so that nothing of it can show in the
  // context's count checked below.
  copyIdentity.Release();
  copy.Release();
  // The last reference to the inner object: 0 means the function is deleted, and the context's
  // count then drops to where it began.
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(contextCount(), alone);

  IUnknown* plain = nullptr;
  // Without an outer object the same call makes an independent function that counts its own
  // references.
  ASSERT_EQ(regionClass.CreateAggregated(nullptr, context.get(), &plain), S_OK);
  MVN::COMPtr<ZEF::ICalcEnum> asFunction;
  EXPECT_EQ(plain->QueryInterface(IID_ICalcEnum, asFunction.OutVoid()), S_OK);
  // Released first, since this interface shares the count with plain; otherwise the release below
  // would not reach 0.
  asFunction.Release();
  EXPECT_EQ(plain->Release(), 0u);
  EXPECT_EQ(contextCount(), alone);
}

}  // namespace
