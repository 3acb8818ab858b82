#pragma once
// One run of the host program: the framework's objects registered on this thread, the
// modules it loaded, and the orderly shutdown.
#include <memory>
#include <string>
#include <vector>

#include "platform/zef/ModuleDocument.h"
#include "platform/zef/ZefHost.h"

namespace Kymora {

class HostSession {
 public:
  // Registers the framework's class objects (OLE must be initialised on this thread).
  HostSession();
  // Shuts down if that has not happened yet.
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Loads a module, calls its DllRegisterClassObjects and binds the menus of the document
  // classes it registered; false when it cannot be loaded (LoadError says why).
  bool LoadModule(const std::wstring& path);
  // The system's error code of the last module that did not load.
  DWORD LoadError() const { return loadError_; }
  // Opens a document of every registered document class over a host document (the class
  // object's CreateDocument), then closes it as the host does (Detach, then the last
  // release); each step is logged.
  void OpenAndCloseDocuments(IUnknown* hostDocument);
  // Opens a document of the first registered document class over a host document and keeps
  // it open until the result goes (null when the modules registered no document class); name
  // receives the class's display name. Its commands, notifications and automation messages
  // go through the host, e.g.
  //   session.OpenDocument(file)->SendAutomationMessage(L"VS_Analyze");
  std::unique_ptr<ZefStandIn::ModuleDocument> OpenDocument(IUnknown* hostDocument, std::wstring* name = nullptr);
  // Runs every self-test the modules registered; the number that failed.
  int RunSelfTests();
  // Releases every module object the framework holds, unloads the modules, then revokes
  // the framework's class objects.
  void Shutdown();

  ZefStandIn::ZefHost& host() { return host_; }
  // The modules loaded, in order.
  const std::vector<HMODULE>& Modules() const { return modules_; }
  // Vasora.dll in the program's folder.
  static std::wstring DefaultModulePath();

 private:
  // Hands every registered document class the host object its menu is bound for.
  void BindDocumentMenus();
  ZEF::ICustomDocument* CreateDocument(ZEF::ICustomDocClass* documentClass, IUnknown* hostDocument);
  // Closes a document as the host does: Detach, then the last release.
  void CloseDocument(ZEF::ICustomDocument* document);
  // Binds every registered view class to the host's view manager.
  void BindViewClasses();

  ZefStandIn::ZefHost host_;
  std::vector<HMODULE> modules_;
  DWORD loadError_ = 0;
  bool shutDown_ = false;
};

}  // namespace Kymora
