#include "platform/zef/UnitTestRegistry.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE UnitTestRegistry::Register(ZEF::IUnitTest* test) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!test) return E_POINTER;
    tests_.emplace_back(test);
    HostPtr<MVN::IMVNString> owner;
    test->GetOwner(owner.Out());
    log_.Add(L"selftest.register", TextOf(owner.get()));
    return S_OK;
  });
}

std::vector<UnitTestRegistry::Result> UnitTestRegistry::RunAll() {
  std::vector<Result> results;
  for (const HostPtr<ZEF::IUnitTest>& test : tests_) {
    HostPtr<MVN::IMVNString> owner;
    test->GetOwner(owner.Out());
    const std::wstring ownerText = TextOf(owner.get());
    test->Prepare();
    LONG count = 0;
    test->GetCount(&count);
    for (LONG index = 0; index < count; ++index) {
      HostPtr<MVN::IMVNString> name, message;
      VARIANT_BOOL passed = VARIANT_FALSE;
      test->GetName(index, name.Out());
      HRESULT ran = test->Run(index);
      test->GetResult(&passed, message.Out());
      Result result{ownerText, TextOf(name.get()), SUCCEEDED(ran) && passed != VARIANT_FALSE, TextOf(message.get())};
      log_.Add(L"selftest.run", result.owner + L" " + result.name + (result.passed ? L" passed" : L" failed") +
                                    (result.message.empty() ? L"" : L": " + result.message));
      results.push_back(result);
    }
  }
  return results;
}

void UnitTestRegistry::ReleaseModuleObjects() {
  // Emptied before the references go, so that a test released here finds the list settled.
  std::vector<HostPtr<ZEF::IUnitTest>> tests;
  tests.swap(tests_);
}

}  // namespace ZefStandIn
