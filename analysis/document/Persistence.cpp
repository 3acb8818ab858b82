// The document's store in the host's file: the analysis settings, then the Table View's
// column settings (and, with a table-view manager, its layout).
#include "analysis/document/Doc.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/ComEntry.h"
#include "foundation/MessageBox.h"
#include "foundation/StorageStream.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "hostbinding/util/WindowUtils.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

// Settings block versions followed by the table blocks.
constexpr std::int32_t kFirstVersionWithTables = 2;
// Versions 2 and 3 carry table blocks; a version 1 or 4 block ends the load after the settings.
constexpr std::int32_t kLastVersionWithTables = 3;

void WarnDocumentNotLoaded() {
  MVN::ShowMessageBox(GetTopmostWindow(), ModuleString(IDS_SETTINGS_NOT_LOADED).c_str(),
                      ModuleString(IDS_VASORA).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

HRESULT STDMETHODCALLTYPE PersistStreamSettings::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
    *out = static_cast<IPersistStreamInit*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = CVPDocGUID;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::IsDirty() {
  if (doc_.IsDetached()) return E_UNEXPECTED;
  // S_OK means there are unsaved changes, S_FALSE none, as COM defines it; both pass SUCCEEDED, so
  // compare the exact value.
  return modified ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::Load(IStream* stream) {
  if (doc_.IsDetached()) return E_UNEXPECTED;
  if (!stream) return E_POINTER;
  // Set before the read and kept even if it fails: LoadState handles its own errors, so the host
  // gets S_OK and the document carries on with defaults. InitNew also tests this flag.
  loaded = true;
  doc_.LoadState(stream);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::Save(IStream* stream, BOOL clearDirty) {
  if (doc_.IsDetached()) return E_UNEXPECTED;
  if (!stream) return E_POINTER;
  return doc_.SaveState(stream, clearDirty);
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::GetSizeMax(ULARGE_INTEGER* size) {
  if (size) size->QuadPart = 0;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE PersistStreamSettings::InitNew() {
  if (doc_.IsDetached()) return E_UNEXPECTED;
  // Without a registration with the file or an earlier Load, the settings stay as they are and
  // S_FALSE says so.
  if (!registeredWithFile && !loaded) return S_FALSE;
  doc_.Settings().SetDefaults();
  return S_OK;
}

void PersistStreamSettings::NotifyChange() {
  // Only tells the sink; modified is left to the caller.
  if (changeSink) changeSink->Changed(static_cast<ULONG>(cookie));
}

void Doc::LoadTableLayout(MVN::BinIStream& in) {
  ITableViewManager* manager = GetTableViewManager();
  if (!manager) return;
  // A layout this document cannot read keeps the table's own: the settings stay as read.
  try {
    manager->LoadLayout(0, &in);
  } catch (...) {
  }
}

void Doc::LoadState(IStream* stream) {
  try {
    MVN::StorageBinIStreamLite in(stream);
    // Read into a copy, so the live settings change only once the whole block has been read.
    AnalysisSettings read = Settings();
    read.Read(in);
    Settings() = read;
    if (read.loadedVersion < kFirstVersionWithTables || read.loadedVersion > kLastVersionWithTables) return;
    if (VSTableViewData* table = GetTableViewData()) table->LoadState(in);
    LoadTableLayout(in);
  } catch (...) {
    // Also reached when the table's column block throws after the settings were taken over: those
    // are then dropped for defaults too.
    Settings().SetDefaults();
    WarnDocumentNotLoaded();
  }
}

HRESULT Doc::SaveState(IStream* stream, BOOL clearDirty) {
  return MVN::GuardedCall([&]() -> HRESULT {
    SamplePosition keptEnd = Settings().rangeEnd;
    bool replaceEnd = blockOpen_ && Settings().analyzeWhileSampling;
    // While a block is being sampled the range end is the open mark {-1, -1}, which means nothing
    // in a stored file. The position reached so far is written instead: 5000 samples into record 3
    // gives {5000, 3}.
    if (replaceEnd) Settings().rangeEnd = {static_cast<std::int32_t>(blockSamples_), blockRecord_};
    // Puts the open end back on every way out, including a throw from a write, so that online
    // analysis goes on unbounded.
    struct RestoreEnd {
      AnalysisSettings& settings;
      SamplePosition end;
      bool active;
      ~RestoreEnd() {
        if (active) settings.rangeEnd = end;
      }
    } restore{Settings(), keptEnd, replaceEnd};
    MVN::StorageBinOStreamLite out(stream);
    Settings().Write(out);
    // Settings, columns, layout: LoadState reads the blocks in this same order.
    if (VSTableViewData* table = GetTableViewData()) table->SaveState(out);
    if (ITableViewManager* manager = GetTableViewManager()) manager->SaveLayout(0, &out);
    out.Flush();
    HRESULT status = out.GetStatus();
    if (FAILED(status)) return STG_E_WRITEFAULT;
    // Reached only after a good status, so a failed save leaves the document marked as changed.
    if (clearDirty) persist_.modified = false;
    return S_OK;
  });
}

}  // namespace Vasora
