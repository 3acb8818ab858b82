/*
 * Answers scaling queries about a record map's channels: one object asks the map on each call, the
 * other returns a range fixed when it was built.
 */
#include "platform/zef/trace/ChannelSettings.h"

#include "platform/zef/trace/RecordMap.h"

namespace ZefStandIn {

// keep_ takes an interface pointer on the same object that map_ refers to, since a plain reference
// holds no count.
TraceChannelSettings::TraceChannelSettings(HostRecordMap& map)
    : keep_(HostPtr<ZEF::IRecordDataPixMap>::Query(static_cast<ZEF::IRecordDataPixMap*>(&map))), map_(map) {}

HRESULT STDMETHODCALLTYPE TraceChannelSettings::GetScaling(ULONG, LONG, LONG channel, double* scale, double* offset) {
  if (!scale || !offset) return E_POINTER;
  *scale = 1.0;
  *offset = 0.0;
  return map_.FullRangeConverter(channel, scale, offset) ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE TraceChannelObject::GetConversion(ZEF::DragScaleTransform* conversion) {
  if (!conversion) return E_POINTER;
  *conversion = {1.0, 0.0};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TraceChannelObject::GetRange(ZEF::DragScaleInterval* range) {
  if (!range) return E_POINTER;
  *range = range_;
  return S_OK;
}

}  // namespace ZefStandIn
