#pragma once
// DocViewBase: the IDocView2 part of the framework view wrapper, with the proxy through which
// the host's commands, notifications and messages reach the view's own event handler once
// that is attached. It keeps the view class object that made the wrapper and the view's
// frame, tells the class object how many views exist, and holds the wrapper's reference
// count (the wrapper deletes itself when the count reaches 0).
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/framework/ComRefCount.h"
#include "platform/zef/include/Zef.h"

class DocViewBase : public ZEF::IDocView2, public ZEFProxyEventHandlerBase {
 public:
  // frame is the host's frame of the view (it answers IViewFrame).
  DocViewBase(ZEF::IDocViewClass* viewClass, IUnknown* frame);
  ~DocViewBase() override;

  // IUnknown: IUnknown (as IDocView2), IDocView2 and the proxy's IZEFCommandHandler,
  // IObserver and IMessageHandler.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDocView2
  // GetDocViewName's answer. IObjInfo of the wrapper has a GetName of its own: derived
  // wrappers name the view through GetDocViewName.
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) final;
  // The frame's answer.
  HRESULT STDMETHODCALLTYPE CanClose(VARIANT_BOOL* mayClose) override;
  // Tells the frame that the view goes and lets the frame go.
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE SetValue1(ULONG value) override;
  HRESULT STDMETHODCALLTYPE GetValue1(ULONG* value) override;
  // The view class's framework id, and (value 2 << 16) | (value 1 & 0xFFFF).
  HRESULT STDMETHODCALLTYPE GetIdPair(ZEF::ViewIdPair* ids) override;
  // The view class object's view manager (when it answers one) and then the frame hear that
  // this view is active.
  HRESULT STDMETHODCALLTYPE Activate() override;
  HRESULT STDMETHODCALLTYPE GetViewClass(ZEF::IDocViewClass** out) override;
  HRESULT STDMETHODCALLTYPE GetFrame(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetObject12(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetValue2(ULONG* value) override;
  HRESULT STDMETHODCALLTYPE SetValue2(ULONG value) override;

  // The view's name for the host; S_FALSE (and the BSTR untouched) here.
  virtual HRESULT GetDocViewName(BSTR* name);

  ZEF::IDocViewClass* ViewClass() const { return viewClass_.get(); }
  IUnknown* Frame() const { return frame_.get(); }

 protected:
  // The frame's host interface; empty once the frame is gone or when it has none.
  MVN::COMPtr<ZEF::IViewFrame> ViewFrame() const { return MVN::COMPtr<ZEF::IViewFrame>::Query(frame_.get()); }
  ComRefCount& References() { return references_; }

 private:
  ComRefCount references_;
  ULONG value1_ = 0;
  ULONG value2_ = 0;
  MVN::COMPtr<ZEF::IDocViewClass> viewClass_;
  MVN::COMPtr<IUnknown> frame_;
};
