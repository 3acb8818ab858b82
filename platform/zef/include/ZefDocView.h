#pragma once
// Class objects, documents, views and printouts: what the host calls on a module's objects
// and the host objects handed to them.
//
// Decisions:
// - The view manager's op 3 and op 5, the frame's ops 13, 15 and 21, and the host window's
//   ops 4 and 5 take the arguments declared below.
// - IDocView2 op 9 asks the module's own view class object for IViewManager, as the view
//   binding does; the class object does not answer it, so that step does nothing and only
//   the frame's op 21 is called.
// - A view window's "title source" is the view class object (op 7, its display name as a
//   BSTR); its "host view object" is the host's frame (IViewFrame). The frame's op 7 gives
//   an interface the view keeps; its op 5 gives the frame's document view, whose op 20 gives
//   the host document's print interface (IHostPrintDocument).
// - The view binding deletes the view window on Detach only when the window was created by
//   the binding itself (the window's delete-on-detach flag, set by the binding).
// - Printout pages are numbered from 0 (HasPage(count) is S_FALSE). In preview, the page
//   rectangle handed to BeginPrinting is the preview area too. PrintPage's extra argument is
//   the page rectangle: the printer's page in its device units, in preview as well (the
//   preview context maps those units onto the preview area).
// - The print service's ops 3 and 5 (the print request and the other print request of the
//   views and tables) take the printout; op 3 also a mode word. Op 4 is reserved. The host
//   application's op 20 gives the same service.
#include "platform/zef/include/ZefFramework.h"

namespace ZEF {

struct IDocView2;
struct IHostPrintDocument;
struct IZEFPrintout;

// Operations every class object shares.
struct IZEFClassObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetId(ULONG* id) = 0;                             // 3
  virtual HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) = 0;           // 4
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;                          // 5
  // 6: S_OK for the class's category (same pointer or equal GUID), S_FALSE otherwise and for null.
  virtual HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) = 0;
};

// Documents.
struct ICustomDocument : IUnknown {};

struct ICustomDocument2 : ICustomDocument {
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE QueryFlag4(VARIANT_BOOL* answer) = 0;             // 4: always true
  virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                                     // 5
  virtual HRESULT STDMETHODCALLTYPE GetObject6(IUnknown** out) = 0;                   // 6: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE GetCreationValue(ULONG* value) = 0;               // 7
  // 8: the registration interface of the host document object (IRegisteredDocument), with
  // a reference; null and E_NOINTERFACE when the document has no host document object.
  virtual HRESULT STDMETHODCALLTYPE GetRegistrationInterface(IUnknown** out) = 0;
  // 9: an interface of the document by kind and id (online data while sampling).
  virtual HRESULT STDMETHODCALLTYPE GetInterface(ULONG kind, ULONG id, IUnknown** out1, IUnknown** out2) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetText(IMVNString* text) = 0;                    // 10
  virtual HRESULT STDMETHODCALLTYPE GetText(IMVNString** text) = 0;                   // 11
  virtual HRESULT STDMETHODCALLTYPE GetValue(ULONG* value) = 0;                       // 12
  virtual HRESULT STDMETHODCALLTYPE SetValue(ULONG value) = 0;                        // 13
  virtual HRESULT STDMETHODCALLTYPE Slot14(ULONG arg) = 0;                            // 14: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot15(ULONG a1, ULONG a2, ULONG a3, ULONG a4, ULONG a5) = 0;  // 15: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot16(ULONG a1, ULONG a2) = 0;                   // 16: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot17(ULONG a1, ULONG a2) = 0;                   // 17: S_OK
};

struct ICustomDocClass : IZEFClassObject {
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) = 0;                   // 7
  virtual HRESULT STDMETHODCALLTYPE GetClassValue(ULONG* value) = 0;                  // 8
  // 9: a new document for a host document: creator is the host's creating object (it
  // answers IHostDocument), creatorObject the host's creation object, out the document.
  virtual HRESULT STDMETHODCALLTYPE CreateDocument(IUnknown* creator, IUnknown* creatorObject, ULONG creationValue,
                                                   ICustomDocument** out, ULONG reserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot10() = 0;                                     // 10: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE BindMenu(IUnknown* hostObject) = 0;               // 11
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;                                     // 12: S_OK
  virtual HRESULT STDMETHODCALLTYPE GetClassGuid(const GUID** guid) = 0;              // 13
};

// What ICustomDocument2 op 8 hands out: the interface through which the host knows a
// registered document (asked of the host document object; opaque to modules).
struct IRegisteredDocument : IUnknown {};

// The second interface of the host's creation object, when it has one (opaque to modules;
// a document keeps it for its life).
struct IDocumentCreationObject : IUnknown {};

// Document registration, service kServiceDocumentRegistration.
struct IDocumentRegistration : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  // 7: flag is bit 30 of the document's creation value as 0 or 1; out the host document
  // object (it answers IMessageHandler, IObserver, IHostDocument and the registration
  // interface). The host document object never routes a module's message back to it.
  virtual HRESULT STDMETHODCALLTYPE RegisterDocument(IUnknown* creatorObject, IUnknown* creator,
                                                     ICustomDocument2* document, ULONG flag,
                                                     IUnknown** hostDocumentObject) = 0;
};

// Document-class registration, service kServiceDocumentClassRegistration. The registration
// object answers IHostDocumentClass and IZEFCommandHandler (the host's own handler of the
// class's commands, asked before the class's map); it keeps the class object without a
// reference, since the class object holds it.
struct IDocumentClassRegistration : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE RegisterDocumentClass(IUnknown** registration, ICustomDocClass* classObject,
                                                          ULONG flag) = 0;               // 7
};

// A module document's marker interface: a view asks its host interface for it to find the
// document (no operations of its own).
struct IDocInterface : IUnknown {};

// The "document interface" of a document-class registration object (opaque to modules).
struct IHostDocumentClass : IUnknown {};

// Framework-object factory, service kServiceFrameworkObjectFactory.
struct IFrameworkObjectFactory : IUnknown {
  ZEF_RESERVED_SLOTS(3, 10)
  virtual HRESULT STDMETHODCALLTYPE CreateObject(ULONG id, IUnknown* reserved, IUnknown** out) = 0;     // 10
  virtual HRESULT STDMETHODCALLTYPE CreateObjectFor(ULONG id, IUnknown* source, REFIID iid, void** out) = 0;  // 11
};

// Views.
struct IEnumInterface : IUnknown {
  // 3: E_POINTER when ids is null, or fetched is null while count is not 1.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, const GUID** ids, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;                            // 4
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                      // 5
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumInterface** out) = 0;                  // 6
};

struct IViewClass : IZEFClassObject {};

struct IDocViewClass : IViewClass {
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) = 0;                   // 7
  virtual HRESULT STDMETHODCALLTYPE GetModuleInstance(HINSTANCE* instance) = 0;       // 8
  virtual HRESULT STDMETHODCALLTYPE GetClassValue(ULONG* value) = 0;                  // 9
  // 10: the host object answers IViewManager and IZEFCommandHandler.
  virtual HRESULT STDMETHODCALLTYPE BindHost(IUnknown* hostObject) = 0;
  // 11: a new view wrapper; frame is the host's frame of the view (IViewFrame).
  virtual HRESULT STDMETHODCALLTYPE CreateView(ULONG reserved, IUnknown* frame, IDocView2** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDocumentInterfaces(IEnumInterface** out) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE AddInstance() = 0;                                // 13
  virtual HRESULT STDMETHODCALLTYPE RemoveInstance() = 0;                             // 14
  virtual HRESULT STDMETHODCALLTYPE GetInstanceCount(ULONG value, ULONG* count) = 0;  // 15
};

struct IViewClassRegistration : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  virtual HRESULT STDMETHODCALLTYPE RegisterViewClass(IUnknown* classObject, REFIID iid, IUnknown** out) = 0;  // 7
};

// The host's view manager, asked of the host object a view class is bound to.
struct IViewManager : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ViewActivated(IDocView2* view) = 0;               // 3
  ZEF_RESERVED_SLOT(4)
  virtual HRESULT STDMETHODCALLTYPE AddViewClass(IUnknown* viewClass) = 0;            // 5
};

// The host window a view wrapper is attached to.
struct IHostWindow : IUnknown {
  ZEF_RESERVED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) = 0;                      // 4
  // 5: S_OK when the window may close; any other answer refuses (the view returns it).
  virtual HRESULT STDMETHODCALLTYPE QueryClose() = 0;
};

struct IClientWindow : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Attach(IHostWindow* host, ULONG* scratch, HWND* window) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                                     // 4
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;                                      // 5: S_OK
  virtual HRESULT STDMETHODCALLTYPE GetParent(IHostWindow** out) = 0;                 // 6
};

// The id pair of IDocView2 op 8.
struct ViewIdPair {
  ULONG classId;     // the view class's framework id
  ULONG viewValues;  // (view value 2 << 16) | (view value 1 & 0xFFFF)
};
static_assert(sizeof(ViewIdPair) == 8, "two 32-bit words");

struct IDocView2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;                          // 3
  virtual HRESULT STDMETHODCALLTYPE CanClose(VARIANT_BOOL* mayClose) = 0;             // 4
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                      // 5
  virtual HRESULT STDMETHODCALLTYPE SetValue1(ULONG value) = 0;                       // 6
  virtual HRESULT STDMETHODCALLTYPE GetValue1(ULONG* value) = 0;                      // 7
  virtual HRESULT STDMETHODCALLTYPE GetIdPair(ViewIdPair* ids) = 0;                   // 8
  virtual HRESULT STDMETHODCALLTYPE Activate() = 0;                                   // 9
  virtual HRESULT STDMETHODCALLTYPE GetViewClass(IDocViewClass** out) = 0;            // 10
  virtual HRESULT STDMETHODCALLTYPE GetFrame(IUnknown** out) = 0;                     // 11
  virtual HRESULT STDMETHODCALLTYPE GetObject12(IUnknown** out) = 0;                  // 12: null, S_FALSE
  virtual HRESULT STDMETHODCALLTYPE GetValue2(ULONG* value) = 0;                      // 13
  virtual HRESULT STDMETHODCALLTYPE SetValue2(ULONG value) = 0;                       // 14
};

// The host's frame of a view (the creation argument of IDocViewClass::CreateView).
struct IViewFrame : IUnknown {
  ZEF_RESERVED_SLOTS(3, 5)
  // 5: the frame's document view (IHostDocumentView), with a reference.
  virtual HRESULT STDMETHODCALLTYPE GetDocumentView(IUnknown** out) = 0;
  ZEF_RESERVED_SLOT(6)
  // 7: an interface the view keeps for its life, with a reference.
  virtual HRESULT STDMETHODCALLTYPE GetViewInterface(IUnknown** out) = 0;
  ZEF_RESERVED_SLOTS(8, 13)
  virtual HRESULT STDMETHODCALLTYPE QueryViewClose(IDocView2* view, VARIANT_BOOL* mayClose) = 0;  // 13
  ZEF_RESERVED_SLOT(14)
  virtual HRESULT STDMETHODCALLTYPE ViewClosed(IDocView2* view) = 0;                  // 15
  ZEF_RESERVED_SLOTS(16, 21)
  virtual HRESULT STDMETHODCALLTYPE ViewActivated(IDocView2* view) = 0;               // 21
};

// What IViewFrame op 5 gives.
struct IHostDocumentView : IUnknown {
  ZEF_RESERVED_SLOTS(3, 20)
  // 20: the host document's print interface, with a reference.
  virtual HRESULT STDMETHODCALLTYPE GetPrintDocument(IHostPrintDocument** out) = 0;
};

// The host document's print interface (also the "sub-interface" of the host document
// interface, op 5, that the views ask their document for): the host's print service.
struct IHostPrintDocument : IUnknown {
  // 3: prints the printout (mode 1: the views' print request).
  virtual HRESULT STDMETHODCALLTYPE Print(IZEFPrintout* printout, ULONG mode) = 0;
  ZEF_RESERVED_SLOT(4)
  // 5: the second print operation (the views' other print request): the host's preview.
  virtual HRESULT STDMETHODCALLTYPE PrintOther(IZEFPrintout* printout) = 0;
  virtual HRESULT STDMETHODCALLTYPE CanPrint(VARIANT_BOOL* canPrint) = 0;             // 6
  virtual HRESULT STDMETHODCALLTYPE PrintDocument() = 0;                              // 7
};

// The host's owner of a document's printouts: asked of the host document interface and
// handed, opaque, to the printouts the module makes, which give it back (IZEFPrintoutEx
// op 14) to the host that prints them.
struct IHostPrintoutOwner : IUnknown {};

// Printouts the module hands to the host.
struct IZEFPrintout : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) = 0;                       // 3
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;                        // 4
  virtual HRESULT STDMETHODCALLTYPE BeginPrinting(const RECT* page, HDC dc, HDC printer) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetPageCount(ULONG* count) = 0;                   // 6
  virtual HRESULT STDMETHODCALLTYPE Slot7() = 0;                                      // 7: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot8(ULONG a1, ULONG a2) = 0;                    // 8: S_OK
  virtual HRESULT STDMETHODCALLTYPE HasPage(ULONG page) = 0;                          // 9
  virtual HRESULT STDMETHODCALLTYPE PrintPage(ULONG page, const RECT* pageRect) = 0;  // 10
};

struct IZEFPrintoutEx : IZEFPrintout {
  virtual HRESULT STDMETHODCALLTYPE Slot11() = 0;                                     // 11: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;                                     // 12: S_OK
  virtual HRESULT STDMETHODCALLTYPE Slot13(ULONG a1, ULONG a2) = 0;                   // 13: E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE GetHeldInterface(IUnknown** out) = 0;             // 14
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IZEFClassObject, IID_IZEFClassObject, 0x843ddfd0, 0x0dc5, 0x4126, 0xbc, 0x26, 0x02, 0x7b, 0x3b, 0x9f, 0x0d, 0xdd)
MVN_DECLARE_IID(ZEF::ICustomDocument, IID_ICustomDocument, 0xf1122466, 0x4d4f, 0x493d, 0x8b, 0x43, 0xfe, 0xf8, 0x1b, 0xac, 0xbb, 0x58)
MVN_DECLARE_IID(ZEF::ICustomDocument2, IID_ICustomDocument2, 0x30435c91, 0x1950, 0x4f21, 0x8e, 0xb2, 0xde, 0x4e, 0xff, 0xb9, 0xb4, 0xe5)
MVN_DECLARE_IID(ZEF::ICustomDocClass, IID_ICustomDocClass, 0xc86a2f9f, 0xd623, 0x4ca8, 0xaf, 0x1f, 0x13, 0xd7, 0x07, 0x6b, 0x32, 0xa0)
MVN_DECLARE_IID(ZEF::IRegisteredDocument, IID_IRegisteredDocument, 0x6f0b2c51, 0x3e1d, 0x4a8c, 0x9d, 0x27, 0x58, 0xc1, 0x0e, 0x4b, 0x73, 0xa2)
MVN_DECLARE_IID(ZEF::IDocumentCreationObject, IID_IDocumentCreationObject, 0xb83d9e14, 0x6a52, 0x47f0, 0x8c, 0x6e, 0x21, 0x9f, 0xd4, 0x05, 0xbe, 0x37)
MVN_DECLARE_IID(ZEF::IDocumentRegistration, IID_IDocumentRegistration, 0x83f53adc, 0x697f, 0x40f9, 0xbe, 0x6b, 0x13, 0x5c, 0x46, 0xf4, 0x7b, 0xc2)
MVN_DECLARE_IID(ZEF::IDocumentClassRegistration, IID_IDocumentClassRegistration, 0xcd2722c4, 0x65e7, 0x4f79, 0x89, 0x7a, 0xe0, 0x52, 0xd8, 0xf1, 0x55, 0x8c)
MVN_DECLARE_IID(ZEF::IHostDocumentClass, IID_IHostDocumentClass, 0x4d29041f, 0x764d, 0x4cdd, 0x9c, 0xfd, 0xcb, 0x20, 0x5c, 0xf4, 0x1d, 0x85)
MVN_DECLARE_IID(ZEF::IDocInterface, IID_IDocInterface, 0x2f7d4a10, 0x8c35, 0x4b9e, 0xa6, 0x02, 0x19, 0xd4, 0x7e, 0x5b, 0xc8, 0x33)
MVN_DECLARE_IID(ZEF::IFrameworkObjectFactory, IID_IFrameworkObjectFactory, 0xcd893805, 0xfb94, 0x4f20, 0x8b, 0xef, 0x3b, 0x54, 0x95, 0x9e, 0x9f, 0x8a)
MVN_DECLARE_IID(ZEF::IEnumInterface, IID_IEnumInterface, 0x637bf9f5, 0x2f40, 0x4579, 0xa2, 0x06, 0x8b, 0xe4, 0xfa, 0xde, 0xc4, 0xe4)
MVN_DECLARE_IID(ZEF::IViewClass, IID_IViewClass, 0xc9e6c13c, 0x629b, 0x430c, 0x90, 0xde, 0xa5, 0x82, 0xa3, 0x94, 0xab, 0x6a)
MVN_DECLARE_IID(ZEF::IDocViewClass, IID_IDocViewClass, 0x3ec3135b, 0x7c5a, 0x4c6e, 0x86, 0xf7, 0x63, 0xf6, 0xb1, 0xab, 0xcb, 0xd7)
MVN_DECLARE_IID(ZEF::IViewClassRegistration, IID_IViewClassRegistration, 0x4a6727a2, 0x5868, 0x4f89, 0x8e, 0xc7, 0xe4, 0x97, 0x3c, 0x4c, 0x6e, 0x10)
MVN_DECLARE_IID(ZEF::IViewManager, IID_IViewManager, 0x959903b1, 0x3bfb, 0x4f51, 0xb4, 0xdb, 0xde, 0xa8, 0xcf, 0xd1, 0x06, 0x15)
MVN_DECLARE_IID(ZEF::IHostWindow, IID_IHostWindow, 0x88f33f0b, 0x72ff, 0x4f1c, 0x9a, 0x9e, 0xeb, 0xc7, 0x00, 0x92, 0x9d, 0xac)
MVN_DECLARE_IID(ZEF::IClientWindow, IID_IClientWindow, 0x22915526, 0x9a71, 0x4436, 0xb3, 0xa1, 0x7b, 0x64, 0x6b, 0xd2, 0xe3, 0xdb)
MVN_DECLARE_IID(ZEF::IDocView2, IID_IDocView2, 0x2e5b94e5, 0x4a2e, 0x402d, 0x9d, 0x64, 0xde, 0xe5, 0xc5, 0x34, 0x37, 0xd3)
MVN_DECLARE_IID(ZEF::IViewFrame, IID_IViewFrame, 0x1a73b617, 0x27b3, 0x4069, 0x9e, 0x49, 0xf1, 0x18, 0x58, 0x61, 0xee, 0xa5)
MVN_DECLARE_IID(ZEF::IHostDocumentView, IID_IHostDocumentView, 0x808611b5, 0x5722, 0x45a8, 0xa3, 0x9b, 0xfb, 0xaa, 0x3b, 0xd7, 0xae, 0x95)
MVN_DECLARE_IID(ZEF::IHostPrintDocument, IID_IHostPrintDocument, 0x07fb4b55, 0xbd4f, 0x4e95, 0x95, 0x56, 0x4c, 0xe1, 0x24, 0x10, 0x2f, 0xf8)
MVN_DECLARE_IID(ZEF::IHostPrintoutOwner, IID_IHostPrintoutOwner, 0x5d2e8a61, 0x0b7c, 0x4f3a, 0x9e, 0x14, 0x6c, 0x3b, 0xd2, 0x58, 0x91, 0xe7)
MVN_DECLARE_IID(ZEF::IZEFPrintout, IID_IZEFPrintout, 0x72476a28, 0xd635, 0x4915, 0x80, 0x49, 0x12, 0x28, 0x77, 0x67, 0x50, 0x6f)
MVN_DECLARE_IID(ZEF::IZEFPrintoutEx, IID_IZEFPrintoutEx, 0xe750de61, 0x770a, 0x4555, 0x83, 0x3f, 0xf7, 0xd8, 0x1d, 0xaa, 0xa2, 0xb5)
