/*
 * Carries modules through their life in the host, from loading to unloading. The constructor
 * registers the host's class objects; LoadModule then loads a library, calls its entry point if it
 * has one, and binds menus and view classes for the class objects the framework lists, from which
 * documents are created. Shutdown goes the other way: module objects are released, libraries
 * freed, and the host's class objects revoked last. Outcomes go to the host's log, and many
 * failures are recorded only there.
 */
#include "platform/kymora/HostSession.h"

#include "platform/kymora/SystemPaths.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/include/Zef.h"

namespace Kymora {

namespace {
using RegisterClassObjects = HRESULT(STDAPICALLTYPE*)(ZEF::IModuleHost*);

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is returned
// whole.
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The document class interface of a class object, or null (counted).
ZEF::ICustomDocClass* DocumentClassOf(IUnknown* classObject) {
  ZEF::ICustomDocClass* documentClass = nullptr;
  if (FAILED(classObject->QueryInterface(IID_ICustomDocClass, reinterpret_cast<void**>(&documentClass))))
    return nullptr;
  return documentClass;
}
}  // namespace

HostSession::HostSession() {
  HRESULT registered = host_.RegisterClassObjects();
  host_.log().Add(L"host.register-framework", ZefStandIn::HexText(static_cast<ULONG>(registered)));
}

HostSession::~HostSession() { Shutdown(); }

std::wstring HostSession::DefaultModulePath() {
  const std::wstring path = ModuleFileName(nullptr);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"Vasora.dll";
}

// True means the library is loaded, even if it has no entry point or the entry point returned a
// failure, which is only logged. False leaves the system's code in loadError_.
bool HostSession::LoadModule(const std::wstring& path) {
  // The module's static initialisers run inside this call and already ask the id registry.
  host_.log().Add(L"host.load", FileNameOf(path));
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) {
    // Read before anything is logged, since another system call could overwrite the thread's last
    // error.
    loadError_ = GetLastError();
    host_.log().Add(L"host.load-failed", ZefStandIn::HexText(loadError_));
    return false;
  }
  modules_.push_back(module);
  host_.log().Add(L"host.loaded", FileNameOf(path));
  auto entry = reinterpret_cast<RegisterClassObjects>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterClassObjects")));
  if (entry) {
    // The entry point is handed the host program's module interface (it may keep nothing).
    auto* moduleHost = new ZefStandIn::ModuleHost(host_.log(), static_cast<ZEF::IHostApplication*>(&host_.application()));
    // The host's own reference keeps the object alive during the call, whatever the module adds or
    // releases; the Release afterwards leaves it to any reference the module kept.
    moduleHost->AddRef();
    HRESULT result = entry(moduleHost);
    moduleHost->Release();
    host_.log().Add(L"host.entry", ZefStandIn::HexText(static_cast<ULONG>(result)));
  }
  BindDocumentMenus();
  BindViewClasses();
  return true;
}

void HostSession::BindDocumentMenus() {
  IUnknown* hostObject = static_cast<ZEF::IHostApplication*>(&host_.application());
  for (IUnknown* classObject : host_.framework().ClassObjects()) {
    ZEF::ICustomDocClass* documentClass = DocumentClassOf(classObject);
    if (!documentClass) continue;
    HRESULT bound = documentClass->BindMenu(hostObject);
    host_.log().Add(L"host.bind-menu", ZefStandIn::HexText(static_cast<ULONG>(bound)));
    documentClass->Release();
  }
}

void HostSession::BindViewClasses() {
  for (IUnknown* classObject : host_.framework().ClassObjects()) {
    ZEF::IDocViewClass* viewClass = nullptr;
    if (FAILED(classObject->QueryInterface(IID_IDocViewClass, reinterpret_cast<void**>(&viewClass))) || !viewClass)
      continue;
    HRESULT bound = host_.views().BindViewClass(viewClass);
    host_.log().Add(L"host.bind-view-class", ZefStandIn::HexText(static_cast<ULONG>(bound)));
    viewClass->Release();
  }
}

// A failure is only logged, so callers test the pointer. The reference returned is theirs to give
// up, as CloseDocument does.
ZEF::ICustomDocument* HostSession::CreateDocument(ZEF::ICustomDocClass* documentClass, IUnknown* hostDocument) {
  ZEF::ICustomDocument* document = nullptr;
  HRESULT created = documentClass->CreateDocument(hostDocument, nullptr, 0, &document, 0);
  host_.log().Add(L"host.create-document", ZefStandIn::HexText(static_cast<ULONG>(created)));
  return document;
}

// Takes over the caller's reference. Detach comes while the document is still held, and the
// queried interface is released before the last Release, so the count logged does not include it.
void HostSession::CloseDocument(ZEF::ICustomDocument* document) {
  ZEF::ICustomDocument2* full = nullptr;
  if (SUCCEEDED(document->QueryInterface(IID_ICustomDocument2, reinterpret_cast<void**>(&full))) && full) {
    HRESULT detached = full->Detach();
    host_.log().Add(L"host.detach-document", ZefStandIn::HexText(static_cast<ULONG>(detached)));
    full->Release();
  }
  ULONG left = document->Release();
  host_.log().Add(L"host.released-document", std::to_wstring(left));
}

void HostSession::OpenAndCloseDocuments(IUnknown* hostDocument) {
  for (IUnknown* classObject : host_.framework().ClassObjects()) {
    ZEF::ICustomDocClass* documentClass = DocumentClassOf(classObject);
    if (!documentClass) continue;
    ZEF::ICustomDocument* document = CreateDocument(documentClass, hostDocument);
    documentClass->Release();
    if (document) CloseDocument(document);
  }
}

// Without a document class the result is null and name is left untouched.
std::unique_ptr<ZefStandIn::ModuleDocument> HostSession::OpenDocument(IUnknown* hostDocument, std::wstring* name) {
  ZefStandIn::HostPtr<ZEF::ICustomDocClass> documentClass = ZefStandIn::ModuleDocument::FirstDocumentClass(host_.framework());
  if (!documentClass) return nullptr;
  if (name) {
    BSTR text = nullptr;
    documentClass->GetDisplayName(&text);
    *name = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
  }
  return std::make_unique<ZefStandIn::ModuleDocument>(host_, documentClass.get(), hostDocument);
}

int HostSession::RunSelfTests() {
  int failed = 0;
  for (const auto& result : host_.unitTests().RunAll())
    if (!result.passed) ++failed;
  return failed;
}

// The flag is set first, so the destructor does nothing after an explicit call. Module objects
// have to go before FreeLibrary, because their code, Release included, lies in the libraries.
void HostSession::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  host_.ReleaseModuleObjects();
  host_.log().Add(L"host.released");
  for (auto module = modules_.rbegin(); module != modules_.rend(); ++module) {
    // The name is fetched before the library is freed, as the handle may be invalid afterwards. A
    // library that something else still holds remains loaded and is logged as such.
    std::wstring name = FileNameOf(ModuleFileName(*module));
    FreeLibrary(*module);
    bool gone = GetModuleHandleW(name.c_str()) == nullptr;
    host_.log().Add(gone ? L"host.unloaded" : L"host.still-loaded", name);
  }
  modules_.clear();
  host_.RevokeClassObjects();
  host_.log().Add(L"host.revoked");
}

}  // namespace Kymora
