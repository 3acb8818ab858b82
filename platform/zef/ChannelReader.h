#pragma once
// A reader of one channel's samples in one record of a host recording: the channel-data
// interface's sources (op 32, positions record-relative) and the data object's readers
// (op 62, positions from the reader's start). A reader holds its recording; it reads the
// samples where they are on each call, so a record that grows while the host samples is
// read as it grows: short reads answer S_OK while the record is open, S_FALSE once it is
// closed and its end is reached.
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostRecording;

class ChannelReader : public HostObject<ZEF::IEnumFloatEx, ZEF::IHostDataReader> {
 public:
  // Samples [first, end) of the record (end past the record: to its end, as it grows); the
  // position of sample s is s - origin.
  ChannelReader(HostRecording* recording, LONG record, LONG channel, LONG first, LONG end, LONG origin);
  ~ChannelReader() override;

  // IEnumFloatEx
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override;
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumFloatEx** out) override;
  // IHostDataReader: past the data's end the values are NaN (S_FALSE).
  HRESULT STDMETHODCALLTYPE Read(ULONG count, float* values) override;

  LONG Channel() const { return channel_; }

 private:
  // The end of what can be read now, and whether more can come.
  LONG AvailableEnd() const;
  bool Open() const;

  HostRecording* recording_;  // counted
  LONG record_, channel_;
  LONG first_, end_, origin_;
  LONG sample_;  // the next sample to read, within the record
};

}  // namespace ZefStandIn
