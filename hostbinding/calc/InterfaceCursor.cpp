/*
 * Fetches interfaces from a host enumeration in batches and owns the references in its buffer.
 * Fill, Reset and the destructor release the previous batch, so a caller that keeps an object
 * longer must add its own reference.
 */
#include "hostbinding/calc/InterfaceCursor.h"

#include <algorithm>

#include "hostbinding/framework/ComPtr.h"

InterfaceCursor::~InterfaceCursor() {
  ReleaseBuffered();
  if (source_) source_->Release();
}

void InterfaceCursor::ReleaseBuffered() {
  for (IUnknown*& object : buffer_)
    if (IUnknown* held = object) {
      // Cleared before Release, so code run by the object's destruction cannot find the old
      // pointer here.
      object = nullptr;
      held->Release();
    }
  current_ = first_ = end_ = buffer_;
  fetched_ = 0;
}

void InterfaceCursor::Attach(IUnknown* source) {
  // Queried before the old source is released, so attaching the same object again cannot destroy
  // it in between.
  auto held = MVN::COMPtr<ZEF::IEnumUnknowns>::Query(source);
  if (source_) source_->Release();
  source_ = held.Detach();
}

void InterfaceCursor::Reset() {
  ReleaseBuffered();
  total_ = 0;
  result_ = S_OK;
  if (source_) Fill();
}

bool InterfaceCursor::Fill(ULONG n) {
  ReleaseBuffered();
  if (!source_) return false;
  ULONG fetched = 0;
  result_ = source_->Next(std::min(n, kBufferObjects), buffer_, &fetched);
  fetched_ = std::min(fetched, kBufferObjects);
  total_ += fetched_;
  current_ = first_ = buffer_;
  end_ = buffer_ + fetched_;
  return fetched_ > 0;
}
