/*
 * Stores a set of bits as 32-bit words in the same memory block as their header, with one fill
 * value standing for every bit past the last word. Each Bitset holds a reference to one BitsetRep
 * and replaces it through Take. Growing or assigning builds a new representation and drops the old
 * one, so earlier references to words must not be used afterwards. Sets from the host come in
 * through BitsetInterfaceOut, whose destructor copies them.
 */
#include "foundation/Bitset.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "foundation/ComEntry.h"

namespace MVN {

namespace {
// Most words a set may hold: far beyond any channel or record number, well inside memory.
constexpr ULONG kMaximumWords = 0x00FFFFFF;

// Both builtins are undefined for 0, so callers test the word first.
int LowestBit(ULONG word) { return __builtin_ctz(word); }
int HighestBit(ULONG word) { return 31 - __builtin_clz(word); }
}  // namespace

void* BitsetRep::operator new(std::size_t size, ULONG words) {
  // The limit also keeps the size computation below from overflowing in a 32-bit build: the words
  // take just under 64 MB at most.
  if (words > kMaximumWords) throw std::bad_alloc();
  return ::operator new(size + words * sizeof(ULONG));
}
// Matches the operator new above and runs if the constructor throws; delete this uses the other
// form.
void BitsetRep::operator delete(void* block, ULONG) { ::operator delete(block); }
void BitsetRep::operator delete(void* block) { ::operator delete(block); }

BitsetRep* BitsetRep::Create(ULONG words, ULONG fill) {
  words = std::max(words, kMinimumWords);
  BitsetRep* rep = new (words) BitsetRep(words, fill);
  // Uses fill_ rather than fill, because the constructor has widened any nonzero value to all
  // ones.
  std::fill_n(rep->Words(), words, rep->fill_);
  return rep;
}

BitsetRep* BitsetRep::CopyFrom(const BitsetRep& source, ULONG words) {
  BitsetRep* rep = Create(std::max(words, source.wordCount_), source.fill_);
  std::copy_n(source.Words(), source.wordCount_, rep->Words());
  return rep;
}

long BitsetRep::GetImplementationKind() { return kBitsetImplementationKind; }

HRESULT BitsetRep::Destroy() {
  if (RefCount() != 0) return E_FAIL;
  delete this;
  return S_OK;
}

HRESULT BitsetRep::GetWordCount(long* out) {
  if (!out) return E_POINTER;
  *out = static_cast<long>(wordCount_);
  return S_OK;
}

HRESULT BitsetRep::GetWords(long maxWords, ULONG* words, ULONG* fill) {
  if (maxWords < 0) maxWords = 0;
  ULONG copied = std::min(static_cast<ULONG>(maxWords), wordCount_);
  // A null words is accepted when nothing is to be copied, so maxWords 0 asks for the fill value
  // alone.
  if (!fill || (copied > 0 && !words)) return E_POINTER;
  std::copy_n(Words(), copied, words);
  *fill = fill_;
  return copied < wordCount_ ? S_FALSE : S_OK;
}

HRESULT BitsetRep::Clone(IMVNBitset** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return GuardedCall([&] {
    BitsetRep* copy = CopyFrom(*this);
    // CopyFrom starts at count 0; this reference is the caller's.
    copy->AddRef();
    *out = copy;
  });
}

Bitset::Bitset() : rep_(BitsetRep::Create(BitsetRep::kMinimumWords, 0)) { rep_->AddRef(); }

Bitset::Bitset(const Bitset& other) : rep_(BitsetRep::CopyFrom(*other.rep_)) { rep_->AddRef(); }

Bitset& Bitset::operator=(const Bitset& other) {
  // The copy is complete before the old representation is released, so a failed allocation leaves
  // the set unchanged.
  if (this != &other) Take(BitsetRep::CopyFrom(*other.rep_));
  return *this;
}

Bitset::~Bitset() { rep_->Release(); }

void Bitset::Take(BitsetRep* rep) {
  rep->AddRef();
  rep_->Release();
  rep_ = rep;
}

ULONG Bitset::Word(int i) const {
  if (i < 0) return 0;
  return static_cast<ULONG>(i) < rep_->WordCount() ? rep_->Words()[i] : rep_->Fill();
}

ULONG& Bitset::WordRef(int i) {
  if (i < 0) throw std::out_of_range("MVN::Bitset word index");
  // Grows to exactly i + 1 words and copies the old ones each time, so touching the highest index
  // first saves copies.
  if (static_cast<ULONG>(i) >= rep_->WordCount()) Take(BitsetRep::CopyFrom(*rep_, static_cast<ULONG>(i) + 1));
  return rep_->Words()[i];
}

// In a set of two words, bit 70 falls in word 2, for which Word answers the fill value.
bool Bitset::TestBit(int i) const { return i >= 0 && (Word(i / 32) >> (i % 32) & 1u) != 0; }

void Bitset::SetLowBits(int n) {
  if (n <= 0) return;
  int fullWords = n / 32;
  // Called only to grow the set. For n = 40 it ensures word 1, then word 0 becomes all ones and
  // word 1 gains 0xFF. Taking n - 1 keeps n = 64 from adding a third word.
  WordRef((n - 1) / 32);
  std::fill_n(rep_->Words(), fullWords, BitsetRep::kAllSet);
  if (n % 32) rep_->Words()[fullWords] |= (1u << (n % 32)) - 1;
}

bool Bitset::AnySet() const {
  const ULONG* words = rep_->Words();
  return rep_->Fill() != 0 || std::any_of(words, words + rep_->WordCount(), [](ULONG w) { return w != 0; });
}

void Bitset::ClearAll() {
  std::fill_n(rep_->Words(), rep_->WordCount(), 0u);
  rep_->SetFill(0);
}

void Bitset::SetAll() {
  std::fill_n(rep_->Words(), rep_->WordCount(), BitsetRep::kAllSet);
  rep_->SetFill(1);
}

int Bitset::FindFirstSet() const {
  const ULONG* words = rep_->Words();
  for (ULONG i = 0; i < rep_->WordCount(); ++i)
    if (words[i]) return static_cast<int>(32 * i) + LowestBit(words[i]);
  return rep_->Fill() ? static_cast<int>(32 * rep_->WordCount()) : -1;
}

int Bitset::FindLastSetEnd() const {
  if (rep_->Fill()) return -1;
  const ULONG* words = rep_->Words();
  // i is unsigned, so the test comes before the decrement to stop at 0. A highest nonzero word 1
  // of 0x10 gives 32 + 4 + 1 = 37.
  for (ULONG i = rep_->WordCount(); i-- > 0;)
    if (words[i]) return static_cast<int>(32 * i) + HighestBit(words[i]) + 1;
  return 0;
}

HRESULT Bitset::CopyTo(IMVNBitset** out) const { return rep_->Clone(out); }

BitsetInterfaceOut Bitset::InterfaceOut() { return BitsetInterfaceOut(*this); }

// Runs when the temporary from InterfaceOut dies, at the end of the full expression that makes the
// call; until then the set keeps its old contents.
BitsetInterfaceOut::~BitsetInterfaceOut() noexcept(false) {
  IMVNBitset* received = received_;
  received_ = nullptr;
  if (!received) {
    target_.Take(BitsetRep::Create(BitsetRep::kMinimumWords, 0));
    return;
  }
  // Gives back the received reference on every way out, also when making the copy throws.
  struct ReleaseAtEnd {
    IMVNBitset* set;
    ~ReleaseAtEnd() { set->Release(); }
  } release{received};
  // The cast relies on no other class answering this kind.
  if (received->GetImplementationKind() == kBitsetImplementationKind) {
    target_.Take(BitsetRep::CopyFrom(*static_cast<BitsetRep*>(received)));
    return;
  }
  long count = 0;
  if (FAILED(received->GetWordCount(&count)) || count < 0) count = 0;
  BitsetRep* copy = BitsetRep::Create(static_cast<ULONG>(count), 0);
  // Taken before the words arrive, so the block already has an owner while GetWords fills it.
  target_.Take(copy);
  ULONG fill = 0;
  if (FAILED(received->GetWords(count, copy->Words(), &fill))) fill = 0;
  copy->SetFill(fill);
}

}  // namespace MVN
