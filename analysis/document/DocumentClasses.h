#pragma once
// The class object through which the host creates the module's document (the views' class
// objects are the views' own).
#include "hostbinding/docview/ZEFDocumentClassBase.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace Vasora {

class Doc;

// The class object of document D: "Vasora Document", framework id (CVPDocGUID << 16) | 0.
template <class D>
class ZEFDocumentClass : public ZEFDocumentClassBase {
 public:
  ZEFDocumentClass();

  // A new document for the host's creator; its ICustomDocument with one reference.
  HRESULT STDMETHODCALLTYPE CreateDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue,
                                           ZEF::ICustomDocument** out, ULONG reserved) override;
  // The host's BindMenu (the interface's, which binds through the class virtual below) stays
  // callable on the class object beside the virtual of the same name.
  using ZEFDocumentClassBase::BindMenu;
  // The command binding of the document's menu (null when the framework gave none).
  IUnknown* MenuBinding() { return HeldInterface().get(); }

 protected:
  // Binds the document's commands for the host object and builds the module's menu on them.
  void BindMenu(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) override;
};

extern template class ZEFDocumentClass<Doc>;

}  // namespace Vasora
