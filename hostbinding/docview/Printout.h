#pragma once
// ZEFPrintout: the module's printout, which the host drives page by page through
// IZEFPrintoutEx (BeginPrinting, GetPageCount, then HasPage and PrintPage per page; pages
// are numbered from 0). It keeps the title, the page rectangle, the device context the pages
// are drawn on and, while previewing, the printer that the preview imitates. Derived classes
// say how many pages there are (LayoutPages) and draw one (PrintPage).
//
// The reference count starts at 0 (the creator or the host takes the first reference) and is
// not interlocked: printouts live on the host's user-interface thread.
#include <memory>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/DC.h"
#include "platform/zef/include/Zef.h"

class ZEFPrintout : public ZEF::IZEFPrintoutEx, public MVN::CComObjectRoot {
 public:
  // The title is shared; heldInterface (may be null) is kept with a reference and handed
  // out by GetHeldInterface.
  ZEFPrintout(const MVN::String& title, IUnknown* heldInterface);
  ~ZEFPrintout() override;

  // IUnknown: answers IUnknown, IZEFPrintout and IZEFPrintoutEx.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IZEFPrintout
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;
  // printer null: printing onto dc. Otherwise previewing: the pages go onto dc, mapped from
  // the printer's page onto the page rectangle, and device questions go to the printer.
  HRESULT STDMETHODCALLTYPE BeginPrinting(const RECT* page, HDC dc, HDC printer) override;
  HRESULT STDMETHODCALLTYPE GetPageCount(ULONG* count) override;
  HRESULT STDMETHODCALLTYPE Slot7() override;
  HRESULT STDMETHODCALLTYPE Slot8(ULONG a1, ULONG a2) override;
  // S_OK for a page number below the page count, S_FALSE otherwise.
  HRESULT STDMETHODCALLTYPE HasPage(ULONG page) override;
  // Draws the page with the rectangle given (the page rectangle when none is), then puts back
  // what the drawing selected into the device context. E_UNEXPECTED before BeginPrinting.
  HRESULT STDMETHODCALLTYPE PrintPage(ULONG page, const RECT* pageRect) override;
  // IZEFPrintoutEx
  HRESULT STDMETHODCALLTYPE Slot11() override;
  HRESULT STDMETHODCALLTYPE Slot12() override;
  HRESULT STDMETHODCALLTYPE Slot13(ULONG a1, ULONG a2) override;
  HRESULT STDMETHODCALLTYPE GetHeldInterface(IUnknown** out) override;

  // Draws one page onto dc.
  virtual void PrintPage(ULONG page, OWL::TDC& dc, const OWL::TRect& rect) = 0;
  // The number of pages; one unless a derived printout says otherwise.
  virtual ULONG LayoutPages();

  static constexpr ULONG kInitialFlags = 3;

 protected:
  const MVN::String& Title() const { return title_; }
  const OWL::TRect& PageRect() const { return pageRect_; }
  // The printer being imitated while previewing; null while printing.
  OWL::TPrintDC* PrinterDC() const { return printerDC_.get(); }
  // The context that answers for the device: the printer while previewing, else the one
  // drawn on; null before BeginPrinting.
  OWL::TDC* DeviceDC() const { return printerDC_ ? static_cast<OWL::TDC*>(printerDC_.get()) : drawingDC_.get(); }

 private:
  void ReleaseDCs();

  OWL::TRect pageRect_;
  MVN::String title_;
  std::unique_ptr<OWL::TDC> drawingDC_;
  std::unique_ptr<OWL::TPrintDC> printerDC_;
  ULONG flags_ = kInitialFlags;
  MVN::COMPtr<IUnknown> heldInterface_;
  ULONG pageCount_ = 0;
};
