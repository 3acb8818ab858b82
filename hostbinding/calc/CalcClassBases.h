#pragma once
// The class-object bases of the calculation engine's classes: CalcEnums::CalcEnumClassBase2
// for formula functions, CalcClassBase for a channel calculation and CalcSettingClassBase
// for its settings. Each is an entry of the first static list, linked in when it is built.
// Formula-function and channel-calculation class objects are statics whose AddRef and
// Release answer 1; a settings class object is made on the heap and counts references.
#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/calc/CalcDescriptors.h"
#include "hostbinding/framework/ClassObjectList.h"
#include "platform/zef/include/Zef.h"

// The operations every calculation class object shares: IZEFClassObject (3 to 6) over a
// name, an id cached in a descriptor and a category, and the interface query of IUnknown,
// IZEFClassObject, IGenericClassObject (when Interface is one) and Interface itself.
template <class Interface>
class CalcClassObject : public Interface, public ZEFClassObject, public MVN::CComObjectRoot {
 public:
  IUnknown* GetClassObject() override { return static_cast<Interface*>(this); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  // The id of the descriptor's group and number, computed on first use.
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) override;

 protected:
  CalcClassObject(const MVN::String& name, const GUID* group, USHORT number, ULONG& cachedId, const GUID& category)
      : name_(name), group_(group), number_(number), cachedId_(cachedId), category_(category) {}
  const MVN::String& Name() const { return name_; }

 private:
  MVN::String name_;
  const GUID* group_;
  USHORT number_;
  ULONG& cachedId_;
  const GUID& category_;
};

// A class object that also gives its name and description as strings (ops 7 and 8).
template <class Interface>
class CalcDescribedClassObject : public CalcClassObject<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE GetNameString(MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE GetDescription(MVN::IMVNString** description) override;
  // A static object: the count does nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 protected:
  CalcDescribedClassObject(const MVN::String& name, const MVN::String& description, const GUID* group, USHORT number,
                           ULONG& cachedId, const GUID& category)
      : CalcClassObject<Interface>(name, group, number, cachedId, category), description_(description) {}

 private:
  MVN::String description_;
};

namespace CalcEnums {

// Ops 9 to 12 (flags, op 10, creating the enumerator plain and aggregated) are the
// function's own class's.
class CalcEnumClassBase2 : public CalcDescribedClassObject<ZEF::ICalcEnumClass2> {
 public:
  explicit CalcEnumClassBase2(CalcFunctionDescriptor& descriptor)
      : CalcDescribedClassObject(descriptor.name, descriptor.description, descriptor.idGroup, descriptor.number,
                                 descriptor.frameworkId, ZEF::CATID_FormulaFunctionClasses),
        descriptor_(descriptor) {}
  CalcFunctionDescriptor& Descriptor() const { return descriptor_; }

 private:
  CalcFunctionDescriptor& descriptor_;
};

}  // namespace CalcEnums

// Ops 9 to 11 (flags, editing settings, creating a calculation) are the calculation's class's.
class CalcClassBase : public CalcDescribedClassObject<ZEF::ICalculationClass> {
 public:
  explicit CalcClassBase(ChannelCalcDescriptor& descriptor)
      : CalcDescribedClassObject(descriptor.name, descriptor.description, descriptor.idGroup,
                                 descriptor.calculationNumber, descriptor.calculationId,
                                 ZEF::CATID_CalculationClasses),
        descriptor_(descriptor) {}
  ChannelCalcDescriptor& Descriptor() const { return descriptor_; }

 private:
  ChannelCalcDescriptor& descriptor_;
};

// Named after the calculation with "Settings" appended. Ops 7 and 8 (creating settings
// objects) are the settings class's.
class CalcSettingClassBase : public CalcClassObject<ZEF::IPersistClassObject> {
 public:
  explicit CalcSettingClassBase(ChannelCalcDescriptor& descriptor);
  ULONG STDMETHODCALLTYPE AddRef() override { return this->References().AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return this->References().Release(this); }
  ChannelCalcDescriptor& Descriptor() const { return descriptor_; }

 private:
  ChannelCalcDescriptor& descriptor_;
};
