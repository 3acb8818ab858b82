#pragma once
// The maker's growable arrays: of pointers (CArrayVoidP), of interface pointers holding one
// reference each (IUnknownArray and its typed views InterfaceArrayBase<I>, InterfaceArray<I>
// and InterfaceArrayWithClone<I>), of values (CArrayCtor<T>), and the shared value blocks of
// the AssignableArray family. They fail only by allocation (std::bad_alloc).
#include <windows.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <class T>
class Array {
 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  virtual ~Array() { delete[] data_; }

  ULONG Capacity() const { return capacity_; }

 protected:
  ULONG capacity_ = 0;
  T* data_ = nullptr;
};

class CArrayVoidP : public Array<void*> {
 public:
  static constexpr ULONG kDefaultGrowBlock = 8;

  // growBlock 0 means the default block; the array grows by doubling.
  CArrayVoidP(ULONG initialCapacity, ULONG growBlock);

  ULONG Count() const { return count_; }
  void* At(ULONG index) const { return data_[index]; }
  void Set(ULONG index, void* value) { data_[index] = value; }
  // Extends the count with null slots (growing first); a smaller count changes nothing.
  void SetCount(ULONG count);
  // Appends one pointer, growing when full.
  void Append(void* value);
  // Moves the first min(count, capacity) pointers into new storage of that capacity.
  virtual void Reallocate(ULONG newCapacity);

 protected:
  ULONG count_ = 0;
  ULONG growBlock_;
  bool doubling_ = true;
};

class IUnknownArray : private CArrayVoidP {
 public:
  explicit IUnknownArray(ULONG initialCapacity = 8, ULONG growBlock = 0) : CArrayVoidP(initialCapacity, growBlock) {}
  // Releases every element, last to first.
  ~IUnknownArray() override;

  using CArrayVoidP::Capacity;
  using CArrayVoidP::Count;
  IUnknown* At(ULONG index) const { return static_cast<IUnknown*>(CArrayVoidP::At(index)); }
  // Appends the pointer with a reference added (null is kept as a null slot).
  void Add(IUnknown* element);
  // Releases the non-null elements of slots to - 1 down to from and sets them to null.
  virtual void ReleaseRange(ULONG from, ULONG to);
  // Releases the element and closes the gap; an index at or beyond the count does nothing.
  void RemoveAt(ULONG index);
  // The index of the element, or -1.
  LONG IndexOf(IUnknown* element) const;
  // Inserts the pointer with a reference added before index (at most the count), moving the
  // later elements up by one.
  void InsertAt(ULONG index, IUnknown* element) {
    Add(element);
    for (ULONG i = Count() - 1; i > index; --i) CArrayVoidP::Set(i, CArrayVoidP::At(i - 1));
    CArrayVoidP::Set(index, element);
  }

 protected:
  // From now on a full array grows by the growth step alone (no doubling).
  void GrowByStep() { doubling_ = false; }
};

template <class I>
class InterfaceArrayBase : public IUnknownArray {
 public:
  explicit InterfaceArrayBase(ULONG initialCapacity = 8, ULONG growBlock = 0)
      : IUnknownArray(initialCapacity, growBlock) {}
  void Add(I* element) { IUnknownArray::Add(element); }
  I* At(ULONG index) const { return static_cast<I*>(IUnknownArray::At(index)); }
  LONG IndexOf(I* element) const { return IUnknownArray::IndexOf(element); }
  void InsertAt(ULONG index, I* element) { IUnknownArray::InsertAt(index, element); }
};

template <class I>
class InterfaceArray : public InterfaceArrayBase<I> {
 public:
  using InterfaceArrayBase<I>::InterfaceArrayBase;
};

// The interface array of the data pane's channel panes: grows by 8 at a time, and its copy
// shares the elements (one reference more on each).
template <class I>
class InterfaceArrayWithClone : public InterfaceArrayBase<I> {
 public:
  static constexpr ULONG kGrowStep = 8;
  InterfaceArrayWithClone() : InterfaceArrayBase<I>(0, kGrowStep) { this->GrowByStep(); }
  std::unique_ptr<InterfaceArrayWithClone> Clone() const {
    auto copy = std::make_unique<InterfaceArrayWithClone>();
    for (ULONG i = 0; i < this->Count(); ++i) copy->Add(this->At(i));
    return copy;
  }
};

// The same growable array for values; reallocation copies the elements.
template <class T>
class CArrayCtor : public Array<T> {
 public:
  explicit CArrayCtor(ULONG initialCapacity = 0, ULONG growBlock = 0)
      : growBlock_(growBlock ? growBlock : CArrayVoidP::kDefaultGrowBlock) {
    Reallocate(initialCapacity);
  }
  ULONG Count() const { return count_; }
  T& operator[](ULONG index) { return this->data_[index]; }
  const T& operator[](ULONG index) const { return this->data_[index]; }
  void Append(const T& value) {
    if (count_ == this->capacity_) {
      ULONG doubled = 2 * this->capacity_;
      Reallocate(doubled > growBlock_ ? doubled : growBlock_);
    }
    this->data_[count_++] = value;
  }
  void Reallocate(ULONG newCapacity) {
    T* data = newCapacity ? new T[newCapacity] : nullptr;
    ULONG kept = count_ < newCapacity ? count_ : newCapacity;
    for (ULONG i = 0; i < kept; ++i) data[i] = this->data_[i];
    delete[] this->data_;
    this->data_ = data;
    this->capacity_ = newCapacity;
    count_ = kept;
  }

 private:
  ULONG count_ = 0;
  ULONG growBlock_;
};

// The maker's assignable arrays, as far as the trace panes use them: a handle to a
// shared, reference-counted block of values. The block is four 32-bit words {reference count,
// capacity, count, growth step} followed by the values; copying a handle shares the block,
// releasing the last handle frees it. For trivially copyable T only.
// GCC 12 reports the release of a block that another handle let go of as a use after free
// once both are inlined into one function, not telling the two blocks apart.
#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
template <class T>
class AssignableArrayBase {
 public:
  struct Header {
    LONG references;
    ULONG capacity;
    ULONG count;
    ULONG growStep;
  };
  static_assert(sizeof(Header) == 16, "four 32-bit words");

  AssignableArrayBase(const AssignableArrayBase& other) : block_(other.block_) {
    if (block_) ++block_->references;
  }
  AssignableArrayBase& operator=(const AssignableArrayBase& other) {
    if (other.block_) ++other.block_->references;
    ReleaseBlock();
    block_ = other.block_;
    return *this;
  }
  ~AssignableArrayBase() { ReleaseBlock(); }

  ULONG Count() const { return block_ ? block_->count : 0; }
  ULONG Capacity() const { return block_ ? block_->capacity : 0; }
  // Writes the count word, growing the block (by the growth step) when it is too small.
  void SetCount(ULONG count) {
    if (count > Capacity()) Grow(count);
    if (block_) block_->count = count;
  }
  T& operator[](ULONG index) { return Values()[index]; }
  const T& operator[](ULONG index) const { return Values()[index]; }
  // The shared block (for the tests: its header and its size).
  const Header* Block() const { return block_; }
  static std::size_t BlockSize(ULONG capacity) { return sizeof(Header) + capacity * sizeof(T); }

 protected:
  AssignableArrayBase() = default;
  void Allocate(ULONG capacity, ULONG growStep) {
    void* memory = ::operator new(BlockSize(capacity));
    block_ = static_cast<Header*>(memory);
    *block_ = {1, capacity, 0, growStep};
  }

 private:
  T* Values() const { return reinterpret_cast<T*>(reinterpret_cast<char*>(block_) + sizeof(Header)); }
  void Grow(ULONG count) {
    const ULONG step = block_ && block_->growStep ? block_->growStep : 8;
    ULONG capacity = Capacity();
    while (capacity < count) capacity += step;
    Header* old = block_;
    Allocate(capacity, step);
    if (old) {
      for (ULONG i = 0; i < old->count; ++i)
        Values()[i] = reinterpret_cast<T*>(reinterpret_cast<char*>(old) + sizeof(Header))[i];
      block_->count = old->count;
      // Another handle may still share the old block: it keeps it.
      if (--old->references == 0) ::operator delete(old);
    }
  }
  void ReleaseBlock() {
    Header* block = std::exchange(block_, nullptr);
    if (!block) return;
    const LONG left = --block->references;
    if (left == 0) ::operator delete(static_cast<void*>(block));
  }

  Header* block_ = nullptr;
};

#if defined(__GNUC__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

template <class T, int Flags>
class AssignableArray : public AssignableArrayBase<T> {};

// A new array: one block of capacity 8 and growth step 8, reference count 1, count 0 (48
// bytes for int).
template <class T, int Flags>
class AssignableArrayInit : public AssignableArray<T, 0> {
 public:
  static constexpr ULONG kInitialCapacity = 8;
  AssignableArrayInit() { this->Allocate(kInitialCapacity, kInitialCapacity); }
  // Shares the block of any array of the family (its own block let go).
  using AssignableArrayBase<T>::operator=;
};
