/*
 * Supplies the default inputs of a calculation test and, at set-up, replaces them with a single
 * sine source and its formula.
 */
#include "analysis/module/SelfTestFixture.h"

#include "hostbinding/framework/FrameworkIds.h"

namespace Vasora {
namespace {
constexpr std::int32_t kFixtureSamples = 26123;
constexpr std::int32_t kFixtureCount = 3;
constexpr double kTestValue = 60.0;
constexpr double kFixtureRate = 1000.0;  // Hz
}  // namespace

CalculationFixture::CalculationFixture()
    : calculationClass(MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>::Id()),
      formula(L"NOT SET"),
      sampleCount(kFixtureSamples),
      flag(false),
      count(kFixtureCount) {}

void Vasora_Document::PrepareTests() {
  AddTest(L"Vasora_Document::TestCalculations", [] {});
  AddValue(kTestValue);
}

void Vasora_Document::SetUpTest() {
  // Starting from a fresh fixture drops what an earlier set-up appended, so the lists below do not
  // grow from run to run.
  fixture_ = CalculationFixture();
  fixture_.sourceFormulas.push_back(L"5*sin(10*t)");
  fixture_.sourceNumbers.push_back(0);
  // The 26123 in this text equals kFixtureSamples, which sampleCount keeps from the constructor;
  // changing one does not change the other.
  fixture_.formula = L"VSRegion(Ch1, PeakCyc(Ch1,0.5),0,0,0,26123)";
  fixture_.count = 1;
  fixture_.sampleRates.push_back(kFixtureRate);
}

}  // namespace Vasora
