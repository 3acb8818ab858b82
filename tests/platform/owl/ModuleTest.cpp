// Module objects: resources of the test program, libraries loaded by name with their
// exports, window classes that go with their module, and the version record.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/owl/Module.h"
#include "tests/platform/owl/OwlTestResources.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

TEST(Module, LoadsResourcesOfItsInstanceAndIsListedWhileItLives) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // The value is only looked up, never used to load anything, so it need not name a real module.
  HINSTANCE fake = reinterpret_cast<HINSTANCE>(0x10000);  // an instance no other module object has
  {
    OWL::TModule module(L"test", instance);
    EXPECT_EQ(module.LoadString(IDS_LAYER), L"Layer string");
    EXPECT_EQ(module.LoadString(IDS_LAYER + 1), L"");
    wchar_t buffer[6];
    // Six characters hold five letters and the terminator, so "Layer string" becomes "Layer" and
    // the returned 5 leaves the terminator out.
    EXPECT_EQ(module.LoadString(IDS_LAYER, buffer, 6), 5);  // cut to the buffer
    EXPECT_STREQ(buffer, L"Layer");
    EXPECT_NE(module.FindResource(IDD_FORM, RT_DIALOG), nullptr);

    OWL::TModule listed(L"listed", fake);
    EXPECT_EQ(OWL::TModule::FindModule(fake), &listed);
  }
  // Both module objects end with the block above, so a null result shows that destruction took the
  // entry off the list.
  EXPECT_EQ(OWL::TModule::FindModule(fake), nullptr);
}

TEST(Module, LoadsALibraryByNameWithItsExports) {
  OWL::TModule library(L"comctl32.dll");
  ASSERT_TRUE(library.IsLoaded());
  // The operand of decltype is not evaluated: it supplies the signature, while the address comes
  // from the library by name.
  OWL::TModuleProc<decltype(&::InitCommonControlsEx)> initialize(library, "InitCommonControlsEx");
  ASSERT_TRUE(initialize);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
  EXPECT_TRUE(initialize(&classes));
  EXPECT_FALSE((OWL::TModuleProc<void (*)()>(library, "NoSuchExport")));

  // With the name alone a failed load throws; with false as second argument the object is made and
  // IsLoaded tells the outcome.
  EXPECT_THROW(OWL::TModule(L"no-such-library.dll"), OWL::TXInvalidModule);
  OWL::TModule optional(L"no-such-library.dll", false);
  EXPECT_FALSE(optional.IsLoaded());
}

class ModuleClassWindow : public OWL::TWindow {
 public:
  ModuleClassWindow(OWL::TModule* module) : TWindow(nullptr, L"", module) {}
  const wchar_t* GetClassName() override { return L"OwlModuleTestWindow"; }
};

TEST(Module, WindowClassesGoWithTheirModule) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW found{};
  // GetClassInfoExW needs the structure's size filled in before the call.
  found.cbSize = sizeof found;
  {
    OWL::TModule module(L"classes", instance, false);
    ModuleClassWindow window(&module);
    ASSERT_TRUE(window.Create());
    EXPECT_TRUE(::GetClassInfoExW(instance, L"OwlModuleTestWindow", &found));
    EXPECT_EQ(window.GetModule(), &module);
    // The window has to go before its module, since the system does not unregister a class that
    // still has windows.
    window.Destroy();
  }
  // The test program itself stays loaded, so the system has not dropped the class: it went with
  // the module object.
  EXPECT_FALSE(::GetClassInfoExW(instance, L"OwlModuleTestWindow", &found));
}

TEST(Module, ReadsTheVersionRecord) {
  OWL::TModuleVersionInfo version(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(version.IsValid());
  // The low word of dwFileVersionLS is the last of the four version parts, the 4 of 1.2.3.4.
  EXPECT_EQ(LOWORD(version.GetFixedInfo()->dwFileVersionLS), 4);
  std::wstring text;
  ASSERT_TRUE(version.GetFileVersion(text));
  EXPECT_EQ(text, L"1.2.3.4");
  ASSERT_TRUE(version.GetInternalName(text));
  EXPECT_EQ(text, L"OwlTest");
  EXPECT_FALSE(version.GetInfoString(L"NoSuchValue", text));
}

TEST(Module, WindowsWithoutModuleUseTheirParentsOrTheApplications) {
  OWL::TModule module(L"parent's", ::GetModuleHandleW(nullptr), false);
  OWL::TWindow parent(nullptr, L"", &module);
  // Neither window is created here: the module is settled between the objects, without any handle.
  OWL::TWindow child(&parent);
  EXPECT_EQ(child.GetModule(), &module);
  OWL::TWindow orphan(static_cast<OWL::TWindow*>(nullptr), L"");
  EXPECT_EQ(orphan.GetModule(), OWL::GetApplicationObject());
}

}  // namespace
