/*
 * Creates framework objects, command bindings, menu entries and commands through four framework
 * services. Each service is looked up by id on first use and cached in its accessor without a
 * reference. The public functions choose the arguments, and the helpers MenuEntry and Command make
 * the factory calls for menus and commands. The services' result codes are not looked at: callers
 * get the out pointer, which starts as null, and also get null when the service is unavailable.
 */
#include "hostbinding/framework/FrameworkServices.h"

#include "hostbinding/framework/FrameworkAccess.h"

namespace {

// Kinds and values the command factory is given.
constexpr ULONG kMenuItemKind = 2;
constexpr ULONG kMenuGroupKind = 0x38;
constexpr ULONG kMenuGroupOrder = 10000;
constexpr ULONG kImageCommandKind = 10;
constexpr ULONG kPlainCommandKind = 2;
// String id of the root of the module's menu.
constexpr ULONG kMenuRootStringId = 2000;

// The static cache stays null after a failed lookup, so a later call asks again; the lookup may
// throw if the framework has to be started.
ZEF::IFrameworkObjectFactory* ObjectFactory() {
  static ZEF::IFrameworkObjectFactory* service = nullptr;
  return GetCachedFrameworkService(service, ZEF::kServiceFrameworkObjectFactory);
}

ZEF::ICommandFactory* CommandFactory() {
  static ZEF::ICommandFactory* service = nullptr;
  return GetCachedFrameworkService(service, ZEF::kServiceCommandFactory);
}

ZEF::ICommandBindingService* CommandBinding() {
  static ZEF::ICommandBindingService* service = nullptr;
  return GetCachedFrameworkService(service, ZEF::kServiceCommandBinding);
}

// Fills the arguments that menu items and groups have in common with zeros; path, title and
// category may each be null.
ZEF::IZEFCommand* MenuEntry(MVN::IMVNString* path, MVN::IMVNString* title, MVN::IMVNString* category, ULONG kind,
                            ULONG order) {
  ZEF::ICommandFactory* factory = CommandFactory();
  if (!factory) return nullptr;
  ZEF::IZEFCommand* command = nullptr;
  factory->CreateMenuEntry(0, path, title, 0, 0, 0, category, 0, 0, kind, 0, 0, order, &command);
  return command;
}

// Shared by the three command creators below, which differ in kind, image and the two extra texts.
ZEF::IZEFCommand* Command(ULONG number, HINSTANCE owner, ULONG stringId, MVN::IMVNString* text, ULONG imageId,
                          MVN::IMVNString* text2, MVN::IMVNString* text3, ULONG kind) {
  ZEF::ICommandFactory* factory = CommandFactory();
  if (!factory) return nullptr;
  ZEF::IZEFCommand* command = nullptr;
  factory->CreateCommand(number, owner, stringId, text, imageId, text2, text3, kind, 0, 0, &command);
  return command;
}

}  // namespace

IUnknown* CreateFrameworkObject(ULONG id) {
  ZEF::IFrameworkObjectFactory* factory = ObjectFactory();
  if (!factory) return nullptr;
  IUnknown* object = nullptr;
  factory->CreateObject(id, nullptr, &object);
  // Returned exactly as the factory wrote it, with no reference added or released here.
  return object;
}

// The result is untyped: the caller must cast it to the interface that iid names.
void* CreateFrameworkObjectFor(ULONG id, IUnknown* source, REFIID iid) {
  ZEF::IFrameworkObjectFactory* factory = ObjectFactory();
  if (!factory) return nullptr;
  void* object = nullptr;
  factory->CreateObjectFor(id, source, iid, &object);
  return object;
}

ZEF::ICommandBinding* BindCommandHandler(const GUID* commandClass, ZEF::IZEFCommandHandler* handler,
                                         IUnknown* owner) {
  ZEF::ICommandBindingService* service = CommandBinding();
  if (!service) return nullptr;
  ZEF::ICommandBinding* binding = nullptr;
  service->Bind(commandClass, handler, owner, &binding);
  return binding;
}

ZEF::IZEFCommand* CreateMenuItem(const MVN::String& text) {
  // A separator travels in the title argument with a null path, while ordinary text travels in the
  // path argument with a null title.
  bool separator = text == kMenuSeparator;
  return MenuEntry(separator ? nullptr : text.Interface(), separator ? text.Interface() : nullptr, nullptr,
                   kMenuItemKind, 0);
}

ZEF::IZEFCommand* CreateMenuGroup(const MVN::String& category, const MVN::String& title) {
  // Unlike an item, a group has no path and passes a category and a nonzero order, 10000.
  return MenuEntry(nullptr, title.Interface(), category.Interface(), kMenuGroupKind, kMenuGroupOrder);
}

ZEF::IZEFCommand* CreateCommand(ULONG number, HINSTANCE owner, ULONG stringId, const MVN::String& text,
                                ULONG imageId, const MVN::String& text2, const MVN::String& text3) {
  // The only creator here that passes an image id and the two extra texts.
  return Command(number, owner, stringId, text.Interface(), imageId, text2.Interface(), text3.Interface(),
                 kImageCommandKind);
}

ZEF::IZEFCommand* CreateCommandItem(ULONG number, HINSTANCE owner, ULONG stringId, const MVN::String& text) {
  return Command(number, owner, stringId, text.Interface(), 0, nullptr, nullptr, kPlainCommandKind);
}

ZEF::IZEFCommand* CreateMenuPath(HINSTANCE owner, const MVN::String& path) {
  // Uses command number 0 and the fixed root string id 2000, so only owner and path vary between
  // calls.
  return Command(0, owner, kMenuRootStringId, path.Interface(), 0, nullptr, nullptr, kPlainCommandKind);
}
