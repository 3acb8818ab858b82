#pragma once
// The class object through which the host creates the module's document (the views' class
// objects are the views' own).
#include "hostbinding/docview/ZEFDocumentClassBase.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace Vasora {

// The document class: "Vasora Document", framework id (CVPDocGUID << 16) | 0.
class VasoraDocumentClass : public ZEFDocumentClassBase {
 public:
  VasoraDocumentClass();

  // A new document for the host's creator; its ICustomDocument with one reference.
  HRESULT STDMETHODCALLTYPE CreateDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue,
                                           ZEF::ICustomDocument** out, ULONG reserved) override;
  // The command binding of the document's menu (null when the framework gave none).
  IUnknown* MenuBinding() { return HeldInterface().get(); }

 protected:
  void BindMenuCommands(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) override;
};

}  // namespace Vasora
