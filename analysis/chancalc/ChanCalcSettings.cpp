#include "analysis/chancalc/ChanCalcSettings.h"

#include <locale>
#include <sstream>

#include "foundation/BinStream.h"
#include "foundation/ComEntry.h"
#include "foundation/StringStream.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace {

// Answered only by the module's own settings objects, with the object itself.
constexpr GUID kOwnSettingsIid = {0x3b5e9d12, 0x7c41, 0x4f0a, {0x9e, 0x63, 0x5d, 0x28, 0xa1, 0x4f, 0x0b, 0x97}};

}  // namespace

namespace Vasora {

ULONG ChanCalcSettings::TypeId() { return MsgIdClass<&ChanCalcGUID, 1>::Id(); }

ChanCalcSettings* ChanCalcSettings::Of(ZEF::IPersistObject* object) {
  void* own = nullptr;
  if (!object || FAILED(object->QueryInterface(kOwnSettingsIid, &own)) || !own) return nullptr;
  auto* settings = static_cast<ChanCalcSettings*>(static_cast<ZEF::IPersistObject*>(own));
  settings->Release();  // the caller holds the object
  return settings;
}

HRESULT STDMETHODCALLTYPE ChanCalcSettings::QueryInterface(REFIID iid, void** out) {
  if (out && IsEqualIID(iid, kOwnSettingsIid)) {
    *out = static_cast<ZEF::IPersistObject*>(this);
    AddRef();
    return S_OK;
  }
  return SimpleUnknownImp1::QueryInterface(iid, out);
}

MVN::String ChanCalcSettings::Text() const {
  MVN::OStringStream text;
  text.imbue(std::locale::classic());
  text << kTextVersion << L'\t' << values.measurementIndex << L'\t' << (values.autoScale ? 1 : 0) << L'\t'
       << values.scaleFrom << L'\t' << values.scaleTo << L'\t' << values.decimalPlaces << L'\t' << kTextEnd;
  return text.Str();
}

HRESULT ChanCalcSettings::ReadText(const wchar_t* text) {
  values = ChanCalcValues();
  std::wistringstream in(text ? text : L"");
  in.imbue(std::locale::classic());
  std::int32_t version = 0;
  if (!(in >> version)) version = 0;
  std::int32_t index = -1;
  if (version == kTextVersion) {
    // Each field is taken as it is read; one that is missing or no number ends the reading
    // and the fields after it keep their defaults.
    int autoScale = 1;
    double from = 0, to = 0;
    std::int32_t decimals = 0;
    std::int32_t readIndex = -1;
    if (in >> readIndex) index = readIndex;
    if (in && in >> autoScale) {
      values.autoScale = autoScale != 0;
      if (in >> from) {
        values.scaleFrom = from;
        if (in >> to) {
          values.scaleTo = to;
          // A stored file is outside input: decimal places the channel cannot show keep
          // their default.
          if (in >> decimals && decimals >= 0 && decimals <= ChanCalcValues::kMaxDecimalPlaces)
            values.decimalPlaces = decimals;
        }
      }
    }
  }
  std::int32_t end = 0;
  if (!(in >> end)) end = 0;
  // A measurement the calculation has no output for keeps the default.
  if (index >= 0 && index <= ChanCalcValues::kMaxMeasurement) values.measurementIndex = index;
  return end == kTextEnd ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ChanCalcSettings::Load(MVN::IBinInStream* stream) {
  if (!stream) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    values = ChanCalcValues();
    MVN::String text;
    HRESULT read = stream->ReadStringInterface(MVN::StringInterfaceOut(text));
    if (FAILED(read)) return E_FAIL;
    return ReadText(text.c_str());
  });
}

HRESULT STDMETHODCALLTYPE ChanCalcSettings::Save(MVN::IBinOutStream* stream) {
  if (!stream) return E_POINTER;
  return MVN::GuardedCall([&]() -> HRESULT {
    MVN::String text = Text();
    return stream->WriteStringInterface(text.Interface());
  });
}

HRESULT STDMETHODCALLTYPE ChanCalcSettings::GetTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = TypeId(); });
}

}  // namespace Vasora
