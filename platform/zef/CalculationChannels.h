#pragma once
// The calculation channels of a recording (IHostCalculationChannels): temporary channels
// numbered after the recording's own, whose values are those of the calculation set on each
// (the preview message), evaluated record by record when a reader asks for them and kept
// until the record, its data or the calculation change. They are not among the recording's
// channels: its channel count, titles and files know nothing of them.
//
// Decisions:
// - A channel's id is (index, ZEF::kRecordingChannelSelector); indexes are not reused while
//   the recording lives, so an id given back never names a later channel.
// - The calculation reads the recording's channels its formula names (Ch n is channel n - 1,
//   one reader each) when it is the host's own formula calculation; another calculation gets
//   no sources. A calculation whose output is not values gives NaN values; its output is
//   still read to the record's end, so the functions it runs (comments) do their work.
// - A channel being evaluated reads as NaN from within its own calculation.
#include <map>
#include <string>
#include <vector>

#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostRecording;

class CalculationChannels {
 public:
  // A new channel with the next free index at or after first; its index.
  LONG Create(LONG first);
  // Forgets a channel; false for one it does not have.
  bool Remove(LONG index);
  bool Has(LONG index) const { return channels_.count(index) != 0; }
  std::vector<LONG> Indexes() const;
  // The channels of other (their ids and units, without calculations), for live data.
  void TakeIds(const CalculationChannels& other);

  // Sets the channel's calculation (null: none) and unit, and drops its values. False for a
  // channel it does not have.
  bool SetCalculation(LONG index, ZEF::ICalcEnum* calculation, const std::wstring& unit);
  bool HasCalculation(LONG index) const;
  // The channel's calculation (not counted); null without one.
  ZEF::ICalcEnum* Calculation(LONG index) const;
  // The unit text; null for a channel it does not have.
  const std::wstring* Unit(LONG index) const;
  // The values of a record, evaluated when none are kept for the record as it is now; null
  // for a channel it does not have.
  const std::vector<float>* Values(HostRecording& recording, LONG record, LONG index);
  // Whether values are kept for the record as it is now.
  bool HasValues(const HostRecording& recording, LONG record, LONG index) const;
  void DropValues(LONG index);
  // How often a calculation was evaluated over a record (tests).
  int Evaluations() const { return evaluations_; }

 private:
  struct Kept {
    unsigned long version = 0;
    LONG length = -1;
    std::vector<float> values;
  };
  struct Channel {
    HostPtr<ZEF::ICalcEnum> calculation;
    std::wstring unit;
    std::map<LONG, Kept> records;
    bool evaluating = false;
  };
  void Evaluate(HostRecording& recording, LONG record, Channel& channel, Kept& kept);

  std::map<LONG, Channel> channels_;
  LONG next_ = 0;
  int evaluations_ = 0;
};

}  // namespace ZefStandIn
