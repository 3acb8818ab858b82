#pragma once
// CalcEnums::BufferWindow: where a reading cursor stands in its buffer: the first element of
// the last batch, the current one and the end of the batch. The cursors of event and sample
// sources keep one each; a copy of a cursor carries the window over to its own buffer.
#include <cstddef>

namespace CalcEnums {

template <class T>
struct BufferWindow {
  T* first = nullptr;
  T* current = nullptr;
  T* end = nullptr;

  // A batch of count elements at start, read from its first.
  void Fill(T* start, std::size_t count) {
    first = current = start;
    end = start + count;
  }
  void Clear() { first = current = end = nullptr; }
  // The same window over a copy of the buffer: from is the start of the buffer it points
  // into, to the start of the copy. Empty for an empty window.
  BufferWindow Over(const T* from, T* to) const {
    if (!current) return {};
    return {to + (first - from), to + (current - from), to + (end - from)};
  }
};

}  // namespace CalcEnums
