#pragma once
// VSViewBase: the base of the module's three views. On the binding's ViewBase it adds the
// view's document (found through the frame's document view when the window is set up, and
// registered with it in the view's slot), the Copy command (the view drawn into an enhanced
// metafile at the default printer's resolution, put on the clipboard as CF_ENHMETAFILE and
// as CF_METAFILEPICT), the host's two print requests (a one-page VSPrintout handed to the
// host's print service), and what each view fills in: its refresh, its title and its
// drawing into a device context.
//
// Its event map is searched before ViewBase's: command kCommandViewEnabler is enabled
// exactly when the host can print, and the host's messages kMessagePrint,
// kMessagePrintOther and kMessageCopy are handled here.
#include "analysis/document/Doc.h"
#include "analysis/document/RegisteredView.h"
#include "foundation/String.h"
#include "hostbinding/docview/ViewBase.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"

namespace Vasora {

class VSViewBase : public ViewBase, public RegisteredView {
 public:
  // wrapper: the view wrapper's IDocView2; frame: the host's frame of the view, the view's
  // host view object; name: the view's display name, its window title; slot: where the
  // view registers with its document.
  VSViewBase(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
             OWL::TModule* module, const MVN::String& name, Doc::ViewSlot slot);
  ~VSViewBase() override;

  const MVN::String& Name() const { return name_; }
  // The document the view shows: null before set-up and when the frame leads to none.
  Doc* Document() const { return document_; }
  // The module whose resources the view's texts come from.
  HINSTANCE ModuleInstance() const { return instance_; }

  // The view's title: the document's name, ": " and the view's name.
  virtual MVN::String GetTitle();
  // Draws the view's content into the rectangle of dc; attributeDc (may be null) answers
  // for the device.
  virtual void DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) = 0;
  // Called with the open (and emptied) clipboard before the picture is rendered into it.
  virtual void PrepareClipboard(OWL::TClipboard& clipboard);
  // The picture of the Copy command into the open clipboard.
  virtual void RenderToMetafile(OWL::TClipboard& clipboard);

  // The name the host gives the view's document; empty when it gives none.
  MVN::String GetDocumentName() const;

  void SetupWindow() override;
  void CleanupWindow() override;

 protected:
  // A text of the view module's string table, loaded once with branding and kept.
  template <UINT Id>
  const MVN::String& ViewString() const {
    static const MVN::String text(instance_, Id, true);
    return text;
  }

  // Called at set-up once the document is known (it may be null), before the view's child
  // windows are made.
  virtual void DocumentFound() {}

  void CePrintSecond(ZEFCommandEnabler& enabler);
  LONG OnPrintMsg();
  LONG OnPrintSecondMsg();
  LONG OnCopyMsg();

 private:
  // The module document behind the frame's document view.
  Doc* FindDocument() const;
  // Hands a printout of the view to the document's print service: its print request, or
  // its other print request (the preview).
  void PrintThroughHost(bool other);

  MVN::String name_;
  Doc::ViewSlot slot_;
  HINSTANCE instance_;
  Doc* document_ = nullptr;

  ZEF_DECLARE_EVENT_MAP(VSViewBase, ViewBase)
};

}  // namespace Vasora
