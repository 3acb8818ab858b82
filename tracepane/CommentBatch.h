#pragma once
// KymoDraw::CommentBatch: a buffered reader over a host comment enumerator
// (ZEF::IHostCommentEnumerator) that holds at most 16 comments at a time and fetches the next
// ones when the buffer is used up. The event comment drawer walks a strip's comments with it.
#include <array>

#include "platform/zef/include/Zef.h"

namespace KymoDraw {

class CommentBatch {
 public:
  static constexpr int kCapacity = 16;

  CommentBatch() = default;
  CommentBatch(const CommentBatch&) = delete;
  CommentBatch& operator=(const CommentBatch&) = delete;
  ~CommentBatch();

  // Where the enumerator goes (its reference passes to the batch); the old one is released.
  ZEF::IHostCommentEnumerator** SourceOut();
  void ReleaseSource();
  bool HasSource() const { return source_ != nullptr; }
  // Releases the buffered comments and clears positions, counts and result; fetches with a
  // source.
  void Reset();
  // Releases the buffered comments and fetches min(n, 16) (-1: 16); whether any came.
  bool Fetch(int n);
  // The comment at the current position, or null at the end of the buffer.
  ZEF::IKymoComment* Current() const { return current_ < end_ ? buffer_[current_] : nullptr; }
  // Moves to the next comment; past the buffer's end, fetches 16 more.
  void Advance();

  int Fetched() const { return static_cast<int>(fetched_); }
  int Total() const { return total_; }
  HRESULT LastResult() const { return lastResult_; }
  LONGLONG limit = 0x7FFFFFFF;  // the second argument of every fetch

 private:
  void ReleaseBuffer();

  ZEF::IHostCommentEnumerator* source_ = nullptr;  // counted
  std::array<ZEF::IKymoComment*, kCapacity> buffer_ = {};  // each counted
  int current_ = 0;
  int begin_ = 0;
  int end_ = 0;
  ULONG fetched_ = 0;
  int total_ = 0;
  HRESULT lastResult_ = S_OK;
};

}  // namespace KymoDraw
