#include "platform/zef/UnitTestRegistry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE UnitTestRegistry::Register(ZEF::IUnitTest* test) {
  if (!test) return E_POINTER;
  test->AddRef();
  tests_.push_back(test);
  MVN::IMVNString* owner = nullptr;
  test->GetOwner(&owner);
  log_.Add(L"selftest.register", TextOf(owner));
  if (owner) owner->Release();
  return S_OK;
}

void UnitTestRegistry::ReleaseModuleObjects() {
  std::vector<ZEF::IUnitTest*> tests;
  tests.swap(tests_);
  for (ZEF::IUnitTest* test : tests) test->Release();
}

}  // namespace ZefStandIn
