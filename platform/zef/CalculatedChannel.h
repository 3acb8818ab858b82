#pragma once
// A channel of a recording whose samples a module's channel calculation computes: the host
// makes the calculation through its class object (ICalculationClass op 11) with a host
// context that writes into the channel, configures it with its settings object and has it
// describe and compute each record in turn. The channel container hands it out as the
// channel's calculation (its type id, and op 4 to recalculate).
#include <string>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class ChannelCalcHost;
class HostRecording;

class CalculatedChannel : public HostObject<ZEF::IHostCalculationType, ZEF::IHostChannelCalculation> {
 public:
  // The calculation of calculationClass for channel of the recording, with its settings
  // (counted). The class object's failure, and no object, when it makes none.
  static HRESULT Create(HostRecording& recording, LONG channel, ZEF::ICalculationClass* calculationClass,
                        ZEF::IPersistObject* settings, CalculatedChannel** out);
  ~CalculatedChannel() override;

  // Also IChannelCalc: the module's calculation of the channel answers for it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  // IHostCalculationType: the id of the calculation's class.
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;
  // IHostChannelCalculation: computes the channel again.
  HRESULT STDMETHODCALLTYPE Recalculate(LONG channel, VARIANT_BOOL all) override;

  // Configures the calculation with its settings (making its formula calculation the first
  // time), then, record by record, has it describe the record (unit and scaling, which
  // shows the display it asked for and gives the channel its converter:
  // HostRecording::ShowDeclaredDisplay and TakeOutputConverter) and computes the record's
  // samples into the channel. The first failure.
  HRESULT Compute();
  // The recording lets the channel go: the calculation is released, and nothing more is
  // computed (E_UNEXPECTED).
  void Detach();
  // New settings (counted), used from the next Compute.
  void SetSettings(ZEF::IPersistObject* settings);

  LONG Channel() const { return channel_; }
  ZEF::IChannelCalc* Calculation() const { return calculation_; }
  ZEF::IPersistObject* Settings() const { return settings_; }
  ChannelCalcHost& Host() const { return *host_; }
  // The title the calculation gives its output (empty before the first Compute).
  const std::wstring& Title() const { return title_; }

 private:
  CalculatedChannel(HostRecording& recording, LONG channel, ZEF::ICalculationClass* calculationClass,
                    ZEF::IPersistObject* settings);

  HostRecording* recording_;                  // not counted: the recording owns this object
  LONG channel_;
  ZEF::ICalculationClass* class_;             // counted
  ZEF::IPersistObject* settings_ = nullptr;   // counted
  ChannelCalcHost* host_;                     // counted
  ZEF::IChannelCalc* calculation_ = nullptr;  // counted
  bool configured_ = false;
  std::wstring title_;
};

}  // namespace ZefStandIn
