#pragma once
// The self-test the module offers the host: one test, and the record of a calculation over
// generated data that the host's test harness may run.
#include <cstdint>
#include <vector>

#include "foundation/String.h"
#include "hostbinding/calc/UnitTestBase.h"

namespace Vasora {

// A calculation over generated source channels.
struct CalculationFixture {
  CalculationFixture();
  ULONG calculationClass;                   // the host's formula-calculation class
  std::vector<MVN::String> sourceFormulas;  // one generated channel each
  std::vector<std::int32_t> sourceNumbers;
  MVN::String formula;  // the formula under test
  std::int32_t sampleCount;
  bool flag;
  std::int32_t count;
  std::vector<std::int32_t> further;
  std::vector<double> sampleRates;  // Hz, one per source
};

class ETB : public UnitTestBase {
 public:
  const CalculationFixture& Fixture() const { return fixture_; }

 protected:
  void FillOwner() override { SetOwner(L"vasora-developer"); }
  CalculationFixture fixture_;
};

class Vasora_Document : public ETB {
 protected:
  void PrepareTests() override;
  void FillOwner() override { SetOwner(L"vasora-document-tests"); }
  void SetUpTest() override;
};

}  // namespace Vasora
