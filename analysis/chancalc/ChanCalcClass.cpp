// The channel calculation's class object and its settings class: creating calculations and
// settings, and editing the settings in the dialog.
#include <cstring>
#include <memory>

#include "analysis/chancalc/ChanCalc.h"
#include "analysis/chancalc/ChanCalcDialog.h"
#include "analysis/functions/FormulaText.h"
#include "analysis/module/ModuleObject.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/ComEntry.h"
#include "foundation/MessageBox.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/util/WindowUtils.h"
#include "resources/StringIds.h"

namespace {

// What the host is told when new settings were accepted: message 0x800C004A with the words
// {817, output channel} and the range {32000.0, -32000.0}, to the data interface.
constexpr ULONG kSettingsAcceptedMessage = 0x800C004A;
constexpr ULONG kSettingsAcceptedWord = 817;
constexpr double kOutputTop = 32000.0;
constexpr double kOutputBottom = -32000.0;
constexpr ULONG kMessageExtraFlags = 1;

// Sends nothing when the object behind the data interface has no IMessageHandler. The caller gets
// no sign of that, so the new settings are accepted with or without the notice.
void SendSettingsAccepted(IUnknown* dataInterface, LONG outputChannel) {
  auto handler = MVN::COMPtr<ZEF::IMessageHandler>::Query(dataInterface);
  if (!handler) return;
  // {id, flags, byte count, 817, channel, top, bottom}: the doubles as two words each.
  ULONG descriptor[9] = {kSettingsAcceptedMessage, 0, 6 * sizeof(ULONG), kSettingsAcceptedWord,
                         static_cast<ULONG>(outputChannel)};
  // The top comes before the bottom. The two doubles fill descriptor[5] to descriptor[8]; with the
  // word 817 and the channel in front of them they make the six ULONGs, 24 bytes, that the third
  // element announces. A field added to the data has to change that count and the array size
  // together.
  const double range[2] = {kOutputTop, kOutputBottom};
  // Copied as bytes because a ULONG array need not be aligned for a double, and writing doubles
  // through a cast pointer would break the aliasing rules.
  std::memcpy(descriptor + 5, range, sizeof range);
  ZEFMessageSender sender;
  SendMsgIdMessage(descriptor, sender, handler.get(), kMessageExtraFlags);
}

}  // namespace

// The settings class object is built from the same descriptor as the calculation class, so both
// describe one calculation to the host.
CalcClass<Vasora::ChanCalc>::CalcClass(ChannelCalcDescriptor& descriptor)
    : CalcClassBase(descriptor), settings_(new SettingsClass(descriptor)) {
  // This reference belongs to the calculation class and is given back in its destructor. Host
  // references to the settings class are counted apart from it, so the object can outlive this
  // one.
  settings_->AddRef();
}

CalcClass<Vasora::ChanCalc>::~CalcClass() { settings_->Release(); }

HRESULT STDMETHODCALLTYPE CalcClass<Vasora::ChanCalc>::SettingsClass::CreateInstance(IUnknown* outer, REFIID iid,
                                                                                     void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The settings object has no way to delegate to an outer unknown, so aggregation is refused
  // before anything is made.
  if (outer) return CLASS_E_NOAGGREGATION;
  return MVN::GuardedCall([&] {
    // The local pointer holds the new object during the query. When iid is refused nobody else has
    // a reference, and the object goes away with the pointer.
    MVN::COMPtr<Vasora::ChanCalcSettings> settings(new Vasora::ChanCalcSettings);
    return settings->QueryInterface(iid, out);
  });
}

HRESULT STDMETHODCALLTYPE CalcClass<Vasora::ChanCalc>::SettingsClass::CreateFromStream(ULONG,
                                                                                       MVN::IBinInStream* stream,
                                                                                       ZEF::IPersistObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    MVN::COMPtr<Vasora::ChanCalcSettings> settings(new Vasora::ChanCalcSettings);
    // The result of Load is kept, not acted on: the object is handed out even when loading failed.
    // A text without its end value, for example, gives E_FAIL together with settings that hold the
    // fields read so far, and an unreadable stream gives the defaults. A caller therefore has an
    // object to release in both cases.
    HRESULT loaded = settings->Load(stream);
    *out = settings.Detach();
    return loaded;
  });
}

HRESULT STDMETHODCALLTYPE CalcClass<Vasora::ChanCalc>::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = Descriptor().flags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CalcClass<Vasora::ChanCalc>::CreateCalculation(ULONG value1, ULONG value2,
                                                                          IUnknown* context, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Checked before the calculation is made, because its constructor is given the context. The
  // result is E_FAIL here, while a null out gives E_POINTER.
  if (!context) return E_FAIL;
  return MVN::GuardedCall([&] {
    auto* calculation = new Vasora::ChanCalc(context, static_cast<ZEF::ICalculationClass*>(this), value1, value2);
    // A successful query gives the caller a reference of its own. If it fails, the Release below
    // drops the last reference and the calculation is destroyed.
    HRESULT result = calculation->QueryInterface(IID_IChannelCalc, reinterpret_cast<void**>(out));
    calculation->Release();  // the creation reference
    return result;
  });
}

HRESULT STDMETHODCALLTYPE CalcClass<Vasora::ChanCalc>::EditSettings(HWND parent, ZEF::IHostApplication* application,
                                                                     IUnknown* data, IUnknown* selection,
                                                                     LONG outputChannel, ULONG hostValue,
                                                                     ZEF::IPersistObject* current,
                                                                     ZEF::IPersistObject** out) {
  // S_OK comes with new settings in *out. S_FALSE means that the channel was refused or the dialog
  // was not accepted, and *out is then not written.
  if (!out) return E_POINTER;
  // Held while the settings are edited.
  MVN::COMPtr<ZEF::IHostApplication> heldApplication(application);
  return MVN::GuardedCall([&] { return Edit(parent, data, selection, outputChannel, hostValue, current, out); });
}

// Goes in a fixed order: refuse a channel that would feed itself, copy the settings, run the
// dialog on the copy, tell the host, work out the range, hand the copy over. The current settings
// are read only, so every early return leaves the channel as it was.
HRESULT CalcClass<Vasora::ChanCalc>::Edit(HWND parent, IUnknown* data, IUnknown* selection, LONG outputChannel,
                                          ULONG hostValue, ZEF::IPersistObject* current,
                                          ZEF::IPersistObject** out) {
  MVN::COMPtr<IUnknown> dataInterface(data);
  // The data interface and the data object are one object to this host.
  MVN::COMPtr<IUnknown> dataObject(MVN::COMPtr<ZEF::IHostDataObject>::Query(data).get());
  const Vasora::AnalysisSettings document = Vasora::DocumentSettingsOf(dataObject.get());
  // A calculation shown on a channel that its own input depends on would be computed from itself.
  // The ECG channel counts only when the document takes the EDP from it. Without a data object
  // there are no dependencies to look up, and the test is passed over.
  if (dataObject && (Vasora::ChannelDependsOn(document.channel, outputChannel, data) ||
                     (document.edpFromEcg && Vasora::ChannelDependsOn(document.ecgChannel, outputChannel, data)))) {
    MVN::ShowMessageBox(GetTopmostWindow(), Vasora::ModuleString(IDS_CHANCALC_DEPENDENT_CHANNEL).c_str(),
                        Vasora::ModuleString(IDS_VASORA).c_str(), MB_ICONERROR | MB_OK);
    return S_FALSE;
  }

  // The settings edited: a copy of the current ones (of the module's own class), else defaults.
  Vasora::ChanCalcSettings* own = Vasora::ChanCalcSettings::Of(current);
  // Of() returns a borrowed pointer, valid while the caller holds the current settings; only the
  // values are copied from it. Settings of another class give null and so start from the defaults.
  MVN::COMPtr<Vasora::ChanCalcSettings> edited(own ? new Vasora::ChanCalcSettings(own->values)
                                                   : new Vasora::ChanCalcSettings);
  const bool arterial = document.pressureType == Vasora::kArterialPressure;
  // Stored settings may hold an index up to 16, chosen under the other pressure type. The copy is
  // adjusted before the dialog uses the index to select a line in its list.
  edited->values.measurementIndex = Vasora::ClampMeasurementIndex(edited->values.measurementIndex, arterial);

  // The parent's window object, or one that wraps the host's window for the dialog's time.
  std::unique_ptr<OWL::TWindow> wrapper;
  // The host's windows need not be OWL windows, and for those there is no window object to find.
  // The wrapper is declared outside the dialog's block so that it outlives the dialog that has it
  // as parent.
  OWL::TWindow* parentWindow = parent ? OWL::GetWindowPtr(parent) : nullptr;
  if (parent && !parentWindow) {
    wrapper = std::make_unique<OWL::TWindow>(parent, Vasora::ModuleObject());
    parentWindow = wrapper.get();
  }
  int ended = IDCANCEL;
  {
    // The dialog writes straight into the edited copy, so nothing has to be fetched from it
    // afterwards. The block destroys it before the notice is sent and the range is computed.
    auto dialog = std::make_unique<Vasora::ChanCalcDialog>(parentWindow, data, edited.get(), Vasora::ModuleObject());
    ended = dialog->Execute();
  }
  // Cancel, the close box, or a dialog that could not be made.
  if (ended != IDOK) return S_FALSE;

  SendSettingsAccepted(data, outputChannel);

  // With automatic scaling the range from the data replaces the one read from the dialog's edits.
  if (edited->values.autoScale) {
    const MVN::String formula = Vasora::BuildOutputFormula(document, edited->values.measurementIndex);
    const std::vector<CalcEnums::CCalcEnumSourceInfo> sources = Vasora::ChannelCalcSources(document);
    float top = 0, bottom = 0;
    // On a result other than S_OK the range from the dialog stays, so the settings have a usable
    // pair of limits either way.
    if (ChannelCalcBase::ComputeOutputRange(dataObject.get(), selection, sources, this, Vasora::HostFormulaClassId(),
                                            edited.get(), formula.Interface(), &top, &bottom,
                                            static_cast<ULONG>(outputChannel), hostValue) == S_OK) {
      edited->values.scaleTo = top;
      edited->values.scaleFrom = bottom;
    }
  }
  *out = edited.Detach();
  return S_OK;
}
