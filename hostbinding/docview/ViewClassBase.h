#pragma once
// OwlDocViewClassBase: the base of the class object of a view (IDocViewClass). It registers
// with the framework's view-class registration when it is made, keeps its names, category,
// class value and the host's count of open views, and binds to the host object the host
// gives it (the view manager and the host's command handler). Derived classes give the
// framework id, create the view wrapper and enumerate the view's interface ids.
#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

class OwlDocViewClassBase : public ZEF::IDocViewClass, public MVN::CComObjectRoot {
 public:
  // An empty type name stands for the display name.
  OwlDocViewClassBase(const MVN::String& displayName, const GUID* category, ULONG classValue,
                      const MVN::String& typeName = MVN::String());
  ~OwlDocViewClassBase() override;

  // IUnknown: IUnknown, IZEFClassObject, IViewClass and IDocViewClass.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IZEFClassObject (GetId is the derived class's)
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;  // the type name
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) override;
  // IDocViewClass (CreateView and EnumDocumentInterfaces are the derived class's)
  HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetModuleInstance(HINSTANCE* instance) override;  // E_NOTIMPL here
  HRESULT STDMETHODCALLTYPE GetClassValue(ULONG* value) override;
  // Adds the class to the host object's view manager, then binds the class's commands to the
  // host object's command handler; a host object without either skips that step.
  HRESULT STDMETHODCALLTYPE BindHost(IUnknown* hostObject) override;
  HRESULT STDMETHODCALLTYPE AddInstance() override;
  HRESULT STDMETHODCALLTYPE RemoveInstance() override;
  HRESULT STDMETHODCALLTYPE GetInstanceCount(ULONG value, ULONG* count) override;

  // Binds the class's commands to the host's command handler.
  virtual void BindCommands(ZEF::IZEFCommandHandler* handler) = 0;

  const MVN::String& DisplayName() const { return displayName_; }
  ULONG InstanceCount() const { return instanceCount_; }
  // What the framework's view-class registration gave (null when it gave nothing).
  IUnknown* Registration() const { return registration_.get(); }

 private:
  MVN::String displayName_;
  MVN::String typeName_;
  MVN::COMPtr<IUnknown> registration_;
  const GUID* category_;
  ULONG classValue_;
  ULONG instanceCount_ = 0;
};
