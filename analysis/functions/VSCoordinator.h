#pragma once
// VSEnums::VSCoordinator: the result cache one host document's formula functions and channel
// calculations share, attached to the document's data object as child data. It keeps, per
// host record, the alignment, average and analysis results, the region they belong to and
// the document's settings record. The host tells it when data change; it then drops the
// results of the records concerned.
#include <cstdint>
#include <deque>

#include "analysis/functions/AlignmentSlot.h"
#include "analysis/settings/AnalysisSettings.h"
#include "analysis/functions/AnalysisSlot.h"
#include "analysis/functions/AverageRecordState.h"
#include "foundation/ComObject.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace VSEnums {

// The region the cached results belong to.
struct CachedRegion {
  std::int32_t startSample = 0;
  std::int32_t startRecord = 0;
  std::int32_t endSample = 0;
  std::int32_t endRecord = 0;
};

class VSCoordinator : public MVN::SimpleUnknownImp1<ZEF::IKymoDataChildData> {
 public:
  // Which slot lists Invalidate clears.
  enum Lists : unsigned { kAlignments = 1, kAverages = 2, kAnalyses = 4, kAllLists = 7 };

  // The child-data type: (class id of the cache's type GUID << 16) | 0.
  static ULONG TypeId();
  // The coordinator attached to the data object of the context, made and attached when there
  // is none. Counted: when the data object refuses the attach, the caller's reference still
  // keeps it alive (its results are then not shared). Null without a context or a data object
  // that takes child data.
  static MVN::COMPtr<VSCoordinator> GetOrCreate(IUnknown* context);

  // The slot of a host record, the list grown by ten when it is too short; null for a record
  // below 0 or too large to grow the list to.
  Vasora::AlignmentSlot* Alignment(long record) { return SlotOf(alignments_, record); }
  Vasora::AverageRecordState* Average(long record) { return SlotOf(averages_, record); }
  Vasora::AnalysisSlot* Analysis(long record) { return SlotOf(analyses_, record); }
  size_t SlotCount() const { return alignments_.size(); }

  // Clears records first ... last (inclusive) of the lists in mask; last below 0 or beyond
  // the lists means to the end, first below 0 from record 0.
  bool Invalidate(unsigned mask, long first, long last);

  const CachedRegion& Region() const { return region_; }
  void SetRegion(const CachedRegion& region) { region_ = region; }
  Vasora::AnalysisSettings& Settings() { return settings_; }

  // IKymoDataChildData
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown*,
                                      ZEF::IKymoDataChildData** out) override;
  HRESULT STDMETHODCALLTYPE InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) override;
  // Records were inserted or removed at min(x, y): that record and every later one is cleared.
  HRESULT STDMETHODCALLTYPE RecordsChanged(ULONG, LONG x, LONG y) override;
  HRESULT STDMETHODCALLTYPE ChannelRecordsChanged(ULONG, ULONG, LONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                  LONG first, LONG end) override;

 private:
  // Slot lists grow in steps of this many records.
  static constexpr long kGrowthRecords = 10;
  // The highest record index the cache keeps slots for: a recording has far fewer records,
  // and a bad index must not make the lists grow without bound.
  static constexpr long kMaxCachedRecord = (1L << 20) - 1;

  template <class Slot>
  static Slot* SlotOf(std::deque<Slot>& list, long record) {
    if (record < 0 || record > kMaxCachedRecord) return nullptr;
    if (static_cast<size_t>(record) >= list.size()) list.resize(static_cast<size_t>(record + kGrowthRecords));
    return &list[static_cast<size_t>(record)];
  }
  template <class Slot>
  static void ClearRange(std::deque<Slot>& list, long first, long last);
  void ClearFromTo(long first, long end);

  std::deque<Vasora::AlignmentSlot> alignments_;
  std::deque<Vasora::AverageRecordState> averages_;
  std::deque<Vasora::AnalysisSlot> analyses_;
  CachedRegion region_;
  Vasora::AnalysisSettings settings_;
};

}  // namespace VSEnums
