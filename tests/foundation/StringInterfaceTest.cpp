// MVN::IMVNString as the host uses it, and strings received from other implementations.
#include <gtest/gtest.h>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "tests/support/ForeignString.h"
#include "tests/support/TestSupport.h"

namespace {

using MVN::IMVNString;
using MVN::String;
using MVN::StringRep;

using TestSupport::ForeignString;

TEST(StringInterface, AnswersItsThreeIdentitiesAtOneAddress) {
  String s(L"text");
  IMVNString* rep = s.Interface();
  for (const IID* iid : {&IID_IUnknown, &IID_IAutoMVNString, &IID_IMVNString}) {
    void* out = nullptr;
    ASSERT_EQ(rep->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, rep);
    // Each successful query added a reference; giving it back leaves s the only owner.
    rep->Release();
  }
  // Starts non-null, so the check below proves that a refused query clears the out-parameter.
  void* none = rep;
  EXPECT_EQ(rep->QueryInterface(IID_IStream, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(rep->GetImplementationTag(), 9);
  // The host reads the String's own buffer here, not a copy of it.
  EXPECT_EQ(rep->GetText(), s.c_str());
}

TEST(StringInterface, ReportsLengthsCapacityAndSharing) {
  String s(L"four");
  IMVNString* rep = s.Interface();
  long characters = 0, unit = 0, capacity = 0;
  // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that forgot to write the flag
  // would be noticed.
  VARIANT_BOOL flag = 1;
  EXPECT_EQ(rep->GetLength(&characters), S_OK);
  EXPECT_EQ(characters, 4);
  EXPECT_EQ(rep->Length(), 4);
  EXPECT_EQ(rep->GetLengthAndCharSize(&characters, &unit), S_OK);
  EXPECT_EQ(unit, 2);
  EXPECT_EQ(rep->GetCapacity(&capacity), S_OK);
  EXPECT_EQ(capacity, 15);
  EXPECT_EQ(rep->IsEmpty(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(rep->IsShared(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  // Copying a String shares its representation, so the same rep now has two owners and its answer
  // flips.
  String copy = s;
  EXPECT_EQ(rep->IsShared(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // The temporary String lives to the end of this statement, which keeps its interface pointer
  // valid for the call.
  EXPECT_EQ(String().Interface()->IsEmpty(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
}

// The text is written into the existing buffer, so the caller's pointer stays good. That limits it
// to the 15 characters there is room for, and to a buffer no other String shares; a text of 16 is
// refused and the old one stays.
TEST(StringInterface, SetTextOnlyChangesAnUnsharedRepresentationWithRoom) {
  String s(L"abc");
  IMVNString* rep = s.Interface();
  BSTR fits = SysAllocString(L"fifteen chars!!");
  BSTR tooLong = SysAllocString(L"sixteen chars!!!");
  EXPECT_EQ(rep->SetText(fits), S_OK);
  EXPECT_EQ(s, L"fifteen chars!!");
  EXPECT_EQ(rep->SetText(tooLong), E_FAIL);
  EXPECT_EQ(s, L"fifteen chars!!");
  {
    String copy = s;
    // The same text was accepted above, so sharing alone is the reason for the refusal. The copy
    // goes at the end of this block, which lets the next SetText succeed.
    EXPECT_EQ(rep->SetText(fits), E_FAIL);
  }
  EXPECT_EQ(rep->SetText(nullptr), S_OK);
  EXPECT_TRUE(s.IsEmpty());
  SysFreeString(fits);
  SysFreeString(tooLong);
}

TEST(StringInterface, HandsOutBSTRsVariantsAndCopies) {
  String s(L"abc");
  IMVNString* rep = s.Interface();
  // The call replaces a BSTR that is already allocated and nothing here frees the old one, so the
  // pointer passed in must be null or a BSTR the call may release.
  BSTR out = SysAllocString(L"freed by the call");
  EXPECT_EQ(rep->GetBSTR(&out), S_OK);
  EXPECT_STREQ(out, L"abc");
  EXPECT_EQ(SysStringLen(out), 3u);
  // An empty text comes back as a null BSTR, which leaves nothing to free afterwards.
  EXPECT_EQ(String().Interface()->GetBSTR(&out), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(rep->GetBSTR(nullptr), E_FAIL);

  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(rep->GetVariant(&v), S_OK);
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_STREQ(v.bstrVal, L"abc");
  VariantClear(&v);

  // The x at index 3 shows whether the terminator is written. The size is in bytes: three
  // characters and a terminator take 4 * 2 = 8, so 7 is refused.
  wchar_t buffer[8] = {L'x', L'x', L'x', L'x', L'x'};
  EXPECT_EQ(rep->CopyText(7, buffer), E_FAIL);
  EXPECT_EQ(rep->CopyText(8, buffer), S_OK);
  EXPECT_STREQ(buffer, L"abc");
  EXPECT_EQ(rep->CopyText(-8, buffer), E_FAIL);

  IMVNString* created = nullptr;
  long capacity = 0;
  EXPECT_EQ(rep->CreateString(40, &created), S_OK);
  created->GetCapacity(&capacity);
  EXPECT_EQ(capacity, 40);
  // A count of 0 shows that the caller held the only reference to the new string.
  EXPECT_EQ(created->Release(), 0u);
  // A negative size is not an error: it gives a string with the small capacity of 15.
  EXPECT_EQ(rep->CreateString(-5, &created), S_OK);
  created->GetCapacity(&capacity);
  EXPECT_EQ(capacity, 15);
  created->Release();
  // An impossible size fails as an allocation failure instead of throwing into the caller.
  EXPECT_EQ(rep->CreateString(0x7FFFFFFF, &created), E_OUTOFMEMORY);
  // The pointer still held the string released above; it must be cleared so that the caller is not
  // left with a stale one.
  EXPECT_EQ(created, nullptr);
}

TEST(StringInterface, NullPointersAreRefused) {
  String keep(L"x");
  IMVNString* rep = keep.Interface();
  long value = 0;
  VARIANT_BOOL flag = 0;
  EXPECT_EQ(rep->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(rep->IsEmpty(nullptr), E_POINTER);
  EXPECT_EQ(rep->GetLength(nullptr), E_POINTER);
  EXPECT_EQ(rep->IsEqual(nullptr, &flag), E_POINTER);
  EXPECT_EQ(rep->IsEqual(rep, nullptr), E_POINTER);
  EXPECT_EQ(rep->IsShared(nullptr), E_POINTER);
  // 100 bytes are more than enough for this text, so only the null buffer can cause the failure.
  EXPECT_EQ(rep->CopyText(100, nullptr), E_POINTER);
  EXPECT_EQ(rep->GetLengthAndCharSize(&value, nullptr), E_POINTER);
  EXPECT_EQ(rep->GetCapacity(nullptr), E_POINTER);
  EXPECT_EQ(rep->CreateString(3, nullptr), E_POINTER);
  EXPECT_EQ(rep->GetVariant(nullptr), E_POINTER);
}

TEST(StringInterface, IsEqualComparesOwnAndForeignTexts) {
  String a(L"same"), b(L"same"), c(L"sama"), longer(L"same!");
  VARIANT_BOOL equal = 0;
  EXPECT_EQ(a.Interface()->IsEqual(a.Interface(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  a.Interface()->IsEqual(b.Interface(), &equal);
  EXPECT_EQ(equal, VARIANT_TRUE);
  a.Interface()->IsEqual(c.Interface(), &equal);
  EXPECT_EQ(equal, VARIANT_FALSE);

  struct Case {
    const wchar_t* mine;
    const wchar_t* foreign;
    VARIANT_BOOL expected;
  } cases[] = {{L"same", L"same", VARIANT_TRUE}, {L"same", L"same!", VARIANT_FALSE},
               {L"same!", L"same", VARIANT_FALSE}, {L"", L"", VARIANT_TRUE}, {L"", L"x", VARIANT_FALSE}};
  for (const Case& t : cases) {
    // A new ForeignString starts with a count of 0, so the test takes the first reference itself
    // and gives it back at the end of each case.
    auto* foreign = new ForeignString(t.foreign);
    foreign->AddRef();
    EXPECT_EQ(String(t.mine).Interface()->IsEqual(foreign, &equal), S_OK);
    EXPECT_EQ(equal, t.expected) << "'" << t.mine << "' vs '" << t.foreign << "'";
    foreign->Release();
  }
}

// A host call that returns a string through an IMVNString out-parameter.
HRESULT ReturnString(IMVNString** out, IMVNString* value) {
  *out = value;
  return S_OK;
}

TEST(StringInterface, ReceivedStringsAreSharedWhenOfOurLayoutAndCopiedOtherwise) {
  String source(L"of our layout");
  IMVNString* handedOut = nullptr;
  // CopyTo adds a reference for the receiver: one for source and one for handedOut make 2.
  ASSERT_EQ(source.CopyTo(&handedOut), S_OK);
  EXPECT_EQ(StringRep::OfText(source.c_str())->References(), 2);
  String received;
  // ReturnString only stores a pointer, so the String takes it over after the call, when the
  // StringInterfaceOut temporary goes at the end of the statement.
  ReturnString(MVN::StringInterfaceOut(received), handedOut);
  EXPECT_EQ(received.c_str(), source.c_str());  // adopted: the reference became the String's
  // The count stays at 2 because received took over handedOut's reference; releasing handedOut as
  // well would drop one too many.
  EXPECT_EQ(StringRep::OfText(source.c_str())->References(), 2);

  auto* foreign = new ForeignString(L"foreign text");
  foreign->AddRef();
  foreign->AddRef();  // the reference the call hands over
  String copied;
  ReturnString(MVN::StringInterfaceOut(copied), foreign);
  EXPECT_EQ(copied, L"foreign text");
  EXPECT_EQ(foreign->Count(), 1);  // the received reference was consumed

  String assigned;
  // AssignFrom leaves the caller's reference alone, unlike the out-parameter above and
  // AttachInterface below.
  assigned.AssignFrom(foreign);
  EXPECT_EQ(assigned, L"foreign text");
  assigned.AssignFrom(source.Interface());
  EXPECT_EQ(assigned.c_str(), source.c_str());
  // Makes a buffer of its own even for a string of our layout, where AssignFrom has just shared
  // it.
  assigned.CopyFromInterface(source.Interface());
  EXPECT_NE(assigned.c_str(), source.c_str());
  EXPECT_EQ(assigned, source);
  // AttachInterface consumes a reference, so one is added for it first: the count goes from 1 to 2
  // and back to 1.
  foreign->AddRef();
  assigned.AttachInterface(foreign);
  EXPECT_EQ(assigned, L"foreign text");
  EXPECT_EQ(foreign->Count(), 1);
  assigned.AttachInterface(nullptr);
  EXPECT_TRUE(assigned.IsEmpty());
  String none(L"x");
  ReturnString(MVN::StringInterfaceOut(none), nullptr);
  EXPECT_TRUE(none.IsEmpty());
  foreign->Release();
}

}  // namespace
