// The message classes against the stand-in's message factory, id registry, automation
// writer and line sink: registration order, messages made from automation arguments, the
// automation text written back, the description lines, and the text helpers they use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostbinding/messages/AutomationText.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/messages/MessageClass.h"
#include "hostbinding/framework/ModuleGuids.h"
#include "platform/zef/Automation.h"
#include "platform/zef/Message.h"
#include "tests/support/HostFixture.h"

namespace {

using TableCopyId = MsgIdClass<&Vasora::GUID_VSTableViewEx, 0>;
using ClearId = MsgIdClass<&Vasora::CVPDocGUID, 1>;
using AnalyzeId = MsgIdClass<&Vasora::CVPDocGUID, 2>;
using ViewId = MsgIdClass<&Vasora::GUID_VSAnalysisView, 1>;

ZefStandIn::Framework& Framework() { return HostFixture::Host().framework(); }
ZefStandIn::CallLog& Log() { return HostFixture::Host().log(); }

template <class IdClass>
using MessageClass = MVN::MsgIdMessageClassObject<IdClass>;

// The module's three classes, built the first time a test asks (after the host is
// registered), in the module's order of construction, and a class with an automation text.
struct ModuleClasses {
  // Members are constructed in the order of their declaration, and the registration test expects
  // the reverse of it. Reordering these members changes that test's result.
  MessageClass<TableCopyId> tableCopy{L"VS_TableView_CopyToTabulon", L"Vasora",
                                      L"Copies data from the selected rows in the Vasora Table View to the Tabulon.",
                                      0, false, 0, L""};
  MessageClass<ClearId> clear{L"VS_ClearAnalysis", L"Vasora", L"Clears analysis of channel or selection",
                              0, false, 0, L""};
  MessageClass<AnalyzeId> analyze{L"VS_Analyze", L"Vasora", L"Analyze channel or selection", ZEF::kMessageHasViewTarget,
                                  false, 0, L""};
};

ModuleClasses& Classes() {
  // The host must come first: the function-local static below is built on the first call, after
  // this line.
  HostFixture::Host();
  static ModuleClasses classes;
  return classes;
}

// A message of the Analyze class, as the host makes it.
MVN::COMPtr<ZEF::IMessage> NewMessage(ULONG flags, bool withTarget, ULONG target = 0) {
  const ULONG none[] = {0};
  MVN::COMPtr<ZEF::IMessage> message;
  // The target and the count of targets are separate arguments, so a message can carry a target
  // while its flags don't announce one.
  Framework().CreateMessage(AnalyzeId::Id(), flags, target, withTarget ? 1 : 0, 0, none, message.Out());
  return message;
}

TEST(MessageClasses, RegisterHeadFirstThatIsReverseConstructionOrder) {
  ModuleClasses& classes = Classes();
  // The registration walks the chain of class objects from its head, where the class built last
  // stands: Analyze, then Clear, then TableCopy.
  RegisterMessageClasses();
  std::vector<std::wstring> registered = Log().LinesOf(L"messagefactory.register");
  ASSERT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered[0], L"messagefactory.register " + ZefStandIn::HexText(AnalyzeId::Id()) + L" VS_Analyze");
  EXPECT_EQ(registered[1], L"messagefactory.register " + ZefStandIn::HexText(ClearId::Id()) + L" VS_ClearAnalysis");
  EXPECT_EQ(registered[2],
            L"messagefactory.register " + ZefStandIn::HexText(TableCopyId::Id()) + L" VS_TableView_CopyToTabulon");
  EXPECT_EQ(Framework().MessageClasses()[0], static_cast<ZEF::IMsgIdMessageClassObject*>(&classes.analyze));
  // The next test expects AddRef to answer 1 on one of these objects, so no reference from the
  // registration may be left.
  Framework().ReleaseModuleObjects();
}

TEST(MessageClasses, DescribeThemselvesAndNeverFreeThemselves) {
  ZEF::IMsgIdMessageClassObject* table = &Classes().tableCopy;
  ULONG id = 0;
  EXPECT_EQ(table->GetId(0, &id), S_OK);
  EXPECT_EQ(id, TableCopyId::Id());
  EXPECT_EQ(id & 0xFFFF, 0u);
  // The string starts out filled to exercise an in-out parameter: each getter replaces the string
  // it is handed, so one SysFreeString at the end is enough.
  BSTR text = SysAllocString(L"freed first");
  EXPECT_EQ(table->GetName(0, &text), S_OK);
  EXPECT_EQ(std::wstring(text), L"VS_TableView_CopyToTabulon");
  EXPECT_EQ(table->GetCategory(0, &text), S_OK);
  EXPECT_EQ(std::wstring(text), L"Vasora");
  SysFreeString(text);
  MVN::String description;
  EXPECT_EQ(table->GetDescription(0, MVN::StringInterfaceOut(description)), S_OK);
  EXPECT_EQ(description, L"Copies data from the selected rows in the Vasora Table View to the Tabulon.");
  // Starts at a value that neither call returns, so an output that was left unwritten would be
  // noticed.
  USHORT value = 7;
  EXPECT_EQ(table->GetQuery7(0, &value), S_OK);
  EXPECT_EQ(value, 0xFFFF);
  EXPECT_EQ(table->GetQuery8(0, &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(table->GetName(0, nullptr), E_POINTER);

  // A non-null start value shows that a failed query clears the output, as COM requires.
  IUnknown* other = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(table->QueryInterface(IID_IMessage, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(table->AddRef(), 1u);
  EXPECT_EQ(table->Release(), 0u);  // a count of 0 frees nothing
  EXPECT_EQ(table->GetId(0, &id), S_OK);
}

struct MessageCase {
  const char* what;
  std::vector<VARIANT> arguments;
  // The number of named arguments, handed on in DISPPARAMS; a value above 0 is refused even if the
  // total count would fit.
  UINT named;
  HRESULT result;
  const wchar_t* created;  // the factory's log line after the id and flags; null: none made
};

VARIANT Integer(LONG value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

VARIANT Real(double value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_R8;
  V_R8(&v) = value;
  return v;
}

// Holds a null interface pointer, which has no text form, so converting it has to fail with a type
// mismatch.
VARIANT Unknown() {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_UNKNOWN;
  V_UNKNOWN(&v) = nullptr;
  return v;
}

TEST(MessageClasses, MakeMessagesFromAutomationArguments) {
  ZEF::IMsgIdMessageClassObject* analyze = &Classes().analyze;
  // A text argument names the view target by its registry text.
  BSTR viewText = nullptr;
  // The test owns this string. The VARIANT and its copies in the case table only share the
  // pointer, so it is freed once after the loop and no VariantClear is used.
  Framework().IdToText(0, ViewId::Id(), &viewText);
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = viewText;
  // The flags are the same in the cases that succeed, even without a target; only the target part
  // of the log line varies.
  std::wstring head = ZefStandIn::HexText(AnalyzeId::Id()) + L" 0x00000040";
  std::wstring viewTarget = L" target " + ZefStandIn::HexText(ViewId::Id());
  const MessageCase cases[] = {
      {"no argument: no target", {}, 0, S_OK, L""},
      {"a registry text", {text}, 0, S_OK, viewTarget.c_str()},
      {"an integer, not a registry text", {Integer(5)}, 0, S_OK, L" target 0x00000000"},
      {"two arguments", {Integer(1), Integer(2)}, 0, DISP_E_BADPARAMCOUNT, nullptr},
      {"a named argument", {Integer(1)}, 1, DISP_E_BADPARAMCOUNT, nullptr},
      {"an argument without text", {Unknown()}, 0, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const MessageCase& c : cases) {
    // Without this, the lines of earlier cases would be found again and the exact comparison below
    // would fail.
    Log().Clear();
    // The case is const, but DISPPARAMS needs a pointer to writable arguments.
    std::vector<VARIANT> arguments = c.arguments;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {arguments.data(), c.named ? &named : nullptr, static_cast<UINT>(arguments.size()),
                             c.named};
    // Not null, so the check for a null message after a refusal proves that the output was
    // cleared.
    ZEF::IMessage* message = reinterpret_cast<ZEF::IMessage*>(1);
    EXPECT_EQ(analyze->CreateMessage(0, &parameters, &message), c.result) << c.what;
    std::vector<std::wstring> created = Log().LinesOf(L"message.create");
    if (!c.created) {
      EXPECT_EQ(message, nullptr) << c.what;
      EXPECT_TRUE(created.empty()) << c.what;
      continue;
    }
    ASSERT_NE(message, nullptr) << c.what;
    EXPECT_EQ(created, std::vector<std::wstring>{L"message.create " + head + c.created}) << c.what;
    EXPECT_EQ(message->Release(), 0u) << c.what;  // the caller held the only reference
  }
  SysFreeString(viewText);

  // Numbers reach the registry as US English text.
  Log().Clear();
  // The decimal point must not follow the user's regional settings, otherwise 1.5 could reach the
  // registry as "1,5".
  VARIANT real = Real(1.5);
  DISPPARAMS one = {&real, nullptr, 1, 0};
  ZEF::IMessage* message = nullptr;
  EXPECT_EQ(analyze->CreateMessage(0, &one, &message), S_OK);
  EXPECT_EQ(Log().LinesOf(L"registry.textid"), std::vector<std::wstring>{L"registry.textid 1.5"});
  message->Release();

  // A missing parameter block is refused like a wrong count. The pointer still holds the message
  // released above, so the call has to reset it.
  EXPECT_EQ(analyze->CreateMessage(0, nullptr, &message), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(message, nullptr);
}

TEST(MessageClasses, AFactoryThatMakesNoMessageIsAFailureNotASuccessWithNothing) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  ZEF::IMessage* message = reinterpret_cast<ZEF::IMessage*>(1);
  // The framework is shared by the program's tests, so the refusal is lifted again with S_OK right
  // after the call.
  Framework().RefuseMessages(E_OUTOFMEMORY);
  EXPECT_EQ(Classes().clear.CreateMessage(0, &none, &message), E_OUTOFMEMORY);
  Framework().RefuseMessages(S_OK);
  EXPECT_EQ(message, nullptr);
}

TEST(MessageClasses, WriteTheAutomationTextOfAMessageOrOfTheClass) {
  ZEF::IMsgIdMessageClassObject* analyze = &Classes().analyze;
  BSTR viewText = nullptr;
  Framework().IdToText(0, ViewId::Id(), &viewText);
  std::wstring viewParameter = L" ViewType:=\"" + std::wstring(viewText) + L"\"";
  SysFreeString(viewText);
  struct Case {
    const char* what;
    // The table holds a reference to each message, so they stay alive for the whole loop.
    MVN::COMPtr<ZEF::IMessage> message;
    const wchar_t* objectName;
    std::vector<std::wstring> written;
  };
  // The first two cases carry the same target and differ in the flag, which decides whether the
  // ViewType parameter is written. Without an object name nothing is written, yet the call still
  // succeeds.
  const Case cases[] = {
      {"a message with its view target", NewMessage(ZEF::kMessageHasViewTarget, true, ViewId::Id()), L"Application",
       {L"Application.VS_Analyze" + viewParameter}},
      {"a message without the view-target flag", NewMessage(0, true, ViewId::Id()), L"Application",
       {L"Application.VS_Analyze"}},
      {"no message", MVN::COMPtr<ZEF::IMessage>(), L"Application", {L"Application.VS_Analyze"}},
      {"a writer without object name", NewMessage(ZEF::kMessageHasViewTarget, true, ViewId::Id()), L"", {}},
  };
  constexpr ULONG kFlags = 0x1234;
  for (const Case& c : cases) {
    MVN::COMPtr<ZefStandIn::AutomationWriter> writer(new ZefStandIn::AutomationWriter(c.objectName));
    EXPECT_EQ(analyze->WriteMessage(0, c.message.get(), writer.get(), kFlags), S_OK) << c.what;
    std::vector<std::wstring> written;
    for (const auto& [text, flags] : writer->Written()) {
      written.push_back(text);
      // The caller's flags go to the writer unchanged, whatever their value.
      EXPECT_EQ(flags, kFlags) << c.what;
    }
    EXPECT_EQ(written, c.written) << c.what;
  }
  // A missing writer is an error here, while Describe accepts a missing sink with S_OK.
  EXPECT_EQ(analyze->WriteMessage(0, nullptr, nullptr, 0), E_FAIL);
  EXPECT_EQ(analyze->WriteClass(0, nullptr, 0), E_FAIL);

  // The class: its automation text when it has one, else the call without parameters.
  MVN::COMPtr<ZefStandIn::AutomationWriter> writer(new ZefStandIn::AutomationWriter(L"Application"));
  EXPECT_EQ(analyze->WriteClass(0, writer.get(), 3), S_OK);
  // Static, so that the object outlives the test, since constructing a class puts it in the shared
  // chain. The registration test counts three classes and comes earlier in the file; built before
  // it, this would be a fourth.
  static MessageClass<ClearId> scripted(L"VS_Scripted", L"Vasora", L"", 0, false, 0, L"Run \"VS_Scripted\"");
  EXPECT_EQ(scripted.WriteClass(0, writer.get(), 4), S_OK);
  EXPECT_EQ(writer->Written(), (std::vector<std::pair<std::wstring, ULONG>>{{L"Application.VS_Analyze", 3},
                                                                            {L"Run \"VS_Scripted\"", 4}}));
}

TEST(MessageClasses, DescriptionLines) {
  MVN::COMPtr<ZefStandIn::LineSink> sink(new ZefStandIn::LineSink);
  EXPECT_EQ(Classes().analyze.Describe(0, sink.get(), 77), S_OK);
  EXPECT_EQ(sink->Lines(), (std::vector<std::pair<std::wstring, ULONG>>{
                               {L"Name:        VS_Analyze", 77}, {L"Description: Analyze channel or selection", 77}}));
  EXPECT_EQ(Classes().analyze.Describe(0, nullptr, 0), S_OK);

  // Parameter lines, and a class without a description or name.
  sink = MVN::COMPtr<ZefStandIn::LineSink>(new ZefStandIn::LineSink);
  // The parameter text is read in groups of three: type, name and default. "long,First;Count,1"
  // gives the name "First,Count", with the semicolon turned into a comma, and a further comma
  // follows because "Area" comes next. The empty description produces no line.
  WriteClassDescription(L"VS_Points", L"", L"long,First;Count,1,rect,Area,{{0,0}}", sink.get(), 1);
  WriteClassDescription(L"", L"no name: no lines", L"", sink.get(), 1);
  EXPECT_EQ(sink->Lines(), (std::vector<std::pair<std::wstring, ULONG>>{{L"Name:        VS_Points", 1},
                                                                        {L"Parameters:  First,Count,", 1},
                                                                        {L"             Area", 1}}));
}

TEST(AutomationText, FieldsSplitAtCommasOutsideGroups) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> fields;
  };
  // In "a,{{b,c}},d" the comma between b and c doesn't split; the group becomes one field, loses
  // its markers and has its comma written as ", ". A trailing comma yields a last empty field,
  // while empty text yields no field at all.
  const Case cases[] = {
      {L"a,{{b,c}},d", {L"a", L"b, c", L"d"}},
      {L"a,", {L"a", L""}},
      {L"", {}},
      {L"{{bc}},d", {L"{{bc}}", L"d"}},  // a group without a comma is an ordinary field
      {L"{{a,b,c}}", {L"a, b, c"}},
      {L"x,{{1,2}},{{3,4}}", {L"x", L"1, 2", L"3, 4"}},
      {L"ZEFId,ViewType,\"{G}:1\"", {L"ZEFId", L"ViewType", L"\"{G}:1\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> fields;
    for (const MVN::String& field : SplitAutomationFields(c.text, L"{{", L"}}")) fields.push_back(field.c_str());
    EXPECT_EQ(fields, c.fields) << c.text;
  }
  // Without markers every comma separates.
  EXPECT_EQ(SplitAutomationFields(L"{{1,2}}", L"", L"").size(), 2u);

  // Position 4 is the comma between b and c, after the opening marker and before the closing one.
  // In the next text the comma at 6 follows the closed group, and an empty opening marker means
  // that there are no groups.
  EXPECT_TRUE(IsInsideGroup(L"a{{b,c}}", 4, L"{{", L"}}"));
  EXPECT_FALSE(IsInsideGroup(L"a{{b}},c", 6, L"{{", L"}}"));
  EXPECT_FALSE(IsInsideGroup(L"a{{b,c", 4, L"", L"}}"));
  // Matches are taken from left to right without overlap: of the three semicolons after b, the
  // first two become a comma and the third stays. An empty search text leaves the input as it is.
  EXPECT_EQ(ReplaceAll(L"a;;b;;;c", L";;", L","), L"a,b,;c");
  EXPECT_EQ(ReplaceAll(L"abc", L"", L","), L"abc");
  struct TypeCase {
    const wchar_t* type;
    LONG code;
  };
  // The comparison is case-sensitive: "String" gets 0, the same code as a type that isn't listed.
  for (const TypeCase& c : {TypeCase{L"string", 2}, TypeCase{L"safearray", 3}, TypeCase{L"rect", 4},
                            TypeCase{L"bool", 5}, TypeCase{L"zefid", 0}, TypeCase{L"String", 0}})
    EXPECT_EQ(ParameterTypeCode(c.type), c.code) << c.type;
}

TEST(AutomationText, TheBlockFormPreparesEachParameterAsAStatement) {
  HostFixture::Host();
  // Two parameters of three fields each: type, name and default. In the array's default, ";;"
  // separates the elements and the empty group comes out as 0, giving Array(1, 2, 0). From "Count
  // of points" the first word serves as the name.
  std::vector<MVN::String> fields = {L"SafeArray", L"Points", L"1;;2;;{{}}", L"long", L"Count of points", L"3"};
  struct Case {
    ULONG flags;
    std::vector<std::pair<std::wstring, ULONG>> written;
  };
  const std::wstring call = L"Application.VS_Points Points:=Points = Array(1, 2, 0), Count:=Count";
  // With flags 0, comment lines frame the block and carry 0x20000000, while the statements carry
  // 0. With 0x10000000 the frame is left out and the flag goes with both lines. "Count = 3" must
  // come before the call that uses Count; the array is assigned within the call itself.
  const Case cases[] = {
      {0, {{L"' Begin VS_Points\r\n", 0x20000000}, {L"Count = 3", 0}, {call, 0}, {L"' End VS_Points\r\n\r\n", 0x20000000}}},
      {0x10000000, {{L"Count = 3", 0x10000000}, {call, 0x10000000}}},
  };
  for (const Case& c : cases) {
    MVN::COMPtr<ZefStandIn::AutomationWriter> writer(new ZefStandIn::AutomationWriter(L"Application"));
    EXPECT_EQ(WriteAutomationBlock(fields, L"Application", L"VS_Points", writer.get(), c.flags), S_OK);
    EXPECT_EQ(writer->Written(), c.written) << std::hex << c.flags;
  }
}

}  // namespace
