#pragma once
// A recording of the host: records of samples of its channels, the data object and
// channel-data interfaces over them, and the host document with its view and selection.
// The host's time value of a position counts the samples from the recording's start.
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/HostPrintDocument.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostRecording : public HostObject<ZEF::IHostDataObject, ZEF::IHostChannelData> {
 public:
  // lengths: samples per record; interval: seconds per sample.
  HostRecording(std::vector<LONG> lengths, double interval) : lengths_(std::move(lengths)), interval_(interval) {}

  // IHostDataObject
  HRESULT STDMETHODCALLTYPE GetBlockStart(ULONG* sample) override;
  HRESULT STDMETHODCALLTYPE GetBlockRecord(LONG* record) override;
  HRESULT STDMETHODCALLTYPE GetRecordStartTime(LONG record, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) override;
  // A new calculation context of the recording.
  HRESULT STDMETHODCALLTYPE GetCalculationContext(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE GetUnitObject(ULONG, LONG, LONG, ZEF::IUnitName** out) override;
  HRESULT STDMETHODCALLTYPE FormatTime(ULONG flags, ULONG format, const ZEF::HostTime* time, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetDataInterface(ULONG, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) override;
  HRESULT STDMETHODCALLTYPE TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) override;
  HRESULT STDMETHODCALLTYPE CreateReader(ULONG, const ZEF::HostTime*, const ZEF::HostTime*, LONG, ULONG,
                                         IUnknown** out) override {
    return NoObject(out);
  }
  HRESULT STDMETHODCALLTYPE GetCalculationHost(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override;
  // IHostChannelData
  HRESULT STDMETHODCALLTYPE GetRecordLength(LONG channel, LONG record, LONG* length) override;
  HRESULT STDMETHODCALLTYPE GetChannelEnd(ULONG code, ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE GetChannelContainer(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetUnitText(ULONG, LONG, LONG, BSTR* text) override;
  HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG, LONG record, LONG, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(ULONG, LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) override;
  HRESULT STDMETHODCALLTYPE CreateSource(ULONG, LONG, const ZEF::SamplePosition*, const ZEF::SamplePosition*, ULONG,
                                         IUnknown** out) override {
    return NoObject(out);
  }
  HRESULT STDMETHODCALLTYPE GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) override;

  // The range the trace view shows of a channel (in its units).
  void SetDisplayRange(LONG channel, double top, double bottom);

 private:
  bool IsRecord(LONG record) const { return record >= 0 && record < static_cast<LONG>(lengths_.size()); }
  struct DisplayRange {
    LONG channel;
    double top, bottom;
  };
  std::vector<LONG> lengths_;
  double interval_;
  std::vector<DisplayRange> displayRanges_;
};

// The host's view of a document: the user's selection and the view's compression.
class HostView : public HostObject<ZEF::IHostSelection> {
 public:
  HRESULT STDMETHODCALLTYPE GetSelection(ULONG, ZEF::SamplePosition* start, ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE GetCompression(double* samplesPerPixel) override;
  void Select(ZEF::SamplePosition start, ZEF::SamplePosition end) {
    start_ = start;
    end_ = end;
  }
  // 0: the view reports none.
  void SetCompression(double samplesPerPixel) { compression_ = samplesPerPixel; }

 private:
  ZEF::SamplePosition start_ = {0, 0};
  ZEF::SamplePosition end_ = {0, 0};
  double compression_ = 0;
};

// A host document over a recording, with its view and its print interface.
class HostDocument : public HostObject<ZEF::IHostDocument> {
 public:
  HostDocument(HostRecording* recording, HostView* view);
  ~HostDocument() override;

  HRESULT STDMETHODCALLTYPE GetSubInterface(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE GetHostObject(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetHostView(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTimeFormat(ULONG* format) override;
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG, IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetServices(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject50(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject51(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject52(IUnknown** out) override { return NoObject(out); }
  HRESULT STDMETHODCALLTYPE GetObject65(ULONG, IUnknown** out) override { return NoObject(out); }

  HostPrintDocument& PrintDocument() { return *printDocument_; }

 private:
  HostRecording* recording_;  // counted
  HostView* view_;            // counted
  HostPrintDocument* printDocument_;  // counted
};

}  // namespace ZefStandIn
