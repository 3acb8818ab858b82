// The self-test base, listed and run by the stand-in's unit-test registry, and its answers to
// indexes and pointers the host gets wrong.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/calc/UnitTestBase.h"
#include "tests/support/HostFixture.h"

namespace {

// Four tests with four different ends, and a record of the calls made. The base calls the hooks
// below; the order of the AddTest calls fixes the indexes 0 to 3 used by the tests.
class Fixture : public UnitTestBase {
 public:
  std::vector<std::string> calls;

 protected:
  void PrepareTests() override {
    AddTest(L"Fixture::Passes", [this] { calls.push_back("passes"); });
    AddTest(L"Fixture::Fails", [this] {
      calls.push_back("fails");
      throw UnitTestException(L"expected 2, got 3");
    });
    // Neither this test nor the next records a call, so each shows up in the call list only by its
    // setup.
    AddTest(L"Fixture::RunsOutOfMemory", [] { throw std::bad_alloc(); });
    AddTest(L"Fixture::MeetsAnError", [] { throw XMVN(L"stream ended", E_FAIL); });
    AddValue(60.0);
  }
  void FillOwner() override { SetOwner(L"fixture owner"); }
  void SetUpTest() override { calls.push_back("setup"); }
  void TearDownTest() override { calls.push_back("teardown"); }
};

TEST(UnitTestBase, TheRegistryListsAndRunsEveryTest) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  MVN::COMPtr<Fixture> fixture(new Fixture);
  // The log line carries the owner's name, so FillOwner has run by the time the registration is
  // logged.
  ASSERT_EQ(GetUnitTestRegistry()->Register(fixture.get()), S_OK);
  EXPECT_EQ(host.log().LinesOf(L"selftest.register"), std::vector<std::wstring>{L"selftest.register fixture owner"});

  std::vector<ZefStandIn::UnitTestRegistry::Result> results = host.unitTests().RunAll();
  struct Expected {
    const wchar_t* name;
    bool passed;
    std::wstring message;
  };
  const Expected expected[] = {
      {L"Fixture::Passes", true, L""},
      {L"Fixture::Fails", false, L"expected 2, got 3"},
      {L"Fixture::RunsOutOfMemory", false, L"std::bad_alloc"},
      {L"Fixture::MeetsAnError", false, XMVN(L"stream ended", E_FAIL).Message().c_str()},
  };
  // Checked with ASSERT because the loop indexes expected by the number of results.
  ASSERT_EQ(results.size(), std::size(expected));
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].owner, L"fixture owner");
    EXPECT_EQ(results[i].name, expected[i].name);
    EXPECT_EQ(results[i].passed, expected[i].passed) << i;
    EXPECT_EQ(results[i].message, expected[i].message) << i;
  }
  // A failing test ends its run: no teardown after it.
  EXPECT_EQ(fixture->calls, (std::vector<std::string>{"setup", "passes", "teardown", "setup", "fails", "setup", "setup"}));
  host.unitTests().ReleaseModuleObjects();
}

TEST(UnitTestBase, EachRunResetsTheResultOfTheLast) {
  MVN::COMPtr<Fixture> fixture(new Fixture);
  // No registry is involved here, so the test has to build the list itself before it runs anything
  // by index.
  fixture->Prepare();
  VARIANT_BOOL passed = VARIANT_TRUE;
  MVN::String message;
  // The failing test runs first, so that its flag and message are there to be overwritten by the
  // passing one.
  fixture->Run(1);
  fixture->GetResult(&passed, MVN::StringInterfaceOut(message));
  EXPECT_EQ(passed, VARIANT_FALSE);
  EXPECT_EQ(message, L"expected 2, got 3");
  fixture->Run(0);
  fixture->GetResult(&passed, MVN::StringInterfaceOut(message));
  EXPECT_EQ(passed, VARIANT_TRUE);
  EXPECT_TRUE(message.IsEmpty());
}

TEST(UnitTestBase, IndexesBeyondTheListsAndNullPointersAreRefused) {
  MVN::COMPtr<Fixture> fixture(new Fixture);
  fixture->Prepare();
  LONG count = 0;
  EXPECT_EQ(fixture->GetCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(fixture->GetCount(nullptr), E_FAIL);
  // The two indexes lie just outside the valid range of 0 to 3, one on each side.
  for (LONG index : {-1L, 4L}) {
    EXPECT_EQ(fixture->Run(index), E_INVALIDARG) << index;
    // Starts as an invalid pointer to show that a refused call still sets the name to null.
    MVN::IMVNString* name = reinterpret_cast<MVN::IMVNString*>(1);
    EXPECT_EQ(fixture->GetName(index, &name), E_INVALIDARG) << index;
    EXPECT_EQ(name, nullptr);
  }
  double value = 0;
  EXPECT_EQ(fixture->GetValue(0, &value), S_OK);
  EXPECT_EQ(value, 60.0);
  EXPECT_EQ(fixture->GetValue(1, &value), E_INVALIDARG);  // one value, four tests
  EXPECT_EQ(fixture->GetValue(0, nullptr), E_POINTER);
  EXPECT_EQ(fixture->GetName(0, nullptr), E_POINTER);
  VARIANT_BOOL passed;
  EXPECT_EQ(fixture->GetResult(&passed, nullptr), E_POINTER);
  EXPECT_EQ(fixture->GetOwner(nullptr), E_POINTER);
  // The refused runs stopped before the setup hook, so nothing was recorded.
  EXPECT_TRUE(fixture->calls.empty());
}

}  // namespace
