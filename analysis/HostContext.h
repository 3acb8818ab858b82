#pragma once
// What the formula functions reach through the host context the engine creates them with:
// the data object of the document's recording and its child data, channel data and record
// count. The context answers the data object's interfaces itself, or is a host document
// whose data object answers them.
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace Vasora {

// The interface I of the context's data object, counted; null when there is none.
template <class I>
MVN::COMPtr<I> FromHostContext(IUnknown* context) {
  if (!context) return {};
  if (auto direct = MVN::COMPtr<I>::Query(context)) return direct;
  auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(context);
  if (!document) return {};
  MVN::COMPtr<IUnknown> data;
  if (FAILED(document->GetDataObject(data.Out()))) return {};
  return MVN::COMPtr<I>::Query(data.get());
}

// Whether record is a record of the context's recording. A context that cannot tell the
// record count accepts every record from 0 on.
bool IsRecordOf(IUnknown* context, long record);

// The sample count of a record (the whole record, flag 0x80000000), or -1 when unknown.
long RecordLengthOf(IUnknown* context, long record);

}  // namespace Vasora
