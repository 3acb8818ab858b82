/*
 * Keeps the state of one print or preview run between the host's calls. BeginPrinting sets up the
 * device contexts, GetPageCount stores the count that HasPage checks against, and PrintPage hands
 * the drawing to the derived class. Calling BeginPrinting again replaces the contexts but leaves
 * the stored page count.
 */
#include "hostbinding/docview/Printout.h"

#include "foundation/ComEntry.h"

ZEFPrintout::ZEFPrintout(const MVN::String& title, IUnknown* heldInterface)
    : title_(title), heldInterface_(heldInterface) {}

ZEFPrintout::~ZEFPrintout() { ReleaseDCs(); }

void ZEFPrintout::ReleaseDCs() {
  drawingDC_.reset();  // a preview context maps onto the printer's page: it goes first
  printerDC_.reset();
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IZEFPrintout) && !IsEqualIID(iid, IID_IZEFPrintoutEx))
    return E_NOINTERFACE;
  *out = static_cast<ZEF::IZEFPrintoutEx*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE ZEFPrintout::AddRef() { return References().AddRef(); }

ULONG STDMETHODCALLTYPE ZEFPrintout::Release() { return References().Release(this); }

HRESULT STDMETHODCALLTYPE ZEFPrintout::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = flags_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::GetTitle(BSTR* title) {
  return title ? title_.Interface()->GetBSTR(title) : S_OK;
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::BeginPrinting(const RECT* page, HDC dc, HDC printer) {
  return MVN::GuardedCall([&] {
    pageRect_ = page ? OWL::TRect(*page) : OWL::TRect();
    // The old contexts go before new ones are made; if making them throws, drawingDC_ stays null
    // and PrintPage answers E_UNEXPECTED.
    ReleaseDCs();
    if (printer) {
      printerDC_ = std::make_unique<OWL::TPrintDC>(printer);
      // The preview context is built on *printerDC_, so the printer's context has to exist first.
      drawingDC_ = std::make_unique<OWL::TPrintPreviewDC>(dc, *printerDC_, pageRect_);
    } else {
      drawingDC_ = std::make_unique<OWL::TDC>(dc);
    }
  });
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::GetPageCount(ULONG* count) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!count) return E_POINTER;
    // Each call lays the pages out again and refreshes the count used by HasPage.
    pageCount_ = LayoutPages();
    *count = pageCount_;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::Slot7() { return S_OK; }

HRESULT STDMETHODCALLTYPE ZEFPrintout::Slot8(ULONG, ULONG) { return S_OK; }

// With a count of 3, pages 0 to 2 give S_OK and page 3 gives S_FALSE; before GetPageCount the
// count is 0 and no page exists.
HRESULT STDMETHODCALLTYPE ZEFPrintout::HasPage(ULONG page) { return page < pageCount_ ? S_OK : S_FALSE; }

HRESULT STDMETHODCALLTYPE ZEFPrintout::PrintPage(ULONG page, const RECT* pageRect) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!drawingDC_) return E_UNEXPECTED;
    OWL::TDC& dc = *drawingDC_;
    // A destructor does the restoring, so it also happens when the derived drawing throws.
    struct Restorer {
      OWL::TDC& dc;
      ~Restorer() { dc.RestoreObjects(); }
    } restorer{dc};
    // The three arguments select the virtual drawing overload, not this COM method.
    PrintPage(page, dc, pageRect ? OWL::TRect(*pageRect) : pageRect_);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ZEFPrintout::Slot11() { return S_OK; }

HRESULT STDMETHODCALLTYPE ZEFPrintout::Slot12() { return S_OK; }

HRESULT STDMETHODCALLTYPE ZEFPrintout::Slot13(ULONG, ULONG) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ZEFPrintout::GetHeldInterface(IUnknown** out) {
  if (!out) return E_POINTER;
  heldInterface_.CopyTo(out);
  return S_OK;
}

ULONG ZEFPrintout::LayoutPages() { return 1; }
