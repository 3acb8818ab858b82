#include "platform/zef/UnitTestRegistry.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE UnitTestRegistry::Register(ZEF::IUnitTest* test) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!test) return E_POINTER;
    test->AddRef();
    tests_.push_back(test);
    MVN::IMVNString* owner = nullptr;
    test->GetOwner(&owner);
    log_.Add(L"selftest.register", TextOf(owner));
    if (owner) owner->Release();
    return S_OK;
  });
}

std::vector<UnitTestRegistry::Result> UnitTestRegistry::RunAll() {
  std::vector<Result> results;
  for (ZEF::IUnitTest* test : tests_) {
    MVN::IMVNString* owner = nullptr;
    test->GetOwner(&owner);
    std::wstring ownerText = TextOf(owner);
    if (owner) owner->Release();
    test->Prepare();
    LONG count = 0;
    test->GetCount(&count);
    for (LONG index = 0; index < count; ++index) {
      MVN::IMVNString* name = nullptr;
      MVN::IMVNString* message = nullptr;
      VARIANT_BOOL passed = VARIANT_FALSE;
      test->GetName(index, &name);
      HRESULT ran = test->Run(index);
      test->GetResult(&passed, &message);
      Result result{ownerText, TextOf(name), SUCCEEDED(ran) && passed != VARIANT_FALSE, TextOf(message)};
      if (name) name->Release();
      if (message) message->Release();
      log_.Add(L"selftest.run", result.owner + L" " + result.name + (result.passed ? L" passed" : L" failed") +
                                    (result.message.empty() ? L"" : L": " + result.message));
      results.push_back(result);
    }
  }
  return results;
}

void UnitTestRegistry::ReleaseModuleObjects() {
  std::vector<ZEF::IUnitTest*> tests;
  tests.swap(tests_);
  for (ZEF::IUnitTest* test : tests) test->Release();
}

}  // namespace ZefStandIn
