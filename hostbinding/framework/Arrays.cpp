/*
 * Grows arrays of raw pointers and layers COM reference ownership over them. SetCount and Append
 * choose a capacity and leave the move to Reallocate, which alone replaces the storage. The
 * IUnknownArray methods keep one reference per non-null element and take a pointer out of the
 * array before releasing it, so a Release that calls back in does not find it there.
 */
#include "hostbinding/framework/Arrays.h"

CArrayVoidP::CArrayVoidP(ULONG initialCapacity, ULONG growBlock)
    : growBlock_(growBlock ? growBlock : kDefaultGrowBlock) {
  Reallocate(initialCapacity);
}

void CArrayVoidP::SetCount(ULONG count) {
  if (count <= count_) return;
  if (count > capacity_) {
    // Rounds to a whole block strictly above count: with block 8, count 16 gives 24, but doubling
    // from capacity 16 gives 32, which wins.
    ULONG blocks = (count / growBlock_ + 1) * growBlock_;
    ULONG doubled = 2 * capacity_;
    Reallocate(doubling_ && doubled > blocks ? doubled : blocks);
  }
  for (ULONG i = count_; i < count; ++i) data_[i] = nullptr;
  count_ = count;
}

void CArrayVoidP::Append(void* value) {
  if (count_ == capacity_) {
    ULONG doubled = 2 * capacity_;
    Reallocate(doubling_ ? (doubled > growBlock_ ? doubled : growBlock_) : capacity_ + growBlock_);
  }
  data_[count_++] = value;
}

void CArrayVoidP::Reallocate(ULONG newCapacity) {
  // Allocating before anything changes leaves the array intact if new throws.
  void** data = newCapacity ? new void*[newCapacity] : nullptr;
  ULONG kept = count_ < newCapacity ? count_ : newCapacity;
  for (ULONG i = 0; i < kept; ++i) data[i] = data_[i];
  delete[] data_;
  data_ = data;
  capacity_ = newCapacity;
  count_ = kept;
}

IUnknownArray::~IUnknownArray() {
  ReleaseRange(0, count_);
  count_ = 0;
}

void IUnknownArray::Add(IUnknown* element) {
  Append(element);  // may throw: take the reference only once the slot exists
  if (element) element->AddRef();
}

void IUnknownArray::ReleaseRange(ULONG from, ULONG to) {
  for (ULONG i = to; i-- > from;) {
    if (IUnknown* element = At(i)) {
      Set(i, nullptr);
      element->Release();
    }
  }
}

void IUnknownArray::RemoveAt(ULONG index) {
  if (index >= count_) return;
  IUnknown* element = At(index);
  for (ULONG i = index + 1; i < count_; ++i) Set(i - 1, CArrayVoidP::At(i));
  --count_;
  if (element) element->Release();
}

LONG IUnknownArray::IndexOf(IUnknown* element) const {
  for (ULONG i = 0; i < count_; ++i)
    if (At(i) == element) return static_cast<LONG>(i);
  return -1;
}
