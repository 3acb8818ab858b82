#pragma once
// What the formula functions reach through the host context the engine creates them with
// (ICalcHostContext): the data object of the document's recording with its child data,
// channel data and record count. A context that is no ICalcHostContext is taken as the data
// object itself.
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

// The interface I of the context's data object, counted; null when there is none.
template <class I>
MVN::COMPtr<I> FromHostContext(IUnknown* context) {
  if (!context) return {};
  auto host = MVN::COMPtr<ZEF::ICalcHostContext>::Query(context);
  if (!host) return MVN::COMPtr<I>::Query(context);
  MVN::COMPtr<IUnknown> data;
  if (FAILED(host->GetDataObject(data.Out()))) return {};
  return MVN::COMPtr<I>::Query(data.get());
}

// Whether record is a record of the context's recording. A context that cannot tell the
// record count accepts every record from 0 on.
bool IsRecordOf(IUnknown* context, long record);

// The sample count of a record (the whole record, flag 0x80000000), or -1 when unknown.
long RecordLengthOf(IUnknown* context, long record);

}  // namespace Vasora
