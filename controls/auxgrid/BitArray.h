#pragma once
// AuxGrid::BitArray: the auxiliary grid's row selection, a growable array of bits in 32-bit
// words. Setting a bit beyond the storage grows it to the next multiple of the granularity
// (new words zero); clearing never grows it. The search operations keep a scan position, so
// that the set bits can be walked in order.
#include <cstdint>
#include <vector>

namespace AuxGrid {

class BitArray {
 public:
  explicit BitArray(int granularityWords = 4);

  void Set(int bit);
  void Clear(int bit);
  // Inclusive ranges, in either order.
  void SetRange(int first, int last);
  void ClearRange(int first, int last);
  void ClearAll();
  bool Test(int bit) const;

  // The lowest set bit, -1 when none; the scan goes on from there.
  int FindFirstSet();
  // The next set bit after the last one found, -1 when none is left.
  int FindNextSet();
  // One past the highest set bit (0 when none is set).
  int FindLastSetEnd() const;
  bool AnySet() const { return FindLastSetEnd() > 0; }

  int WordCount() const { return static_cast<int>(words_.size()); }
  int CapacityBits() const { return WordCount() * 32; }

 private:
  void GrowFor(int bit);
  // The first set bit at or after the scan position.
  int ScanFrom(int bit);

  std::vector<uint32_t> words_;
  int granularity_;
  int scanWord_ = 0;
  int scanBit_ = 0;
};

}  // namespace AuxGrid
