/*
 * Serves a module document's table with the cells of a sparse sheet, the sheet itself, the
 * document's title and the clipboard notice. The document object keeps one reference to the sheet
 * for its whole life and gives a further one to a module that asks with the right framework id.
 * Cell writes by the module and by the host both end in Put, the one place that moves the
 * revision.
 */
#include "platform/zef/HostDocumentObject.h"

#include "foundation/ComEntry.h"
#include "platform/zef/HostString.h"

namespace ZefStandIn {

constexpr ULONG kTabulonSheet = 1;

HRESULT STDMETHODCALLTYPE TabulonSheet::GetCellText(ULONG sheet, LONG row, LONG column, MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = nullptr;
    ++cellReads;
    if (sheet != kTabulonSheet) return E_INVALIDARG;
    auto found = cells_.find({row, column});
    // An empty cell answers with a success code and a null text, so callers must compare with S_OK
    // before they use the text.
    if (found == cells_.end()) return S_FALSE;
    *text = new HostString(found->second);
    (*text)->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE TabulonSheet::SetCellText(ULONG sheet, LONG row, LONG column, MVN::IMVNString* text,
                                                    VARIANT_BOOL) {
  return MVN::GuardedCall([&]() -> HRESULT {
    ++cellWrites;
    if (sheet != kTabulonSheet) return E_INVALIDARG;
    Put(row, column, TextOf(text));
    return S_OK;
  });
}

// Moves the revision only when a cell really changes: writing "5" over "5" or clearing an empty
// cell returns early, so a window watching the revision is not made to read again.
void TabulonSheet::Put(LONG row, LONG column, const std::wstring& text) {
  auto found = cells_.find({row, column});
  if (text.empty()) {
    if (found == cells_.end()) return;
    cells_.erase(found);
  } else if (found == cells_.end()) {
    cells_.emplace(std::make_pair(row, column), text);
  } else if (found->second != text) {
    found->second = text;
  } else {
    return;
  }
  ++revision_;
}

std::wstring TabulonSheet::At(LONG row, LONG column) const {
  auto found = cells_.find({row, column});
  return found == cells_.end() ? std::wstring() : found->second;
}

HostDocumentObject::HostDocumentObject(Framework& framework) : framework_(framework), tabulon_(new TabulonSheet) {
  tabulon_->AddRef();
}

HostDocumentObject::~HostDocumentObject() { tabulon_->Release(); }

HRESULT STDMETHODCALLTYPE HostDocumentObject::GetObjectById(ULONG id, ULONG reserved, IUnknown** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!tabulonAvailable_ || reserved != 1 ||
        id != framework_.FrameworkId(ZEF::GUID_HostObjectClass, ZEF::kHostObjectTabulon))
      return E_NOINTERFACE;
    *out = static_cast<ZEF::ITabulonSheet*>(tabulon_);
    tabulon_->AddRef();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostDocumentObject::GetTitle(BSTR* title) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!title) return E_POINTER;
    ReplaceBstr(title, title_);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ClipboardService::PrepareCopy(ULONG flags) {
  ++prepareCalls;
  lastFlags = flags;
  openAtPrepare = ::GetOpenClipboardWindow();
  return S_OK;
}

// The returned pointer carries no reference of its own; it is good for as long as the framework
// holds the service.
ClipboardService* AddClipboardService(Framework& framework) {
  auto* service = new ClipboardService;
  framework.AddService(ZEF::kServiceClipboard, static_cast<ZEF::IHostClipboardService*>(service));
  return service;
}

}  // namespace ZefStandIn
