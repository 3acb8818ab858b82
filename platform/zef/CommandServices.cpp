#include "platform/zef/CommandServices.h"

#include <algorithm>

#include "foundation/ComEntry.h"
#include "platform/zef/Framework.h"

namespace ZefStandIn {

namespace {

std::wstring Number(ULONG value) { return std::to_wstring(value); }

}  // namespace

HRESULT CommandFactory::Make(const std::wstring& description, HostCommand::Entry entry, ZEF::IZEFCommand** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* command = new HostCommand(description, std::move(entry));
  command->AddRef();
  *out = command;
  log_.Add(L"commands.create", description);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CommandFactory::CreateMenuEntry(ULONG arg1, MVN::IMVNString* path, MVN::IMVNString* title,
                                                          ULONG arg4, ULONG arg5, ULONG arg6,
                                                          MVN::IMVNString* category, ULONG arg8, ULONG arg9,
                                                          ULONG kind, ULONG arg11, ULONG arg12, ULONG order,
                                                          ZEF::IZEFCommand** out) {
  return MVN::GuardedCall([&] {
    return Make(L"menu " + Number(arg1) + L" " + QuotedText(path) + L" " + QuotedText(title) + L" " + Number(arg4) +
                    L" " + Number(arg5) + L" " + Number(arg6) + L" " + QuotedText(category) + L" " + Number(arg8) +
                    L" " + Number(arg9) + L" " + Number(kind) + L" " + Number(arg11) + L" " + Number(arg12) + L" " +
                    Number(order),
                HostCommand::Entry{false, 0, nullptr, 0, path ? TextOf(path) : std::wstring(),
                                   title ? TextOf(title) : std::wstring()},
                out);
  });
}

HRESULT STDMETHODCALLTYPE CommandFactory::CreateCommand(ULONG number, HINSTANCE owner, ULONG stringId,
                                                        MVN::IMVNString* text, ULONG imageId, MVN::IMVNString* text2,
                                                        MVN::IMVNString* text3, ULONG kind, ULONG arg9, ULONG arg10,
                                                        ZEF::IZEFCommand** out) {
  return MVN::GuardedCall([&] {
    return Make(L"command " + Number(number) + L" " + PointerText(owner) + L" " + Number(stringId) + L" " +
                    QuotedText(text) + L" " + Number(imageId) + L" " + QuotedText(text2) + L" " + QuotedText(text3) +
                    L" " + Number(kind) + L" " + Number(arg9) + L" " + Number(arg10),
                HostCommand::Entry{true, number, owner, stringId, text ? TextOf(text) : std::wstring(), std::wstring()},
                out);
  });
}

std::vector<const HostCommand*> CommandBinding::Entries() const {
  std::vector<const HostCommand*> entries;
  for (ZEF::IZEFCommand* command : commands_) entries.push_back(dynamic_cast<const HostCommand*>(command));
  return entries;
}

CommandBinding::CommandBinding(CommandBindingService& service, const GUID& commandClass,
                               ZEF::IZEFCommandHandler* handler, IUnknown* owner)
    : service_(service), commandClass_(commandClass), handler_(handler), owner_(owner) {
  service_.AddRef();
  service_.bindings_.push_back(this);
}

CommandBinding::~CommandBinding() {
  for (ZEF::IZEFCommand* command : commands_) command->Release();
  service_.Forget(this);
  service_.Release();
}

HRESULT STDMETHODCALLTYPE CommandBinding::AddCommand(ZEF::IZEFCommand* command) {
  return MVN::GuardedCall([&] {
    if (!command) return E_POINTER;
    commands_.reserve(commands_.size() + 1);
    command->AddRef();
    commands_.push_back(command);
    auto* made = dynamic_cast<HostCommand*>(command);
    service_.framework_.Log().Add(L"commands.add", GuidText(commandClass_) + L" " +
                                                       (made ? made->Description() : std::wstring(L"?")));
    return S_OK;
  });
}

std::vector<std::wstring> CommandBinding::Commands() const {
  std::vector<std::wstring> descriptions;
  for (ZEF::IZEFCommand* command : commands_) {
    auto* made = dynamic_cast<HostCommand*>(command);
    descriptions.push_back(made ? made->Description() : L"?");
  }
  return descriptions;
}

HRESULT STDMETHODCALLTYPE CommandBindingService::Bind(const GUID* commandClass, ZEF::IZEFCommandHandler* handler,
                                                      IUnknown* owner, ZEF::ICommandBinding** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!commandClass || !handler) return E_INVALIDARG;
    auto* binding = new CommandBinding(*this, *commandClass, handler, owner);
    binding->AddRef();
    *out = binding;
    framework_.Log().Add(L"commands.bind", GuidText(*commandClass));
    return S_OK;
  });
}

CommandBinding* CommandBindingService::BindingOf(ULONG id) {
  for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding)
    if (framework_.FrameworkId((*binding)->CommandClass(), 0) == (id & 0xFFFF0000)) return *binding;
  return nullptr;
}

// The active document's command handler, when the document has one.
HostPtr<ZEF::IZEFCommandHandler> CommandBindingService::ActiveHandler() const {
  return HostPtr<ZEF::IZEFCommandHandler>::Query(framework_.ActiveDocument());
}

HRESULT CommandBindingService::Execute(ULONG id) {
  CommandBinding* binding = BindingOf(id);
  HRESULT result = S_FALSE;
  if (binding) {
    HostPtr<ZEF::IZEFCommandHandler> document = ActiveHandler();
    if (document) result = document->Execute(id);
    if (result != S_OK) result = binding->Handler()->Execute(id);
  }
  framework_.Log().Add(L"commands.execute", HexText(id) + L" " + HexText(static_cast<ULONG>(result)));
  return result;
}

HRESULT CommandBindingService::QueryEnable(ULONG id, ZEF::IZEFCommandState* state) {
  CommandBinding* binding = BindingOf(id);
  if (!binding) return S_FALSE;
  if (HostPtr<ZEF::IZEFCommandHandler> document = ActiveHandler())
    if (document->QueryEnable(id, state) == S_OK) return S_OK;
  return binding->Handler()->QueryEnable(id, state);
}

void CommandBindingService::Forget(CommandBinding* binding) {
  bindings_.erase(std::remove(bindings_.begin(), bindings_.end(), binding), bindings_.end());
}

HRESULT STDMETHODCALLTYPE FrameworkObjectFactory::CreateObject(ULONG id, IUnknown*, IUnknown** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    HRESULT result = framework_.CreateObject(id, nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(out));
    framework_.Log().Add(L"objects.create", HexText(id) + L" " + HexText(static_cast<ULONG>(result)));
    return result;
  });
}

HRESULT STDMETHODCALLTYPE FrameworkObjectFactory::CreateObjectFor(ULONG id, IUnknown* source, REFIID iid,
                                                                  void** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    HRESULT result = framework_.CreateObject(id, nullptr, source, iid, out);
    framework_.Log().Add(L"objects.create-for", HexText(id) + L" " + HexText(static_cast<ULONG>(result)));
    return result;
  });
}

void AddCommandServices(Framework& framework) {
  framework.AddService(ZEF::kServiceCommandFactory,
                       static_cast<ZEF::ICommandFactory*>(new CommandFactory(framework.Log())));
  framework.AddService(ZEF::kServiceCommandBinding,
                       static_cast<ZEF::ICommandBindingService*>(new CommandBindingService(framework)));
  framework.AddService(ZEF::kServiceFrameworkObjectFactory,
                       static_cast<ZEF::IFrameworkObjectFactory*>(new FrameworkObjectFactory(framework)));
}

}  // namespace ZefStandIn
