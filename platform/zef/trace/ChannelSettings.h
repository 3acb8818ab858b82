#pragma once
// The small objects a record map hands out about its channels: the channel-settings object
// (each channel's converter over its full range, ITraceChannelSettings) and the per-channel
// object of the record data (its conversion {1, 0} and its full range, ITraceChannelObject).
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class HostRecordMap;

class TraceChannelSettings : public HostObject<ZEF::ITraceChannelSettings> {
 public:
  explicit TraceChannelSettings(HostRecordMap& map);
  // The channel's converter (scale 0 for an empty range); E_INVALIDARG for an unknown channel.
  HRESULT STDMETHODCALLTYPE GetScaling(ULONG flags, LONG record, LONG channel, double* scale,
                                       double* offset) override;

 private:
  HostPtr<ZEF::IRecordDataPixMap> keep_;
  HostRecordMap& map_;
};

class TraceChannelObject : public HostObject<ZEF::ITraceChannelObject> {
 public:
  explicit TraceChannelObject(const ZEF::DragScaleInterval& range) : range_(range) {}
  HRESULT STDMETHODCALLTYPE GetConversion(ZEF::DragScaleTransform* conversion) override;
  HRESULT STDMETHODCALLTYPE GetRange(ZEF::DragScaleInterval* range) override;

 private:
  ZEF::DragScaleInterval range_;
};

}  // namespace ZefStandIn
