#pragma once
// Texts kept for the life of their owner, copied into large blocks: storing one allocates only
// when a block is full, and a stored text never moves, so views of it stay valid. Texts are
// not freed one by one: the owner stores the texts it still holds into new blocks when most
// of the old ones are dropped (Stored against what it holds), and lets the old ones go.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ZefStandIn {

class TextBlocks {
 public:
  // A copy of the text, valid until Clear or the end of the blocks.
  std::wstring_view Store(std::wstring_view text) {
    if (text.empty()) return {};
    if (free_ < text.size()) NewBlock(text.size());
    wchar_t* at = next_;
    text.copy(at, text.size());
    next_ += text.size();
    free_ -= text.size();
    stored_ += text.size();
    return {at, text.size()};
  }
  // Units stored since the blocks were made.
  std::size_t Stored() const { return stored_; }
  // Worth storing the held texts afresh: far more is stored than is held.
  bool Wasteful(std::size_t held) const { return stored_ > 2 * held + kBlockUnits; }

 private:
  static constexpr std::size_t kBlockUnits = 64 * 1024;

  void NewBlock(std::size_t atLeast) {
    const std::size_t units = atLeast > kBlockUnits ? atLeast : kBlockUnits;
    blocks_.push_back(std::make_unique<wchar_t[]>(units));
    next_ = blocks_.back().get();
    free_ = units;
  }

  std::vector<std::unique_ptr<wchar_t[]>> blocks_;
  wchar_t* next_ = nullptr;
  std::size_t free_ = 0;
  std::size_t stored_ = 0;
};

}  // namespace ZefStandIn
