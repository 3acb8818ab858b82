/*
 * Lets the host create documents of type D and ties the module's menu to the host's commands. The
 * constructor hands the base the class's identity, CreateDocument makes a document on request, and
 * BindMenu keeps the command binding that MenuBinding later returns.
 */
#include "analysis/document/DocumentClasses.h"

#include "analysis/document/Doc.h"
#include "analysis/module/ModuleObject.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/FrameworkServices.h"

namespace Vasora {

namespace {
// The values the document class object hands its base: the class value and the
// registration flag.
constexpr ULONG kDocumentClassValue = 1;
constexpr ULONG kDocumentRegistrationFlag = 0;
}  // namespace

template <class D>
ZEFDocumentClass<D>::ZEFDocumentClass()
    : ZEFDocumentClassBase(L"Vasora Document", &CVPDocGUID, &ZEF::CATID_DocumentClasses,
                           MsgIdClass<&CVPDocGUID, 0>::Id(), kDocumentClassValue, kDocumentRegistrationFlag) {}

template <class D>
HRESULT STDMETHODCALLTYPE ZEFDocumentClass<D>::CreateDocument(IUnknown* creator, IUnknown* creatorObject,
                                                              ULONG creationValue, ZEF::ICustomDocument** out,
                                                              ULONG) {
  return MVN::GuardedCall([&]() -> HRESULT {
    // The result is cleared before construction, so a constructor that throws leaves the caller
    // with null and not a stale pointer.
    if (!out) return E_POINTER;
    *out = nullptr;
    D* document = new D(creator, creatorObject, creationValue);
    *out = document->CustomDocument();
    (*out)->AddRef();
    return S_OK;
  });
}

template <class D>
void ZEFDocumentClass<D>::BindMenu(ZEF::IZEFCommandHandler* handler, IUnknown* hostObject) {
  ZEF::ICommandBinding* binding = BindCommandHandler(&CVPDocGUID, handler, hostObject);
  // Stored before the menus are built; a null binding is still passed on to BuildMenus.
  HeldInterface() = MVN::COMPtr<IUnknown>::Adopt(binding);
  D::BuildMenus(binding);
}

// The member definitions are visible only here, so another document type needs its own
// instantiation beside this one.
template class ZEFDocumentClass<Doc>;

}  // namespace Vasora
