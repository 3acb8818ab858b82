#pragma once
// What the formula functions reach through the host context the engine creates them with
// (ICalcHostContext): the data object of the document's recording with its child data (the
// caches they share), channel data and record count. A context that is no ICalcHostContext is taken as the data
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

// The child data of the given type that the context's data object keeps, as a Child (the
// class that attaches children of that type); when there is none, make() gives a new one,
// which is attached. Counted: when the data object refuses the attach, the caller's
// reference still keeps the new child alive (it is then not shared). Null without a context
// or a data object that takes child data.
template <class Child, class Make>
MVN::COMPtr<Child> FindOrAttachChildData(IUnknown* context, ULONG type, Make make) {
  auto container = FromHostContext<ZEF::IChildDataContainer>(context);
  if (!container) return {};
  MVN::COMPtr<ZEF::IKymoDataChildData> found;
  if (SUCCEEDED(container->Find(type, found.Out())) && found) {
    ULONG foundType = 0;
    if (SUCCEEDED(found->GetTypeId(&foundType)) && foundType == type)
      return MVN::COMPtr<Child>(static_cast<Child*>(found.get()));
  }
  MVN::COMPtr<Child> made(make());
  container->Attach(made.get());
  return made;
}

// Whether record is a record of the context's recording. A context that cannot tell the
// record count accepts every record from 0 on.
bool IsRecordOf(IUnknown* context, long record);

// The sample count of a record (the whole record, flag 0x80000000), or -1 when unknown.
long RecordLengthOf(IUnknown* context, long record);

}  // namespace Vasora
