#pragma once
// ChannelCalcBase: the base of a channel calculation. It aggregates the framework's channel
// feeder (which feeds a calculation's output into the channel), creates the formula
// calculation the channel shows, keeps the scaling of calculated values onto the host's
// output range (-32000 at the bottom of a range, +32000 at its top), and can run a
// calculation once over a range of data to find its largest and smallest values.
#include <vector>

#include "foundation/ComObject.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace CalcEnums {
using CCalcEnumSourceInfo = ZEF::CalcSourceInfo;
}  // namespace CalcEnums

class ChannelCalcBase : public MVN::SimpleUnknownImp1<ZEF::IChannelCalc> {
 public:
  // The ends of the values an output range maps, and the steps it spans.
  static constexpr float kLargestEnd = 1e24f;
  static constexpr double kOutputSteps = 64000;
  static constexpr double kOutputMiddle = 32000;
  // Output mode at construction.
  static constexpr ULONG kDefaultOutputMode = 2;

  // hostContext may be null; classObject, value2 and value3 are the creation values the
  // feeder is given with a calculation. The creator holds the first reference.
  ChannelCalcBase(IUnknown* hostContext, IUnknown* classObject, ULONG value2, ULONG value3);
  ~ChannelCalcBase() override;

  // IUnknown and IChannelCalc itself; every other interface is the feeder's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // Op 9: no title of the base's own.
  HRESULT STDMETHODCALLTYPE GetOutputTitle(ULONG, MVN::IMVNString** title) override;
  HRESULT STDMETHODCALLTYPE Slot10(ULONG) override { return S_OK; }

  // Creates the calculation of a host calculation class (by framework id) over the context
  // and hands it to the feeder; the feeder's result, E_FAIL without class or feeder.
  HRESULT CreateCalculation(ULONG calculationClassId);
  // Sets the scaling of values from bottom to top onto the output range: a value v shows as
  // v / Scale() - Offset(), -32000 at bottom and +32000 at top. Writes 1 / Scale() and
  // -(Scale() * Offset()). A range that is empty, unbounded or not a number is replaced by
  // the largest float, so the scale and both outputs are always finite.
  void SetOutputRange(float top, float bottom, ULONG outputMode, double out[2]);
  // Runs the formula over the selection (the whole channel without one) of a host data
  // object in a new calculation of calculationClass and gives its largest and smallest
  // values; the caller takes them only on S_OK. calculationClass makes the channel
  // calculation (with value2 and value3) whose feeder computes.
  static HRESULT ComputeOutputRange(IUnknown* dataObject, IUnknown* selection,
                                    const std::vector<CalcEnums::CCalcEnumSourceInfo>& sources,
                                    ZEF::ICalculationClass* calculationClass, ULONG calculationClassId,
                                    ZEF::IPersistObject* settings, MVN::IMVNString* formula, float* first,
                                    float* second, ULONG value2, ULONG value3);

  double Scale() const { return scale_; }
  double Offset() const { return offset_; }
  float SmallestSeen() const { return smallest_; }
  float LargestSeen() const { return largest_; }
  ULONG OutputMode() const { return outputMode_; }
  ULONG RangeValid() const { return rangeValid_; }
  USHORT SixteenBitFlag() const { return sixteenBit_; }
  ULONG CalculationClassId() const { return calculationClassId_; }

 protected:
  ZEF::IChannelFeeder* Feeder() const { return feederInterface_; }
  IUnknown* ContextInterface() const { return contextInterface_.get(); }
  ZEF::ICalculationContext* CalculationContext() const { return calculationContext_; }
  IUnknown* HostContext() const { return hostContext_; }
  // The host's two creation values.
  ULONG Value2() const { return value2_; }
  ULONG Value3() const { return value3_; }
  MVN::COMPtr<IUnknown>& HeldInterface() { return held_; }
  void SetScale(double scale) { scale_ = scale; }

 private:
  MVN::COMPtr<IUnknown> feeder_;                        // the aggregate's inner IUnknown
  ZEF::IChannelFeeder* feederInterface_ = nullptr;      // not counted
  MVN::COMPtr<IUnknown> contextInterface_;              // host context op 12
  ZEF::ICalculationContext* calculationContext_ = nullptr;  // not counted
  IUnknown* hostContext_;
  IUnknown* classObject_;  // creation values
  ULONG value2_;
  ULONG value3_;
  double scale_ = 1.0;
  double offset_ = 0.0;
  float smallest_;
  float largest_;
  ULONG outputMode_ = kDefaultOutputMode;
  ULONG rangeValid_ = 1;
  USHORT sixteenBit_ = 0;
  MVN::COMPtr<IUnknown> held_;
  ULONG calculationClassId_ = 0;
};
