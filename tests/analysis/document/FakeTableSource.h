#pragma once
// A small document behind the Table View model's source interface, for cells that a real
// analysis cannot produce on demand (a NaN measurement, a group without a record, a record
// that holds no cycle): groups as given, and per host record an analysis enumerator over
// records made from the values given, which counts how it is made and used.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/document/TableViewData.h"
#include "analysis/measure/CycleRecord.h"
#include "foundation/ComObject.h"

namespace TableTest {

// One group's record: its outputs by number (others NaN) and the cycles that went into it.
struct GroupValues {
  std::map<std::int32_t, double> outputs;
  std::int32_t usedCycles = 1;
};

// The analysis records of one host record for one output, one per group, in order.
class FakeAnalysisEnum final : public MVN::SimpleUnknownImp1<ZEF::IEnumEventEx> {
 public:
  FakeAnalysisEnum(std::vector<Vasora::CycleRecord> records, int* alive) : records_(std::move(records)), alive_(alive) {
    ++*alive_;
  }
  ~FakeAnalysisEnum() override { --*alive_; }

  // One record a call, or with fillsBuffer as many as the buffer holds, as the module's own
  // enumerator hands them out.
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override {
    ++nextCalls;
    lastLimit = limit;
    *count = 0;
    const ULONG fits = bufferBytes / sizeof(Vasora::CycleRecord);
    const ULONG room = fillsBuffer ? fits : std::min<ULONG>(fits, 1);
    while (*count < room && index_ < records_.size()) {
      std::memcpy(static_cast<Vasora::CycleRecord*>(buffer) + *count, &records_[index_], sizeof(Vasora::CycleRecord));
      *position = records_[index_].eventSample + 1;
      ++index_;
      ++*count;
    }
    return *count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Seek(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
  // A sample position, which the model must not take for the record index.
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override {
    *position = 1000 + static_cast<LONG>(index_) * 700;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override {
    const LONG target = std::max<LONG>(0, std::min<LONG>(static_cast<LONG>(index_) + count,
                                                         static_cast<LONG>(records_.size())));
    *skipped = target - static_cast<LONG>(index_);
    index_ = static_cast<std::size_t>(target);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override {
    *bytes = sizeof(Vasora::CycleRecord);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override {
    *id = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override {
    *index = static_cast<ULONG>(index_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase*) override { return E_NOTIMPL; }

  LONG lastLimit = 0;
  int nextCalls = 0;
  bool fillsBuffer = false;

 private:
  std::vector<Vasora::CycleRecord> records_;
  std::size_t index_ = 0;
  int* alive_;
};

class FakeTableSource final : public Vasora::TableViewSource {
 public:
  static constexpr LONG kRecordLength = 48000;

  FakeTableSource() {
    settings.SetDefaults();
    for (bool& shown : settings.columnShown) shown = false;
  }

  const Vasora::AnalysisSettings& Settings() const override { return settings; }
  std::size_t GroupCount() const override { return groups.size(); }
  Vasora::CycleGroup Group(std::size_t index) const override {
    return index < groups.size() ? groups[index] : Vasora::CycleGroup{};
  }
  MVN::String CycleTime(std::size_t cycle) const override {
    return MVN::String((L"12:00:0" + std::to_wstring(cycle)).c_str());
  }
  MVN::COMPtr<ZEF::IEnumEventEx> CreateAnalysisEnum(std::int32_t record, std::int32_t output, LONG& length) override {
    ++enumeratorsMade;
    length = 0;
    auto found = values.find(record);
    if (found == values.end()) return {};
    length = kRecordLength;
    std::vector<Vasora::CycleRecord> records;
    for (const GroupValues& group : found->second) {
      Vasora::CycleRecord r{};
      r.eventSample = static_cast<std::int32_t>(records.size()) * 1000;
      auto value = group.outputs.find(output);
      r.outputValue = value != group.outputs.end() ? value->second : std::nan("");
      r.usedCycleCount = group.usedCycles;
      records.push_back(r);
    }
    auto* events = new FakeAnalysisEnum(std::move(records), alive);
    events->fillsBuffer = enumeratorsFillBuffers;
    last = events;
    return MVN::COMPtr<ZEF::IEnumEventEx>(events);
  }
  MVN::String UnitText(std::int32_t output) const override {
    return MVN::String(output == 4 ? L"BPM" : unit.c_str());
  }

  // Adds a group of the host record: its index there follows the groups added before.
  void AddGroup(std::int32_t record, std::int32_t firstCycle, GroupValues group) {
    std::vector<GroupValues>& list = values[record];
    groups.push_back({record, 0, 0, firstCycle, static_cast<std::int32_t>(list.size())});
    list.push_back(std::move(group));
  }
  // A group whose host record gives no analysis enumerator.
  void AddGroupWithoutRecord(std::int32_t record, std::int32_t firstCycle) {
    groups.push_back({record, 0, 0, firstCycle, 0});
  }

  Vasora::AnalysisSettings settings;
  std::vector<Vasora::CycleGroup> groups;
  std::map<std::int32_t, std::vector<GroupValues>> values;
  std::wstring unit = L"mmHg";
  int enumeratorsMade = 0;
  // The enumerators that live; a test may count them where it outlives the source.
  int ownAlive = 0;
  int* alive = &ownAlive;
  FakeAnalysisEnum* last = nullptr;  // the enumerator made last (not counted)
  bool enumeratorsFillBuffers = false;
};

}  // namespace TableTest
