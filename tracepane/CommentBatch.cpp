/*
 * Pulls comments from a host enumerator in batches and hands them out one at a time. A caller
 * stores the enumerator through SourceOut, calls Reset for the first batch, then alternates
 * Current and Advance until Current is null. Each fetch first releases the comments held before
 * it.
 */
#include "tracepane/CommentBatch.h"

#include <algorithm>

namespace KymoDraw {

CommentBatch::~CommentBatch() {
  ReleaseBuffer();
  ReleaseSource();
}

ZEF::IHostCommentEnumerator** CommentBatch::SourceOut() {
  ReleaseSource();
  return &source_;
}

void CommentBatch::ReleaseSource() {
  if (source_) source_->Release();
  source_ = nullptr;
}

void CommentBatch::ReleaseBuffer() {
  for (int i = 0; i < end_; ++i)
    if (buffer_[i]) buffer_[i]->Release();
  buffer_.fill(nullptr);
  current_ = begin_ = end_ = 0;
}

void CommentBatch::Reset() {
  ReleaseBuffer();
  fetched_ = 0;
  total_ = 0;
  lastResult_ = S_OK;
  if (source_) Fetch(kCapacity);
}

bool CommentBatch::Fetch(int n) {
  ReleaseBuffer();
  fetched_ = 0;
  if (!source_) return false;
  // Any negative n means 16; Fetch(40) also asks for 16, Fetch(5) for 5.
  const ULONG count = static_cast<ULONG>(n < 0 ? kCapacity : std::min(n, kCapacity));
  lastResult_ = source_->Next(count, limit, buffer_.data(), &fetched_);
  // A host that claims more than it was asked for gives no more than the buffer holds.
  fetched_ = std::min(fetched_, count);
  total_ += static_cast<int>(fetched_);
  end_ = static_cast<int>(fetched_);
  current_ = begin_;
  return fetched_ != 0;
}

void CommentBatch::Advance() {
  if (++current_ >= end_) Fetch(kCapacity);
}

}  // namespace KymoDraw
