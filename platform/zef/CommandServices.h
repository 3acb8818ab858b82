#pragma once
// The framework's command services: the command factory (kServiceCommandFactory), which
// makes the menu entries and commands of a module, and the command binding
// (kServiceCommandBinding), which binds the commands of one id class to a handler. The
// host's menu reaches a module through the bindings: a command id of a bound class goes to
// the framework's active module document first, and when that does not take it, to the
// handler of the latest binding of the id's class.
#include <string>
#include <vector>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class Framework;

// A command or menu entry: every argument the factory was given, as text in order.
class HostCommand : public HostObject<ZEF::IZEFCommand> {
 public:
  // What the host's menu needs of an entry.
  struct Entry {
    bool isCommand = false;  // a command (factory op 8), else a menu entry (op 7)
    ULONG number = 0;        // the command's number in its class (0: the menu's root path)
    HINSTANCE owner = nullptr;
    ULONG stringId = 0;
    std::wstring path;   // levels joined by "|"
    std::wstring title;  // of a menu entry ("-": a separator)
  };
  HostCommand(std::wstring description, Entry entry)
      : description_(std::move(description)), entry_(std::move(entry)) {}
  const std::wstring& Description() const { return description_; }
  const Entry& MenuEntry() const { return entry_; }

 private:
  std::wstring description_;
  Entry entry_;
};

class CommandFactory : public HostObject<ZEF::ICommandFactory> {
 public:
  explicit CommandFactory(CallLog& log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE CreateMenuEntry(ULONG arg1, MVN::IMVNString* path, MVN::IMVNString* title, ULONG arg4,
                                            ULONG arg5, ULONG arg6, MVN::IMVNString* category, ULONG arg8,
                                            ULONG arg9, ULONG kind, ULONG arg11, ULONG arg12, ULONG order,
                                            ZEF::IZEFCommand** out) override;
  HRESULT STDMETHODCALLTYPE CreateCommand(ULONG number, HINSTANCE owner, ULONG stringId, MVN::IMVNString* text,
                                          ULONG imageId, MVN::IMVNString* text2, MVN::IMVNString* text3, ULONG kind,
                                          ULONG arg9, ULONG arg10, ZEF::IZEFCommand** out) override;

 private:
  HRESULT Make(const std::wstring& description, HostCommand::Entry entry, ZEF::IZEFCommand** out);
  CallLog& log_;
};

class CommandBindingService;

// The commands of one id class bound to a handler. The binding keeps the handler without
// a reference: the handler's owner holds the binding and lets it go before it goes itself.
class CommandBinding : public HostObject<ZEF::ICommandBinding> {
 public:
  CommandBinding(CommandBindingService& service, const GUID& commandClass, ZEF::IZEFCommandHandler* handler,
                 IUnknown* owner);
  ~CommandBinding() override;

  // Keeps the command (counted).
  HRESULT STDMETHODCALLTYPE AddCommand(ZEF::IZEFCommand* command) override;

  const GUID& CommandClass() const { return commandClass_; }
  ZEF::IZEFCommandHandler* Handler() const { return handler_; }
  IUnknown* Owner() const { return owner_; }
  // The descriptions of the commands added, in order.
  std::vector<std::wstring> Commands() const;
  // The entries added, in order (null for an entry the factory did not make).
  std::vector<const HostCommand*> Entries() const;

 private:
  CommandBindingService& service_;  // counted
  GUID commandClass_;
  ZEF::IZEFCommandHandler* handler_;
  IUnknown* owner_;
  std::vector<ZEF::IZEFCommand*> commands_;  // counted
};

class CommandBindingService : public HostObject<ZEF::ICommandBindingService> {
 public:
  explicit CommandBindingService(Framework& framework) : framework_(framework) {}

  HRESULT STDMETHODCALLTYPE Bind(const GUID* commandClass, ZEF::IZEFCommandHandler* handler, IUnknown* owner,
                                 ZEF::ICommandBinding** out) override;

  // The host's menu: the handler's answer for the command id, S_FALSE when no binding of
  // its class exists.
  HRESULT Execute(ULONG id);
  HRESULT QueryEnable(ULONG id, ZEF::IZEFCommandState* state);
  // The live bindings, oldest first.
  const std::vector<CommandBinding*>& Bindings() const { return bindings_; }

 private:
  friend class CommandBinding;
  CommandBinding* BindingOf(ULONG id);
  HostPtr<ZEF::IZEFCommandHandler> ActiveHandler() const;
  void Forget(CommandBinding* binding);

  Framework& framework_;
  std::vector<CommandBinding*> bindings_;  // not counted: each leaves when it goes
};

// kServiceFrameworkObjectFactory: framework objects of the framework's object classes.
class FrameworkObjectFactory : public HostObject<ZEF::IFrameworkObjectFactory> {
 public:
  explicit FrameworkObjectFactory(Framework& framework) : framework_(framework) {}
  HRESULT STDMETHODCALLTYPE CreateObject(ULONG id, IUnknown* reserved, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE CreateObjectFor(ULONG id, IUnknown* source, REFIID iid, void** out) override;

 private:
  Framework& framework_;
};

// Adds the command factory, the command binding and the framework-object factory.
void AddCommandServices(Framework& framework);

}  // namespace ZefStandIn
