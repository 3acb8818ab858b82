// The wrappers of the framework's command factory, command binding and framework-object
// factory, against the stand-in's services: the arguments each call hands over, and the
// host's menu reaching a bound handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/framework/FrameworkServices.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/CommandServices.h"
#include "platform/zef/CommandState.h"
#include "tests/support/HostFixture.h"

namespace {

using Settings = MsgIdClass<&Vasora::CVPDocGUID, 2>;
using Markers = MsgIdClass<&Vasora::CVPDocGUID, 6>;

ZefStandIn::Framework& Framework() { return HostFixture::Host().framework(); }

ZefStandIn::HostCommand* Made(ZEF::IZEFCommand* command) { return dynamic_cast<ZefStandIn::HostCommand*>(command); }

class FrameworkServices : public ::testing::Test {
 protected:
  void SetUp() override { HostFixture::Host(); }
};

TEST_F(FrameworkServices, MenuWrappersPlaceTheirArgumentsWhereTheFactoryExpectsThem) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  // The module's address differs from run to run, so the expected texts are put together with it
  // here.
  std::wstring owner = ZefStandIn::PointerText(module);
  struct Case {
    // Wrapped in a function so that the command is made in the loop, where its reference is taken
    // over and released in the same round.
    std::function<ZEF::IZEFCommand*()> create;
    std::wstring description;
  };
  // Each text shows the arguments in the order in which the factory received them.
  // CreateCommandItem with 6 and 2096 gives "command 6", the module, 2096 and the path; the places
  // where CreateCommand has 111 and its two texts are then filled with 0 and null.
  const Case cases[] = {
      {[] { return CreateMenuGroup(L"VASORA", L"Vasora"); }, L"menu 0 null \"Vasora\" 0 0 0 \"VASORA\" 0 0 56 0 0 10000"},
      {[&] { return CreateMenuPath(module, L"Pressure^EXTENSION|"); },
       L"command 0 " + owner + L" 2000 \"Pressure^EXTENSION|\" 0 null null 2 0 0"},
      {[&] { return CreateCommand(2, module, 2016, L"Pressure|&Settings...", 111, L"VASORA", L""); },
       L"command 2 " + owner + L" 2016 \"Pressure|&Settings...\" 111 \"VASORA\" \"\" 10 0 0"},
      // A path that ends in "-" is an item path; only the text "-" itself is a separator.
      {[] { return CreateMenuItem(L"Pressure|-"); }, L"menu 0 \"Pressure|-\" null 0 0 0 null 0 0 2 0 0 0"},
      {[] { return CreateMenuItem(L"-"); }, L"menu 0 null \"-\" 0 0 0 null 0 0 2 0 0 0"},
      {[&] { return CreateCommandItem(6, module, 2096, L"Pressure|Show Cycle &Markers"); },
       L"command 6 " + owner + L" 2096 \"Pressure|Show Cycle &Markers\" 0 null null 2 0 0"},
  };
  for (const Case& c : cases) {
    auto command = MVN::COMPtr<ZEF::IZEFCommand>::Adopt(c.create());
    ASSERT_NE(Made(command.get()), nullptr) << c.description;
    EXPECT_EQ(Made(command.get())->Description(), c.description);
  }
}

// A handler of the document's commands, as the menu builder binds it.
class MenuHandler : public ZEFCppEventHandler {
 public:
  void Settings() { ran.push_back(L"settings"); }
  // Runs when the host asks for the state of the command, not when the command is chosen.
  void EnableMarkers(ZEFCommandEnabler& enabler) { enabler.SetCheck(true); }
  std::vector<std::wstring> ran;
  ZEF_DECLARE_EVENT_MAP(MenuHandler, ZEFEventHandlerBase)
};

// The map is uneven on purpose of the checks below: Settings can be executed, while Markers has
// just an entry for its state.
ZEF_EVENT_MAP(MenuHandler, ZEFEventHandlerBase, ZEFExecute<&MenuHandler::Settings>(Settings::GetId),
              ZEFEnable<&MenuHandler::EnableMarkers>(Markers::GetId))

TEST_F(FrameworkServices, TheHostsMenuReachesTheHandlerBoundForTheCommandsClass) {
  auto* service = Framework().ServiceObject<ZefStandIn::CommandBindingService>(ZEF::kServiceCommandBinding);
  ASSERT_NE(service, nullptr);
  // Declared before the binding and so destroyed after it, which keeps the binding from pointing
  // to a handler that is gone.
  MenuHandler handler;
  // The cast settles which interface of the proxy is passed on as its IUnknown.
  IUnknown* owner = static_cast<ZEF::IZEFCommandHandler*>(handler.Proxy());
  auto binding = MVN::COMPtr<ZEF::ICommandBinding>::Adopt(BindCommandHandler(&Vasora::CVPDocGUID, handler.Proxy(), owner));
  ASSERT_TRUE(binding);

  auto item = MVN::COMPtr<ZEF::IZEFCommand>::Adopt(CreateMenuItem(L"Pressure|-"));
  EXPECT_EQ(binding->AddCommand(item.get()), S_OK);
  EXPECT_EQ(Framework().Log().LinesOf(L"commands.add").back(),
            L"commands.add " + ZefStandIn::GuidText(Vasora::CVPDocGUID) + L" " + Made(item.get())->Description());

  EXPECT_EQ(service->Execute(Settings::Id()), S_OK);
  EXPECT_EQ(handler.ran, std::vector<std::wstring>{L"settings"});
  MVN::COMPtr<ZefStandIn::CommandState> state(new ZefStandIn::CommandState);
  EXPECT_EQ(service->QueryEnable(Markers::Id(), state.get()), S_OK);
  // Set by EnableMarkers, so the query went from the service through the binding and the proxy to
  // the handler's method.
  EXPECT_EQ(state->check, 1);
  // Another class's command, and one of the class without a handler entry.
  using ViewCommand = MsgIdClass<&Vasora::GUID_VSAnalysisView, 2>;
  // The number is 2, the same as that of Settings, but the GUID differs. The class half of the id
  // therefore decides which binding gets a command.
  EXPECT_EQ(service->Execute(ViewCommand::Id()), S_FALSE);
  EXPECT_EQ(service->Execute(Markers::Id()), S_FALSE);

  // A released binding no longer routes.
  binding.Release();
  // The earlier run is removed, so that an empty list afterwards shows that the handler was not
  // called again.
  handler.ran.clear();
  EXPECT_EQ(service->Execute(Settings::Id()), S_FALSE);
  EXPECT_TRUE(handler.ran.empty());
}

constexpr GUID kTestObjects = {0x5d2c8e1a, 0x7b44, 0x4c0e, {0x9f, 0x31, 0x6a, 0x2e, 0x80, 0x11, 0xc4, 0x5b}};

TEST_F(FrameworkServices, FrameworkObjectsAreMadeByTheirClassWithTheirSource) {
  // Follows the rules of a COM class factory: an outer object is refused, and the new object goes
  // out through the interface asked for. The text records whether a source arrived, which is how
  // the test tells the two kinds of creation apart.
  Framework().AddObjectClass(kTestObjects, 3, [](IUnknown* outer, IUnknown* source, REFIID iid, void** out) {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* made = new ZefStandIn::CommandState;
    made->text = source ? L"for a source" : L"plain";
    // A temporary reference held over the query. On success the caller's reference remains after
    // the release; if the interface is refused, the release deletes the object.
    made->AddRef();
    HRESULT result = made->QueryInterface(iid, out);
    made->Release();
    return result;
  });
  ULONG id = Framework().FrameworkId(kTestObjects, 3);

  // Comes back as plain IUnknown, so the state interface has to be queried, while
  // CreateFrameworkObjectFor below returns the wanted interface directly.
  auto plain = MVN::COMPtr<IUnknown>::Adopt(CreateFrameworkObject(id));
  auto state = MVN::COMPtr<ZEF::IZEFCommandState>::Query(plain.get());
  ASSERT_TRUE(state);
  // The cast down is valid because the creator above makes nothing but CommandState objects.
  EXPECT_EQ(static_cast<ZefStandIn::CommandState*>(state.get())->text, L"plain");

  auto forSource =
      MVN::COMPtr<ZEF::IZEFCommandState>::Adopt(CreateFrameworkObjectFor<ZEF::IZEFCommandState>(id, plain.get()));
  ASSERT_TRUE(forSource);
  EXPECT_EQ(static_cast<ZefStandIn::CommandState*>(forSource.get())->text, L"for a source");

  // An id of no class gives no object.
  EXPECT_EQ(CreateFrameworkObject(id + 1), nullptr);
  // The number becomes 4, for which no creator was added to this class. Both ways of creating
  // answer that with null, so callers have to check the pointer.
  EXPECT_EQ(CreateFrameworkObjectFor<ZEF::IZEFCommandState>(id + 1, plain.get()), nullptr);
}

}  // namespace
