#pragma once
// The host's self-test registry: keeps the tests modules offer, to be listed and run.
#include <string>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class UnitTestRegistry : public HostObject<ZEF::IUnitTestRegistry> {
 public:
  explicit UnitTestRegistry(CallLog& log) : log_(log) {}
  ~UnitTestRegistry() override { ReleaseModuleObjects(); }

  HRESULT STDMETHODCALLTYPE Register(ZEF::IUnitTest* test) override;

  const std::vector<HostPtr<ZEF::IUnitTest>>& Tests() const { return tests_; }
  void ReleaseModuleObjects();

  // The outcome of one test of a registered fixture.
  struct Result {
    std::wstring owner;
    std::wstring name;
    bool passed;
    std::wstring message;
  };
  // Runs every test of every registered fixture, in order: each fixture is prepared, then
  // its tests are listed and run one by one. Each result is logged too.
  std::vector<Result> RunAll();

 private:
  CallLog& log_;
  std::vector<HostPtr<ZEF::IUnitTest>> tests_;
};

}  // namespace ZefStandIn
