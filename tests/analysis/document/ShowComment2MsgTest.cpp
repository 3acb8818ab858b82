// The show-comment message as the host meets it through the framework's message interface:
// its ids, flags, copy and the stored-object operations it refuses.
#include <gtest/gtest.h>

#include "analysis/document/ShowComment2Msg.h"
#include "foundation/ComPtr.h"

namespace {

using MVN::COMPtr;

// An object that only counts its references, standing in for the host's comment.
class Counted : public IUnknown {
 public:
  // Answers for IUnknown alone. The out pointer is cleared on a refused interface, and a reference
  // is added only on success, so failed queries leave the count unchanged.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  // Nothing is deleted at zero: the tests keep these objects on the stack and read the count after
  // the messages are gone.
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  // Starts at 1 for the test's own hold, so anything above 1 is a reference held elsewhere.
  ULONG count = 1;
};

COMPtr<ZEF::IMessage> NewMessage(IUnknown* comment, ULONG value) {
  auto* made = new Vasora::ShowComment2Msg(comment, value);
  return COMPtr<ZEF::IMessage>(static_cast<ZEF::IMessage*>(made));
}

TEST(ShowComment2Msg, BothIdsAreTheMessageIdAndItIsNeverStored) {
  COMPtr<ZEF::IMessage> message = NewMessage(nullptr, 7);
  ULONG id = 0, typeId = 0, kind = 0;
  EXPECT_EQ(message->GetId(&id), S_OK);
  EXPECT_EQ(message->GetTypeId(&typeId), S_OK);
  EXPECT_EQ(id, 0x800C005Au);
  EXPECT_EQ(typeId, 0x800C005Au);
  EXPECT_EQ(message->GetPersistKind(&kind), S_OK);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(message->Load(nullptr), E_NOTIMPL);
  EXPECT_EQ(message->Save(nullptr), E_NOTIMPL);
  EXPECT_EQ(message->GetPersistKind(nullptr), E_POINTER);
}

TEST(ShowComment2Msg, TestFlagsAnswersTrueOnlyForTheFlagsSet) {
  COMPtr<ZEF::IMessage> message = NewMessage(nullptr, 7);
  EXPECT_EQ(message->TestFlags(0), -1) << "no flags at first";
  EXPECT_EQ(message->SetFlags(0x40), S_OK);
  struct Case {
    ULONG value;
    LONG answer;
  } cases[] = {{0x40, -1}, {0, 0}, {0x41, 0}, {0x01, 0}};
  // With 0x40 set, 0x41 fails because bit 0 is missing. Asking for 0 also fails, though it passed
  // while no flag was set, so a plain (flags & value) == value test would not do.
  for (const Case& c : cases) EXPECT_EQ(message->TestFlags(c.value), c.answer) << std::hex << c.value;
  ULONG flags = 0;
  message->GetFlags(&flags);
  EXPECT_EQ(flags, 0x40u);
}

TEST(ShowComment2Msg, CloneCarriesTheCommentValueAndFlagsButNotTheSender) {
  Counted comment, sender;
  {
    // The inner scope releases both messages and the queried pointers before the final counts are
    // read.
    COMPtr<ZEF::IMessage> message = NewMessage(&comment, 0x60000000);
    message->SetFlags(3);
    message->SetSender(&sender);
    COMPtr<ZEF::IMessage> copy;
    ASSERT_EQ(message->Clone(copy.Out()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), message.get());
    // One for the test, one for the original and one for the copy; read before GetComment below
    // can add another.
    EXPECT_EQ(comment.count, 3u) << "each message holds the comment";
    EXPECT_EQ(copy->TestFlags(3), -1);
    // Starts as true so that the check passes only if IsSentBy writes false.
    VARIANT_BOOL sent = VARIANT_TRUE;
    copy->IsSentBy(&sender, &sent);
    EXPECT_EQ(sent, VARIANT_FALSE);
    auto shown = COMPtr<ZEF::IShowComment2Message>::Query(copy.get());
    ASSERT_TRUE(shown);
    ULONG value = 0;
    shown->GetValue(&value);
    EXPECT_EQ(value, 0x60000000u);
    COMPtr<IUnknown> carried;
    shown->GetComment(carried.Out());
    EXPECT_EQ(carried.get(), &comment);
    EXPECT_EQ(message->Clone(nullptr), E_POINTER);
  }
  EXPECT_EQ(comment.count, 1u) << "both messages let go of the comment";
  EXPECT_EQ(sender.count, 1u) << "the sender is compared, never held";
}

}  // namespace
