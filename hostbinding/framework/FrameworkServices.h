#pragma once
// Wrappers of the framework services that documents, class objects and the menu builder
// use. Each service is fetched once (framework op 5 with its service id) and kept without a
// reference. Each wrapper returns the service's out object with its reference for the
// caller, or null when there is no service or it gave nothing; result codes are not looked
// at. Texts go to the services as the string interface of an MVN::String.
#include "foundation/String.h"
#include "platform/zef/include/Zef.h"

// Framework-object factory (kServiceFrameworkObjectFactory).
// A new framework object of a framework id (factory op 10).
IUnknown* CreateFrameworkObject(ULONG id);
// A framework object of an id for a source object, as interface iid (factory op 11).
void* CreateFrameworkObjectFor(ULONG id, IUnknown* source, REFIID iid);
template <class I>
I* CreateFrameworkObjectFor(ULONG id, IUnknown* source) {
  return static_cast<I*>(CreateFrameworkObjectFor(id, source, __uuidof(I)));
}

// Command binding (kServiceCommandBinding): binds the commands of an id class to a handler
// for an owner (binding op 7).
ZEF::ICommandBinding* BindCommandHandler(const GUID* commandClass, ZEF::IZEFCommandHandler* handler,
                                         IUnknown* owner);

// Command factory (kServiceCommandFactory).
// The separator text of a menu item.
inline constexpr wchar_t kMenuSeparator[] = L"-";
// A menu item with a path; the text "-" makes a separator (passed as the title instead).
ZEF::IZEFCommand* CreateMenuItem(const MVN::String& text);
// A menu group with its category and title.
ZEF::IZEFCommand* CreateMenuGroup(const MVN::String& category, const MVN::String& title);
// A command with a toolbar image; owner is the module whose string table holds stringId.
ZEF::IZEFCommand* CreateCommand(ULONG number, HINSTANCE owner, ULONG stringId, const MVN::String& text,
                                ULONG imageId, const MVN::String& text2, const MVN::String& text3);
// A plain command item.
ZEF::IZEFCommand* CreateCommandItem(ULONG number, HINSTANCE owner, ULONG stringId, const MVN::String& text);
// The root path of the module's menu (its text is string 2000 of the owner).
ZEF::IZEFCommand* CreateMenuPath(HINSTANCE owner, const MVN::String& path);
