// The work per cycle allocates nothing: the document's detection with its cycle comments, and
// every measurement through the host's engine, make as many heap blocks for a long recording
// as for a short one, but for the few that their growing stores take. A block per cycle costs
// a search of a heap that long runs leave fragmented, and that cost grows with the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "analysis/document/Doc.h"
#include "analysis/document/DocumentClasses.h"
#include "analysis/functions/FormulaText.h"
#include "analysis/measure/CycleMeasurements.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostRecording.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/analysis/functions/EngineRun.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {

std::atomic<std::size_t> allocations{0};

void* Allocate(std::size_t bytes) {
  allocations.fetch_add(1);
  if (void* block = std::malloc(bytes ? bytes : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

// This program's heap blocks are counted.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1);
  return std::malloc(bytes ? bytes : 1);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

constexpr double kRate = 1000.0;

// Heap blocks made by work.
template <class Work>
std::size_t BlocksOf(Work&& work) {
  const std::size_t before = allocations.load();
  work();
  return allocations.load() - before;
}

struct Blocks {
  std::size_t detection;
  std::size_t measurement;
};

struct Case {
  const char* name;
  bool arterial;
  bool ecg;  // the end of diastole from the ECG channel
};

// The module's document over a synthetic recording of `cycles` beats, analysed with its cycle
// comments, then every measurement of the pressure type pulled through the engine.
Blocks Analyse(const Case& c, int cycles) {
  EngineFunctions::Register();
  const Synthetic::ArterialWaveform artery(Synthetic::HumanArtery());
  const Synthetic::VentricularWaveform ventricle(Synthetic::HumanVentricle());
  const Synthetic::Waveform& pressure = c.arterial ? static_cast<const Synthetic::Waveform&>(artery) : ventricle;
  const double seconds = cycles * pressure.Period();
  ZefStandIn::Rec::RecordingData data;
  data.channels.push_back({"Pressure", "mmHg"});
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 1 / kRate;
  record.samples.push_back(Synthetic::Sample(pressure, kRate, 0.0, seconds));
  if (c.ecg) {
    data.channels.push_back({"ECG", "mV"});
    std::vector<float> lead(record.samples[0].size());
    for (size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<float>(ventricle.Ecg(i / kRate));
    record.samples.push_back(std::move(lead));
  }
  data.records.push_back(std::move(record));
  ZefStandIn::HostRecording* recording = EngineRun::NewRecording(std::move(data));
  Blocks blocks{};
  {
    ZefStandIn::HostFileChain chain(HostFixture::Host().log(), recording);
    auto* documentClass = new Vasora::ZEFDocumentClass<Vasora::Doc>;
    documentClass->AddRef();
    ZEF::ICustomDocument* custom = nullptr;
    documentClass->CreateDocument(chain.HostDocumentInterface(), nullptr, 0, &custom, 0);
    auto marker = MVN::COMPtr<ZEF::IDocInterface>::Query(custom);
    EXPECT_TRUE(marker);
    if (marker) {
      Vasora::Doc& doc = *Vasora::Doc::FromInterface(marker.get());
      Vasora::AnalysisSettings& s = doc.Settings();
      s.pressureType = c.arterial ? Vasora::kArterialPressure : Vasora::kVentricularPressure;
      s.wholeChannel = true;
      s.showCycleMarkers = true;
      s.edpFromEcg = c.ecg;
      s.ecgChannel = 1;
      s.ecgAvailable = c.ecg;
      blocks.detection = BlocksOf([&] { doc.Analyze(false); });
      EXPECT_GE(doc.Detector().CycleCount(), static_cast<std::size_t>(cycles) - 2);
      const int last = c.arterial ? int{Vasora::kArterialCycleCount} : int{Vasora::kVentricularCycleCount};
      const std::vector<LONG> channels = c.ecg ? std::vector<LONG>{0, 1} : std::vector<LONG>{0};
      blocks.measurement = BlocksOf([&] {
        for (int output = 0; output <= last; ++output) {
          std::vector<unsigned char> events = EngineRun::Events(
              *recording, Vasora::BuildAnalysisFormula(s, output, false).c_str(), sizeof(Vasora::CycleRecord), 0, channels);
          EXPECT_GE(events.size() / sizeof(Vasora::CycleRecord), static_cast<std::size_t>(cycles) - 4) << output;
        }
      });
    }
    if (auto document = MVN::COMPtr<ZEF::ICustomDocument2>::Query(custom)) document->Detach();
    if (custom) custom->Release();
    documentClass->Release();
  }
  EngineRun::Release(recording);
  return blocks;
}

class CycleAllocations : public ::testing::TestWithParam<Case> {};

TEST_P(CycleAllocations, AreNoMoreForTenTimesTheCyclesButForTheStoresGrowing) {
  constexpr int kShort = 100, kLong = 1000;
  const Blocks few = Analyse(GetParam(), kShort);
  const Blocks many = Analyse(GetParam(), kLong);
  std::printf("heap blocks for %d and %d cycles: detection %zu and %zu, measurement %zu and %zu\n", kShort, kLong,
              few.detection, many.detection, few.measurement, many.measurement);
  // The stores that grow by doubling (cycles, groups, events, records, comments) add a few
  // blocks each for ten times the cycles: far less than one for every ten cycles.
  const std::size_t added = (kLong - kShort) / 10;
  EXPECT_LT(many.detection, few.detection + added) << few.detection << " for " << kShort << " cycles";
  EXPECT_LT(many.measurement, few.measurement + added) << few.measurement << " for " << kShort << " cycles";
}

INSTANTIATE_TEST_SUITE_P(Pressures, CycleAllocations,
                         ::testing::Values(Case{"Arterial", true, false}, Case{"Ventricular", false, false},
                                           Case{"VentricularWithEcg", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
