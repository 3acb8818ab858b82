// Bringing the module's channel calculations in the recording up to date after a run or a
// change of the pressure type.
#include "analysis/chancalc/ChanCalc.h"
#include "analysis/document/Doc.h"
#include "analysis/document/HostQueries.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/util/WindowUtils.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

constexpr ULONG kAnyChannelCode = 0xC0000000;
using ChannelCalcMessageClass = MsgIdClass<&ZEF::GUID_HostServiceClass, ZEF::kHostServiceChannelCalcRefresh>;

// The host's channel-calculation message set to a class id, a channel and settings.
MVN::COMPtr<ZEF::IChannelCalcMessage> ChannelCalcMessage(ULONG classId, LONG channel, ZEF::IPersistObject* settings) {
  // The result is null when the object made does not offer IChannelCalcMessage, so callers have to
  // test it.
  MVN::COMPtr<IUnknown> object;
  *object.Out() = CreateFrameworkObject(ChannelCalcMessageClass::Id());
  auto message = MVN::COMPtr<ZEF::IChannelCalcMessage>::Query(object.get());
  if (message) message->Set(classId, channel, settings);
  return message;
}

void ReapplyChannelCalculation(const ChanCalcValues& settings, LONG channel, IUnknown* hostObject) {
  // The host gets an object of its own, so it shares none with the calculation the values came
  // from. The message and the second Store call below both refer to this one copy.
  MVN::COMPtr<ChanCalcSettings> copy(new ChanCalcSettings(settings));
  MVN::COMPtr<ZEF::IChannelCalcMessage> message =
      ChannelCalcMessage(MsgIdClass<&ChanCalcGUID, 0>::Id(), channel, copy.get());
  auto document = MVN::COMPtr<ZEF::IHostDocument>::Query(hostObject);
  // Tested together before the store is fetched, so the settings are not stored without the
  // message that names their channel.
  if (!message || !document) return;
  MVN::COMPtr<IUnknown> services;
  document->GetServices(services.Out());
  auto store = MVN::COMPtr<ZEF::IHostObjectStore>::Query(services.get());
  if (!store) return;
  // The host's store knows the message and the settings by what they are.
  store->Store(nullptr, message.get());
  store->Store(nullptr, static_cast<ZEF::IPersistObject*>(copy.get()));
}

}  // namespace

bool FindModuleChannelCalculation(IUnknown* container, LONG channel, MVN::COMPtr<IUnknown>& calculation) {
  // Emptied first, so that after a false result the caller does not hold a calculation from an
  // earlier channel.
  calculation.Release();
  auto channels = MVN::COMPtr<ZEF::IHostChannelContainer>::Query(container);
  if (!channels) return false;
  MVN::COMPtr<IUnknown> found;
  channels->GetCalculation(kAnyChannelCode, channel, found.Out());
  auto type = MVN::COMPtr<ZEF::IHostCalculationType>::Query(found.get());
  ULONG id = 0;
  // The channel may carry a calculation of the host or of another module. Only an equal type id
  // marks it as this module's; a failed query counts as foreign.
  if (!type || FAILED(type->GetTypeId(&id)) || id != MsgIdClass<&ChanCalcGUID, 0>::Id()) return false;
  calculation = found;
  return true;
}

void Doc::UpdateViews(bool pressureTypeChanged) {
  if (!ChannelData()) return;
  MVN::COMPtr<IUnknown> container;
  ChannelData()->GetChannelContainer(container.Out());
  auto channels = MVN::COMPtr<ZEF::IHostChannelContainer>::Query(container.get());
  if (!channels) return;
  // Starts at 0, so the loop does not run if the host leaves the count unset.
  LONG count = 0;
  channels->GetChannelCount(kAnyChannelCode, &count);
  // Read from the document, so the new pressure type must already be in its settings when this is
  // called; CmSettings assigns them first.
  const bool toVentricular = Settings().pressureType == kVentricularPressure;
  bool turnedOff = false;
  for (LONG channel = 0; channel < count; ++channel) {
    MVN::COMPtr<IUnknown> calculation;
    if (!FindModuleChannelCalculation(container.get(), channel, calculation)) continue;
    MVN::COMPtr<ZEF::IPersistObject> held;
    if (auto channelCalc = MVN::COMPtr<ZEF::IChannelCalc>::Query(calculation.get())) channelCalc->GetSettings(held.Out());
    ChanCalcSettings* settings = ChanCalcSettings::Of(held.get());
    // Stays true when the pressure type is unchanged or the settings are not the module's own;
    // such a calculation is just recalculated.
    bool counterpart = true;
    if (pressureTypeChanged && settings) {
      // The same index can mean different measurements for the two pressure types, so it is mapped
      // to the new type before the settings are applied again. False means that the new type has
      // no such measurement.
      counterpart = MapMeasurementIndex(settings->values.measurementIndex, toVentricular);
      if (counterpart) {
        MVN::COMPtr<IUnknown> hostObject;
        if (DataObject()) DataObject()->GetCalculationHost(hostObject.Out());
        ReapplyChannelCalculation(settings->values, channel, hostObject.get());
      }
    }
    if (counterpart) {
      // Comes after the settings were applied again, so that the channel is computed with the
      // mapped measurement.
      if (auto recalculation = MVN::COMPtr<ZEF::IHostChannelCalculation>::Query(calculation.get()))
        recalculation->Recalculate(channel, VARIANT_FALSE);
      continue;
    }
    // Class id 0 with null settings takes the calculation off the channel. A curve of a
    // measurement that the new pressure type lacks would otherwise stay on display.
    MVN::COMPtr<ZEF::IChannelCalcMessage> off = ChannelCalcMessage(0, channel, nullptr);
    if (auto message = MVN::COMPtr<ZEF::IMessage>::Query(off.get())) Send(message.get(), nullptr);
    turnedOff = true;
  }
  // Shown after the loop, so the user gets one message however many channels were turned off.
  if (turnedOff)
    MVN::ShowMessageBox(GetTopmostWindow(), ModuleString(IDS_CHANCALC_TURNED_OFF).c_str(),
                        ModuleString(IDS_CHANCALC_TURNED_OFF_CAPTION).c_str(), MB_TASKMODAL | MB_ICONWARNING | MB_OK);
}

}  // namespace Vasora
