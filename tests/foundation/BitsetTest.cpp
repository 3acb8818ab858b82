/*
 * Exercises a bit set made of 32-bit words plus one fill word that stands for the words past the
 * stored ones. The tests set and read bits through the class itself, then receive sets through
 * InterfaceOut as a host call would return them, and finally drive the reference-counted interface
 * directly. A hand-written implementation of that interface plays the other module, so that its
 * reference count shows whether a received set was let go. The fill matters throughout: when it is
 * all ones the set has no last bit, and words added by growth must start out with it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/Bitset.h"

namespace {

using MVN::Bitset;
using MVN::IMVNBitset;

// Another module's bit set: reached only through its interface.
class ForeignBitset : public MVN::SimpleUnknownImp1<IMVNBitset> {
 public:
  ForeignBitset(std::vector<ULONG> words, ULONG fill) : words_(std::move(words)), fill_(fill) {}
  LONG Count() const { return RefCount(); }
  // Differs from the 1 that the module's own sets report, so the receiver can tell this one apart.
  long STDMETHODCALLTYPE GetImplementationKind() override { return 7; }
  HRESULT STDMETHODCALLTYPE Destroy() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetWordCount(long* out) override {
    *out = static_cast<long>(words_.size());
    return S_OK;
  }
  // Copies the smaller of the two counts, so neither the caller's array nor words_ is overrun.
  HRESULT STDMETHODCALLTYPE GetWords(long maxWords, ULONG* words, ULONG* fill) override {
    for (long i = 0; i < maxWords && i < static_cast<long>(words_.size()); ++i) words[i] = words_[i];
    *fill = fill_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IMVNBitset**) override { return E_NOTIMPL; }

 private:
  std::vector<ULONG> words_;
  ULONG fill_;
};

// A host call that returns a set through an out-parameter.
HRESULT ReturnSet(IMVNBitset** out, IMVNBitset* set) {
  *out = set;
  return S_OK;
}

TEST(Bitset, FindsTheEndsOfItsBits) {
  Bitset empty;
  EXPECT_EQ(empty.WordCount(), 2);
  EXPECT_EQ(empty.FindFirstSet(), -1);
  EXPECT_EQ(empty.FindLastSetEnd(), 0);
  EXPECT_FALSE(empty.AnySet());

  struct Case {
    int lowBits;
    int minimumWords;
  } cases[] = {{1, 2}, {32, 2}, {33, 2}, {64, 2}, {100, 4}};
  // The lengths sit on and beside word boundaries: 32 bits fill one word, 33 need a second, and
  // 100 need four, since three words hold only 96.
  for (const Case& c : cases) {
    Bitset set;
    set.SetLowBits(c.lowBits);
    EXPECT_GE(set.WordCount(), c.minimumWords) << c.lowBits;
    EXPECT_EQ(set.FindFirstSet(), 0);
    EXPECT_EQ(set.FindLastSetEnd(), c.lowBits);
    EXPECT_TRUE(set.TestBit(c.lowBits - 1));
    // The first bit past the run. For 32 it is bit 0 of the next word, which must have stayed
    // clear.
    EXPECT_FALSE(set.TestBit(c.lowBits));
  }

  Bitset sparse;
  sparse.SetBit(37);
  sparse.SetBit(70);
  // Bit 37 is bit 5 of word 1 and bit 70 is bit 6 of word 2, so word 0 has to be skipped. The end
  // is one past the highest set bit, hence 71.
  EXPECT_EQ(sparse.FindFirstSet(), 37);
  EXPECT_EQ(sparse.FindLastSetEnd(), 71);
  sparse.ClearAll();
  EXPECT_FALSE(sparse.AnySet());

  sparse.SetAll();
  EXPECT_EQ(sparse.FindFirstSet(), 0);
  // With ones in the fill the set has no end, which -1 reports; an empty set gives 0 instead.
  EXPECT_EQ(sparse.FindLastSetEnd(), -1);
  EXPECT_TRUE(sparse.TestBit(1000000));
  EXPECT_EQ(sparse.Word(1), 0xFFFFFFFFu);
}

TEST(Bitset, ReceivedSetsAreCopiedAndReleased) {
  auto* open = new ForeignBitset({0, 0, 0}, 0xFFFFFFFF);
  open->AddRef();
  open->AddRef();  // the reference the call hands over
  Bitset received;
  ReturnSet(received.InterfaceOut(), open);
  // Only the test's own reference is left, so the set must have released the received object by
  // the end of the call statement.
  EXPECT_EQ(open->Count(), 1);
  EXPECT_EQ(received.WordCount(), 3);
  // Three zero words cover bits 0 to 95, so the first set bit is the first one of the fill.
  EXPECT_EQ(received.FindFirstSet(), 96);
  EXPECT_EQ(received.FindLastSetEnd(), -1);
  EXPECT_TRUE(received.TestBit(5000));
  open->Release();

  // A set of the module's own kind is copied directly, never kept.
  Bitset mine;
  mine.SetBit(3);
  IMVNBitset* handedOut = nullptr;
  ASSERT_EQ(mine.CopyTo(&handedOut), S_OK);
  Bitset copy;
  ReturnSet(copy.InterfaceOut(), handedOut);
  EXPECT_NE(copy.Interface(), handedOut);
  EXPECT_TRUE(copy.TestBit(3));

  Bitset none;
  none.SetBit(1);
  // A call that returns null leaves an empty set of the default two words; bit 1 from before is
  // gone.
  ReturnSet(none.InterfaceOut(), nullptr);
  EXPECT_FALSE(none.AnySet());
  EXPECT_EQ(none.WordCount(), 2);
}

TEST(Bitset, GrowingKeepsTheFillValueForTheNewWords) {
  auto* open = new ForeignBitset({0x5, 0}, 0xFFFFFFFF);
  open->AddRef();
  Bitset set;
  ReturnSet(set.InterfaceOut(), open);
  // Asking for word 10 grows the set from 2 to 11 words. Word 10 takes the fill before its lowest
  // bit is cleared, which gives 0xFFFFFFFE, and word 11 is still read from the fill.
  set.WordRef(10) &= ~1u;
  EXPECT_EQ(set.WordCount(), 11);
  EXPECT_EQ(set.Word(0), 0x5u);
  EXPECT_EQ(set.Word(1), 0u);
  for (int i = 2; i < 10; ++i) EXPECT_EQ(set.Word(i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(set.Word(10), 0xFFFFFFFEu);
  EXPECT_EQ(set.Word(11), 0xFFFFFFFFu);
}

TEST(Bitset, CopiesAreDeep) {
  Bitset original;
  original.SetBit(4);
  Bitset copy = original;
  copy.SetBit(5);
  Bitset assigned;
  assigned = copy;
  assigned.WordRef(0) = 0;
  EXPECT_FALSE(original.TestBit(5));
  EXPECT_TRUE(copy.TestBit(5));
  EXPECT_TRUE(copy.TestBit(4));
  EXPECT_FALSE(assigned.AnySet());
}

TEST(BitsetInterface, AsTheHostUsesIt) {
  Bitset set;
  set.SetLowBits(40);
  IMVNBitset* rep = set.Interface();
  EXPECT_EQ(rep->GetImplementationKind(), 1);
  long words = 0;
  EXPECT_EQ(rep->GetWordCount(&words), S_OK);
  EXPECT_EQ(words, 2);

  // 0x1234 is a marker: a call for one word must leave the second element alone. 40 low bits are
  // one full word and 8 bits of the next, hence 0xFF once both are asked for.
  ULONG copied[2] = {0, 0x1234};
  ULONG fill = 7;
  EXPECT_EQ(rep->GetWords(1, copied, &fill), S_FALSE);
  EXPECT_EQ(copied[0], 0xFFFFFFFFu);
  EXPECT_EQ(copied[1], 0x1234u);
  EXPECT_EQ(fill, 0u);
  EXPECT_EQ(rep->GetWords(2, copied, &fill), S_OK);
  EXPECT_EQ(copied[1], 0xFFu);
  EXPECT_EQ(rep->GetWords(-3, nullptr, &fill), S_FALSE);  // a negative count copies nothing

  IMVNBitset* clone = nullptr;
  ASSERT_EQ(rep->Clone(&clone), S_OK);
  EXPECT_NE(clone, rep);
  // Destroy refuses while a reference is held; the clone below goes through its last Release
  // instead.
  EXPECT_EQ(rep->Destroy(), E_FAIL);  // still referenced by the set
  EXPECT_EQ(clone->Destroy(), E_FAIL);
  EXPECT_EQ(clone->Release(), 0u);

  IUnknown* unknown = nullptr;
  EXPECT_EQ(rep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  void* none = nullptr;
  EXPECT_EQ(rep->QueryInterface(IID_IStream, &none), E_NOINTERFACE);

  EXPECT_EQ(rep->GetWordCount(nullptr), E_POINTER);
  EXPECT_EQ(rep->GetWords(2, nullptr, &fill), E_POINTER);
  EXPECT_EQ(rep->GetWords(2, copied, nullptr), E_POINTER);
  EXPECT_EQ(rep->Clone(nullptr), E_POINTER);
}

}  // namespace
