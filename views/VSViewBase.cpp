/*
 * Ties a view to its document and gives it Copy and Print. SetupWindow finds the document through
 * the host's frame and registers the view in its slot; CleanupWindow undoes both. Copy records
 * DrawTo into an enhanced metafile, converts that to a Windows metafile and offers both to the
 * clipboard, while Print hands the host a VSPrintout that draws through the same DrawTo. document_
 * is null before SetupWindow finds one and after CleanupWindow, so its users test it.
 */
#include "views/VSViewBase.h"

#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/util/PictureUtils.h"
#include "resources/StringIds.h"
#include "views/VSPrintout.h"

namespace Vasora {

namespace {

// A device context made by CreateDC, deleted with its holder.
class CreatedDC : public OWL::TDC {
 public:
  explicit CreatedDC(HDC handle) : TDC(handle) {}
  // Objects still selected into the context are put back before it is deleted. DeleteDC is the
  // counterpart of CreateDC; ReleaseDC would be wrong here.
  ~CreatedDC() override {
    RestoreObjects();
    if (handle_) ::DeleteDC(handle_);
  }
};

// A METAFILEPICT block for the clipboard over a Windows metafile; both go with the holder
// unless the clipboard took them.
class MetafilePicture {
 public:
  // ready_ is set only once the block is allocated, locked and filled. Until then PutOn refuses,
  // and the destructor frees whatever was obtained. The clipboard needs the block to be moveable
  // memory.
  MetafilePicture(HMETAFILE metafile, LONG width, LONG height)
      : metafile_(metafile), block_(metafile ? ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr) {
    auto* picture = block_ ? static_cast<METAFILEPICT*>(::GlobalLock(block_)) : nullptr;
    if (!picture) return;
    *picture = METAFILEPICT{MM_ANISOTROPIC, width, height, metafile_};
    ::GlobalUnlock(block_);
    ready_ = true;
  }
  MetafilePicture(const MetafilePicture&) = delete;
  MetafilePicture& operator=(const MetafilePicture&) = delete;
  ~MetafilePicture() {
    if (block_) ::GlobalFree(block_);
    if (metafile_) ::DeleteMetaFile(metafile_);
  }
  // Hands both to the clipboard; false (and both kept) when it refuses them.
  bool PutOn(const OWL::TClipboard& clipboard) {
    if (!ready_ || !clipboard.SetClipboardData(CF_METAFILEPICT, block_)) return false;
    // After a successful SetClipboardData the system owns the block and the metafile it names, so
    // the destructor must free neither.
    block_ = nullptr;
    metafile_ = nullptr;
    return true;
  }

 private:
  HMETAFILE metafile_;
  HGLOBAL block_;
  bool ready_ = false;
};

}  // namespace

VSViewBase::VSViewBase(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2*, IUnknown* frame,
                       OWL::TModule* module, const MVN::String& name, Doc::ViewSlot slot)
    : ViewBase(parent, module, frame, viewClass, 0, name.c_str()),
      name_(name),
      slot_(slot),
      instance_(GetModule() ? GetModule()->GetInstance() : nullptr) {}

VSViewBase::~VSViewBase() = default;

ZEF_EVENT_MAP(VSViewBase, ViewBase,
              ZEFEnable<&VSViewBase::CePrintSecond>(ConstantId<ZEF::kCommandViewEnabler>),
              ZEFMessage<&VSViewBase::OnPrintMsg>(ConstantId<ZEF::kMessagePrint>),
              ZEFMessage<&VSViewBase::OnCopyMsg>(ConstantId<ZEF::kMessageCopy>),
              ZEFMessage<&VSViewBase::OnPrintSecondMsg>(ConstantId<ZEF::kMessagePrintOther>))

Doc* VSViewBase::FindDocument() const {
  // The way leads from the host's view object to its frame, on to the document view and then to
  // the document's interface, which Doc::FromInterface turns into the object.
  MVN::COMPtr<ZEF::IViewFrame> frame = MVN::COMPtr<ZEF::IViewFrame>::Query(HostViewObject());
  if (!frame) return nullptr;
  MVN::COMPtr<IUnknown> documentView;
  frame->GetDocumentView(documentView.Out());
  MVN::COMPtr<ZEF::IDocInterface> document = MVN::COMPtr<ZEF::IDocInterface>::Query(documentView.get());
  return document ? Doc::FromInterface(document.get()) : nullptr;
}

void VSViewBase::SetupWindow() {
  document_ = FindDocument();
  // Called even when no document was found, and before the base sets up the window. Registration
  // comes last, so the document gets to know only a view that is set up.
  DocumentFound();
  ViewBase::SetupWindow();
  if (document_) document_->RegisterView(slot_, this);
}

void VSViewBase::CleanupWindow() {
  if (document_) document_->UnregisterView(this);
  document_ = nullptr;
  ViewBase::CleanupWindow();
}

MVN::String VSViewBase::GetDocumentName() const {
  MVN::String name;
  ZEF::IHostDocument* host = document_ ? document_->HostDocumentInterface() : nullptr;
  if (auto source = MVN::COMPtr<ZEF::IHostDocumentName>::Query(host)) source->GetTitle(name.BSTROut());
  return name;
}

// For a document titled "Run1" the Table View's title is "Run1: Vasora Table View".
MVN::String VSViewBase::GetTitle() { return GetDocumentName().Append(MVN::String(L": ")).Append(name_); }

void VSViewBase::PrepareClipboard(OWL::TClipboard&) {}

void VSViewBase::RenderToMetafile(OWL::TClipboard& clipboard) {
  CreatedDC reference(CreateDefaultPrinterDC());
  OWL::TScreenDC screen;
  // The frame in 0.01 mm: the client area at the screen's size of a pixel.
  OWL::TRect client = GetClientRect();
  // A screen 500 mm and 2000 pixels wide turns an 800-pixel client width into 800 * 500 * 100 /
  // 2000 = 20000, or 200 mm. Multiplying first keeps the integer division from losing the fraction
  // of a millimetre per pixel.
  OWL::TRect frame(0, 0, client.Width() * screen.GetDeviceCaps(HORZSIZE) * 100 / screen.GetDeviceCaps(HORZRES),
                   client.Height() * screen.GetDeviceCaps(VERTSIZE) * 100 / screen.GetDeviceCaps(VERTRES));
  OWL::TMetaFileDC recorder(reference, &frame);
  // The view draws at the reference device's resolution.
  SIZE device = HiMetricToDevice(reference, SIZE{frame.right, frame.bottom});
  DrawTo(recorder, &recorder, OWL::TRect(0, 0, device.cx, device.cy));
  OWL::TEnhMetaFile picture = recorder.Close();
  if (!picture.IsValid()) return;
  // The Windows metafile is made while the enhanced one is still the view's.
  ENHMETAHEADER header{};
  picture.GetHeader(header);
  // rclFrame is in 0.01 mm, the unit METAFILEPICT uses for its extents under MM_ANISOTROPIC.
  MetafilePicture windowsPicture(EnhToWinMetaFile(reference, picture.GetHandle()), header.rclFrame.right,
                                 header.rclFrame.bottom);
  // Given up only on success, because the clipboard then owns the enhanced metafile.
  if (clipboard.SetClipboardData(CF_ENHMETAFILE, picture.GetHandle())) picture.Release();
  windowsPicture.PutOn(clipboard);
}

LONG VSViewBase::OnCopyMsg() {
  if (ZEF::IHostClipboardService* service = GetHostClipboardService()) service->PrepareCopy(0);
  OWL::TClipboard clipboard(GetHandle());
  if (!clipboard) {
    MVN::String text = ViewString<IDS_COPY_FAILED>();
    MVN::ShowMessageBox(GetHandle(), MVN::WordWrap(text).c_str(), ViewString<IDS_VASORA>().c_str(), MB_OK);
    return 0;
  }
  // The formats of an earlier copy, and its owner, go.
  clipboard.EmptyClipboard();
  // A derived view can add its own formats here, after the clipboard was emptied and before the
  // pictures go on it.
  PrepareClipboard(clipboard);
  RenderToMetafile(clipboard);
  clipboard.CloseClipboard();
  Refresh();
  return 0;
}

void VSViewBase::CePrintSecond(ZEFCommandEnabler& enabler) { enabler.Enable(CanPrint()); }

LONG VSViewBase::OnPrintMsg() {
  PrintThroughHost(false);
  return 0;
}

LONG VSViewBase::OnPrintSecondMsg() {
  PrintThroughHost(true);
  return 0;
}

void VSViewBase::PrintThroughHost(bool other) {
  if (!document_ || !CanPrint()) return;
  ZEF::IHostPrintDocument* service = document_->GetHostDocumentSubInterface();
  if (!service) return;
  // The printout keeps a reference to this view and draws through it, so the view must outlive it.
  MVN::COMPtr<VSPrintout> printout(new VSPrintout(*this, GetTitle()));
  if (other)
    service->PrintOther(printout.get());
  else
    service->Print(printout.get(), 1);
}

}  // namespace Vasora
