#pragma once
// ViewBase: the window base of every view the module shows inside the host. It is a window
// of the window layer, a framework event handler (the host's Copy and Print commands and
// framework messages reach it through its event map, by way of the proxy that the view
// wrapper attaches it to) and a COM object root. It owns the texts and states of Copy and
// Print, draws a size grip into its bottom-right corner and answers that corner as the
// frame's sizing corner.
//
// Its host objects: the host view object is the view's frame (IViewFrame), which leads to
// the host document's print interface; the title source is the view class object, whose
// display name is the view's title.
#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/messages/EventHandlers.h"
#include "platform/owl/Window.h"

class ViewBase : public OWL::TWindow, public ZEFCppEventHandler, public MVN::CComObjectRoot {
 public:
  // hostViewObject may be null; the view then cannot print and keeps no host interface.
  ViewBase(OWL::TWindow* parent, OWL::TModule* module, IUnknown* hostViewObject, ZEF::IDocViewClass* titleSource,
           ULONG creationValue, const wchar_t* windowTitle);
  ~ViewBase() override;

  // The menu texts of Copy and Print for this view.
  virtual void GetCopyLabel(MVN::String& label) = 0;
  virtual void GetPrintLabel(MVN::String& label) = 0;
  // Whether the host's document can print now: false when any step of the way to its print
  // interface is missing.
  virtual bool CanPrint();
  virtual bool CanCopy();
  // The enabled state of the host command kCommandViewEnabler.
  virtual bool QueryExtraCommand();

  // The size grip, then the layer's default painting.
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
  // The grip square answers HTBOTTOMRIGHT while the frame is not maximised.
  UINT EvNCHitTest(const OWL::TPoint& screenPoint);

  // The bottom-right square of the client area that holds the size grip.
  OWL::TRect SizeGripRect() const;
  // Whether the frame (the parent of the view's parent window) is maximised.
  bool IsFrameMaximized() const;

  const MVN::String& Title() const { return title_; }
  IUnknown* HostViewObject() const { return hostViewObject_.get(); }
  IUnknown* ViewInterface() const { return viewInterface_.get(); }
  ULONG CreationValue() const { return creationValue_; }

 protected:
  void CeCopy(ZEFCommandEnabler& enabler);
  void CePrint(ZEFCommandEnabler& enabler);
  void CeExtraCommand(ZEFCommandEnabler& enabler);
  // kMessagePrintDocument: the host document's print interface prints; handled (0) when
  // there is one, passed on (1) when not.
  LONG PrintDocumentMessage();

 private:
  // The host document's print interface, reached from the frame; empty when a link is missing.
  MVN::COMPtr<ZEF::IHostPrintDocument> PrintDocument() const;

  OWL::TModule* module_;
  MVN::COMPtr<IUnknown> hostViewObject_;
  MVN::COMPtr<ZEF::IDocViewClass> titleSource_;
  ULONG creationValue_;
  MVN::COMPtr<IUnknown> viewInterface_;  // the frame's view interface, kept for the view's life
  bool sizeGrip_ = true;
  MVN::String title_;

  DECLARE_RESPONSE_TABLE(ViewBase);
  ZEF_DECLARE_EVENT_MAP(ViewBase, ZEFCppEventHandler)
};
