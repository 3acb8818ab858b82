/*
 * Gives a view window its common host behaviour: texts and states for Copy and Print, printing,
 * and a size grip. The event map leads host commands to the Ce methods, which ask virtual methods
 * that a derived view supplies or overrides. Printing and the Print state both start from
 * PrintDocument, which walks from the host view object to the print interface afresh at each call.
 * Painting and hit testing share SizeGripRect and IsFrameMaximized, so the drawn grip and the
 * sizing corner cover the same square.
 */
#include "hostbinding/docview/ViewBase.h"

#include "hostbinding/framework/FrameworkAccess.h"

namespace {

// The host's print label, and what it becomes in a Spanish host.
const MVN::String& PrintLabelPrefix() {
  static const MVN::String prefix(L"&Print");
  return prefix;
}
const MVN::String& SpanishPrintLabelPrefix() {
  static const MVN::String prefix(L"&Imprimir");
  return prefix;
}

// The low byte of a LANGID holds the language, the bits above it the regional variant: 0x0C0A
// (Spain) and 0x080A (Mexico) both leave 0x0A, LANG_SPANISH. Without an application object, or
// when GetLanguage does not return S_OK, the label stays as the view gave it.
bool HostSpeaksSpanish() {
  ZEF::IHostApplication* application = GetHostApplication();
  if (!application) return false;
  LANGID language = 0;
  return application->GetLanguage(&language) == S_OK && (language & 0xFF) == LANG_SPANISH;
}

}  // namespace

ViewBase::ViewBase(OWL::TWindow* parent, OWL::TModule* module, IUnknown* hostViewObject,
                   ZEF::IDocViewClass* titleSource, ULONG creationValue, const wchar_t* windowTitle)
    : TWindow(parent, windowTitle, module),
      module_(module),
      hostViewObject_(hostViewObject),
      titleSource_(titleSource),
      creationValue_(creationValue) {
  if (titleSource_) titleSource_->GetDisplayName(title_.BSTROut());
  if (auto frame = MVN::COMPtr<ZEF::IViewFrame>::Query(hostViewObject)) frame->GetViewInterface(viewInterface_.Out());
}

// The title goes first, then the event-handler part (which lets its proxy go), then the
// window. A window that still exists is destroyed by the layer's destructor; whoever must
// see CleanupWindow of a derived view destroys the window before deleting the view.
ViewBase::~ViewBase() = default;

// EvNCHitTest is not virtual, so this entry is what brings WM_NCHITTEST to it.
DEFINE_RESPONSE_TABLE1(ViewBase, OWL::TWindow)
  EV_WM_NCHITTEST,
END_RESPONSE_TABLE;

// The three enabler entries set only text and state; the printing itself comes in as
// kMessagePrintDocument.
ZEF_EVENT_MAP(ViewBase, ZEFCppEventHandler,
              ZEFEnable<&ViewBase::CeCopy>(ConstantId<ZEF::kCommandCopy>),
              ZEFEnable<&ViewBase::CePrint>(ConstantId<ZEF::kCommandPrint>),
              ZEFEnable<&ViewBase::CeExtraCommand>(ConstantId<ZEF::kCommandViewEnabler>),
              ZEFMessage<&ViewBase::PrintDocumentMessage>(ConstantId<ZEF::kMessagePrintDocument>))

bool ViewBase::CanPrint() {
  MVN::COMPtr<ZEF::IHostPrintDocument> document = PrintDocument();
  VARIANT_BOOL canPrint = VARIANT_FALSE;
  // The order matters: the document is tested before it is called, and canPrint counts only when
  // the call succeeded.
  return document && SUCCEEDED(document->CanPrint(&canPrint)) && canPrint != VARIANT_FALSE;
}

bool ViewBase::CanCopy() { return true; }

bool ViewBase::QueryExtraCommand() { return false; }

MVN::COMPtr<ZEF::IHostPrintDocument> ViewBase::PrintDocument() const {
  MVN::COMPtr<ZEF::IHostPrintDocument> document;
  auto frame = MVN::COMPtr<ZEF::IViewFrame>::Query(hostViewObject_.get());
  if (!frame) return document;
  MVN::COMPtr<IUnknown> documentViewObject;
  frame->GetDocumentView(documentViewObject.Out());
  if (auto documentView = MVN::COMPtr<ZEF::IHostDocumentView>::Query(documentViewObject.get()))
    documentView->GetPrintDocument(document.Out());
  return document;
}

void ViewBase::CeCopy(ZEFCommandEnabler& enabler) {
  MVN::String label;
  GetCopyLabel(label);
  enabler.SetText(label.Interface());
  enabler.Enable(CanCopy());
}

void ViewBase::CePrint(ZEFCommandEnabler& enabler) {
  MVN::String label;
  GetPrintLabel(label);
  const MVN::String& prefix = PrintLabelPrefix();
  // Only a label that begins with exactly "&Print" is changed, and the rest is kept: "&Print
  // Report" becomes "&Imprimir Report". A derived view that words its label differently keeps its
  // own text in a Spanish host.
  if (HostSpeaksSpanish() && label.SubString(0, prefix.Length()) == prefix)
    label.Replace(0, prefix.Length(), SpanishPrintLabelPrefix());
  enabler.SetText(label.Interface());
  enabler.Enable(CanPrint());
}

void ViewBase::CeExtraCommand(ZEFCommandEnabler& enabler) { enabler.Enable(QueryExtraCommand()); }

LONG ViewBase::PrintDocumentMessage() {
  MVN::COMPtr<ZEF::IHostPrintDocument> document = PrintDocument();
  if (!document) return 1;
  document->PrintDocument();
  return 0;
}

OWL::TRect ViewBase::SizeGripRect() const {
  int vertical = ::GetSystemMetrics(SM_CYVSCROLL);
  int horizontal = ::GetSystemMetrics(SM_CXHSCROLL);
  // The larger metric gives both sides, so the grip is square. With 17 and 15 in a client area of
  // 800 by 600 it runs from (783, 583) to (800, 600).
  int side = vertical >= horizontal ? vertical : horizontal;
  OWL::TRect client = GetClientRect();
  return OWL::TRect(client.right - side, client.bottom - side, client.right, client.bottom);
}

bool ViewBase::IsFrameMaximized() const {
  HWND frame = ::GetParent(GetParentH());
  return frame && ::IsZoomed(frame);
}

void ViewBase::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
  if (sizeGrip_) {
    OWL::TRect grip = SizeGripRect();
    // A maximised frame offers no sizing corner, so the square is filled with the face colour
    // instead of the grip.
    if (IsFrameMaximized())
      ::FillRect(dc, &grip, ::GetSysColorBrush(COLOR_3DFACE));
    else
      dc.DrawFrameControl(grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  TWindow::Paint(dc, erase, rect);
}

UINT ViewBase::EvNCHitTest(const OWL::TPoint& screenPoint) {
  OWL::TPoint point = screenPoint;
  // The message carries screen coordinates and the grip is in client coordinates. A copy is
  // converted because the base call below still needs the screen point.
  ScreenToClient(point);
  if (!IsFrameMaximized() && SizeGripRect().Contains(point)) return HTBOTTOMRIGHT;
  return TWindow::EvNCHitTest(screenPoint);
}
