/*
 * Implements what the calculation class objects share: interface lookup, id, category, name and
 * description. Identity comes from constructor arguments, while the id is cached through a
 * reference into the descriptor, so the descriptor must outlive the object. The settings class
 * reuses the same base with its own number and cache slot.
 */
#include "hostbinding/calc/CalcClassBases.h"

#include <type_traits>

#include "foundation/ComEntry.h"
#include "hostbinding/framework/ClassObjectInfo.h"

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcClassObject<Interface>::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The base-class test keeps the generic interface from being answered with a pointer to an
  // Interface that does not derive from it.
  bool generic = std::is_base_of_v<ZEF::IGenericClassObject, Interface> && IsEqualIID(iid, IID_IGenericClassObject);
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZEFClassObject) && !generic &&
      !IsEqualIID(iid, __uuidof(Interface)))
    return E_NOINTERFACE;
  *out = static_cast<Interface*>(this);
  this->AddRef();
  return S_OK;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcClassObject<Interface>::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  // The cache slot lies in the descriptor, so an id once found outlasts a heap-made settings
  // object.
  return MVN::GuardedCall([&] { *id = CachedFrameworkId(group_, number_, cachedId_); });
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcClassObject<Interface>::GetCategory(const GUID** category) {
  if (!category) return E_POINTER;
  *category = &category_;
  return S_OK;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcClassObject<Interface>::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  return name_.Interface()->GetBSTR(name);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcClassObject<Interface>::IsCategory(const GUID* category) {
  return MatchCategory(category, &category_);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcDescribedClassObject<Interface>::GetNameString(MVN::IMVNString** name) {
  return this->Name().CopyTo(name);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CalcDescribedClassObject<Interface>::GetDescription(MVN::IMVNString** description) {
  return description_.CopyTo(description);
}

// The member bodies are visible only here, so an Interface without an instantiation in this list
// would fail to link.
template class CalcClassObject<ZEF::ICalcEnumClass2>;
template class CalcClassObject<ZEF::ICalculationClass>;
template class CalcClassObject<ZEF::IPersistClassObject>;
template class CalcDescribedClassObject<ZEF::ICalcEnumClass2>;
template class CalcDescribedClassObject<ZEF::ICalculationClass>;

namespace {

// A calculation named "Mean" gets settings named "MeanSettings".
MVN::String SettingsName(const MVN::String& calculation) {
  MVN::String name = calculation;
  name.Append(L"Settings");
  return name;
}

}  // namespace

// The name is built here once, so descriptor.name must be loaded before construction.
CalcSettingClassBase::CalcSettingClassBase(ChannelCalcDescriptor& descriptor)
    : CalcClassObject(SettingsName(descriptor.name), descriptor.idGroup, descriptor.settingsNumber,
                      descriptor.settingsId, ZEF::CATID_SettingsClasses),
      descriptor_(descriptor) {}
