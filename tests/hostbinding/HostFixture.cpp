#include "tests/hostbinding/HostFixture.h"

#include <gtest/gtest.h>

namespace HostFixture {
namespace {

ZefStandIn::ZefHost* host = nullptr;

// OLE for the whole program, on the test thread, as a host program starts it.
class OleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(OleInitialize(nullptr), S_OK); }
  void TearDown() override {
    if (host) {
      host->ReleaseModuleObjects();
      host->RevokeClassObjects();
    }
    OleUninitialize();
  }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace

bool Exists() { return host != nullptr; }

ZefStandIn::ZefHost& Host() {
  if (!host) {
    host = new ZefStandIn::ZefHost;  // lives until the process ends: the getters keep bare pointers
    EXPECT_EQ(host->RegisterClassObjects(), S_OK);
  }
  return *host;
}

}  // namespace HostFixture
