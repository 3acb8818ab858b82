#pragma once
// MVN::Bitset: a set of small non-negative integers as 32-bit words plus one fill value that
// every bit beyond the words takes (so "all channels from 5 upward" is a set). Its
// representation implements IMVNBitset, so sets cross to and from the host; a set held here is
// always the module's own copy, and copies are deep.
#include <windows.h>

#include <cstddef>

#include "foundation/ComObject.h"
#include "foundation/MVNInterfaces.h"

namespace MVN {

class BitsetRep : public SimpleUnknownImp1<IMVNBitset> {
 public:
  static constexpr ULONG kMinimumWords = 2;
  static constexpr ULONG kAllSet = 0xFFFFFFFFu;

  // A new representation (reference count 0) of max(words, 2) words, all equal to fill.
  static BitsetRep* Create(ULONG words, ULONG fill);
  // A new representation (reference count 0) with the words and fill of source, widened to
  // at least words words (the added ones take the fill value).
  static BitsetRep* CopyFrom(const BitsetRep& source, ULONG words = 0);

  ULONG WordCount() const { return wordCount_; }
  ULONG Fill() const { return fill_; }
  ULONG* Words() { return reinterpret_cast<ULONG*>(this + 1); }
  const ULONG* Words() const { return reinterpret_cast<const ULONG*>(this + 1); }
  void SetFill(ULONG fill) { fill_ = fill ? kAllSet : 0; }

  long STDMETHODCALLTYPE GetImplementationKind() override;
  HRESULT STDMETHODCALLTYPE Destroy() override;
  HRESULT STDMETHODCALLTYPE GetWordCount(long* out) override;
  HRESULT STDMETHODCALLTYPE GetWords(long maxWords, ULONG* words, ULONG* fill) override;
  HRESULT STDMETHODCALLTYPE Clone(IMVNBitset** out) override;

 private:
  BitsetRep(ULONG words, ULONG fill) : wordCount_(words), fill_(fill ? kAllSet : 0) {}
  // The words follow the object in the same block.
  static void* operator new(std::size_t size, ULONG words);
  static void operator delete(void* block, ULONG words);
  static void operator delete(void* block);

  ULONG wordCount_;
  ULONG fill_;
};

static_assert(sizeof(BitsetRep) == (sizeof(void*) == 4 ? 16 : 24), "interface table, count, word count, fill");

class BitsetInterfaceOut;

class Bitset {
 public:
  Bitset();
  Bitset(const Bitset& other);
  Bitset& operator=(const Bitset& other);
  ~Bitset();

  int WordCount() const { return static_cast<int>(rep_->WordCount()); }
  bool FillSet() const { return rep_->Fill() != 0; }
  // Word i; beyond the stored words, the fill value.
  ULONG Word(int i) const;
  // A writable word i; the set grows first when i is beyond its words (without changing its
  // contents: the new words take the fill value).
  ULONG& WordRef(int i);

  bool TestBit(int i) const;
  void SetBit(int i) { WordRef(i / 32) |= 1u << (i % 32); }
  // Sets bits 0 to n - 1; the others stay as they are.
  void SetLowBits(int n);
  bool AnySet() const;
  void ClearAll();
  // Every stored word all ones and the fill value set: every bit, however high.
  void SetAll();
  // The lowest set bit; with no stored bit set, the first bit beyond the words when the fill
  // value is set, else -1.
  int FindFirstSet() const;
  // One past the highest set bit; 0 for an empty set, -1 when the fill value is set.
  int FindLastSetEnd() const;

  // Borrowed for a call that copies the set.
  IMVNBitset* Interface() const { return rep_; }
  // A new copy for the caller, with one reference.
  HRESULT CopyTo(IMVNBitset** out) const;
  // Out-parameter for a call that returns a set: the set becomes a copy of what it returns
  // (empty when null) and the received reference is released.
  BitsetInterfaceOut InterfaceOut();

 private:
  friend class BitsetInterfaceOut;
  void Take(BitsetRep* rep);

  BitsetRep* rep_;
};

class BitsetInterfaceOut {
 public:
  BitsetInterfaceOut(const BitsetInterfaceOut&) = delete;
  BitsetInterfaceOut& operator=(const BitsetInterfaceOut&) = delete;
  // Copying the received set allocates; its failure propagates.
  ~BitsetInterfaceOut() noexcept(false);
  operator IMVNBitset**() { return &received_; }

 private:
  friend class Bitset;
  explicit BitsetInterfaceOut(Bitset& target) : target_(target) {}
  Bitset& target_;
  IMVNBitset* received_ = nullptr;
};

}  // namespace MVN
