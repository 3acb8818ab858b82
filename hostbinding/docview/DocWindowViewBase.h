#pragma once
// DocWindowViewBase: the framework view wrapper that the host holds for each open view. It
// hosts the view's window in the host's window (OwlExtClientWindowBase), is the view's
// IDocView2 and the proxy of its event handler (DocViewBase), and announces its creation and
// destruction to the framework's object-debug subject (COMDebugClass).
//
// Life as the host drives it: the view class creates the wrapper, the host attaches it to a
// host window (the view window is made there), closes it (IDocView2 Close: the view window is
// deleted), detaches and releases it. A derived wrapper creates its view window in
// CreateViewWindow and attaches the window's event handler to this proxy there (its commands,
// notifications and messages then reach the window); the window then holds references to the
// wrapper until it goes.
#include "hostbinding/docview/ClientWindowBase.h"
#include "hostbinding/docview/ComDebugClass.h"
#include "hostbinding/docview/DocViewBase.h"

class DocWindowViewBase : public OwlExtClientWindowBase, public DocViewBase, public COMDebugClass {
 public:
  DocWindowViewBase(OWL::TModule* module, ZEF::IDocViewClass* viewClass, IUnknown* frame);
  ~DocWindowViewBase() override;

  // Detach is IClientWindow's (the proxy's message handler has one of its own).
  using OwlExtClientWindowBase::Detach;

  // IUnknown: IClientWindow and IObjInfo beside DocViewBase's interfaces; one count.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // The view window's consent (CanClose of the window layer), then the frame's: S_OK when
  // the view may close, S_FALSE when not.
  HRESULT STDMETHODCALLTYPE CanClose(VARIANT_BOOL* mayClose) override;
  // Asks the host window first and returns its answer when that is not S_OK; otherwise the
  // view window goes and the frame hears that the view closed. A second Close does nothing.
  HRESULT STDMETHODCALLTYPE Close() override;
};
