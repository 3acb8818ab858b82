#pragma once
// Host objects a table of a module document reaches: the host document object (framework
// objects by id, the document's title), the Tabulon sheet it hands out as object 11 of
// GUID_HostObjectClass, and the framework's clipboard service.
#include <map>
#include <string>
#include <utility>

#include "platform/zef/CallLog.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

// The host's Tabulon: sparse cells keyed by (row, column).
class TabulonSheet : public HostObject<ZEF::ITabulonSheet> {
 public:
  using Cells = std::map<std::pair<LONG, LONG>, std::wstring>;

  HRESULT STDMETHODCALLTYPE GetCellText(ULONG sheet, LONG row, LONG column, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE SetCellText(ULONG sheet, LONG row, LONG column, MVN::IMVNString* text,
                                        VARIANT_BOOL refresh) override;

  // An empty text frees the cell.
  void Put(LONG row, LONG column, const std::wstring& text);
  std::wstring At(LONG row, LONG column) const;
  const Cells& Dump() const { return cells_; }
  // Counts the changes of the cells: a window over the sheet sees from it that it must
  // read the cells again.
  ULONG Revision() const { return revision_; }
  int cellReads = 0;
  int cellWrites = 0;

 private:
  Cells cells_;
  ULONG revision_ = 0;
};

// The host document object (what IHostDocument op 7 gives): op 25 hands out the Tabulon for
// its framework id with 1, and the document's title comes through IHostDocumentName.
class HostDocumentObject : public HostObject<ZEF::IHostObjectSource, ZEF::IHostDocumentName> {
 public:
  explicit HostDocumentObject(Framework& framework);
  ~HostDocumentObject() override;

  HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, ULONG reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override;

  void SetTitle(std::wstring title) { title_ = std::move(title); }
  TabulonSheet& Tabulon() { return *tabulon_; }
  // Whether the host has a Tabulon (default: yes).
  void SetTabulonAvailable(bool available) { tabulonAvailable_ = available; }

 private:
  Framework& framework_;
  std::wstring title_ = L"Recording";
  TabulonSheet* tabulon_;  // counted
  bool tabulonAvailable_ = true;
};

// The framework's clipboard service: it only records that a copy is coming (and which
// window, if any, held the clipboard open at that moment).
class ClipboardService : public HostObject<ZEF::IHostClipboardService> {
 public:
  HRESULT STDMETHODCALLTYPE PrepareCopy(ULONG flags) override;
  int prepareCalls = 0;
  ULONG lastFlags = 0xFFFFFFFF;
  HWND openAtPrepare = nullptr;
};

// Registers a clipboard service with the framework (which holds it).
ClipboardService* AddClipboardService(Framework& framework);

}  // namespace ZefStandIn
