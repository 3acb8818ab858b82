// The column layout of a table view and its saved block, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/BinStream.h"
#include "foundation/XMVN.h"
#include "tableview/ColumnLayout.h"

namespace {

using TVF::ColumnLayout;
using Words = std::vector<int32_t>;

// The words are copied as they lie in memory, four bytes each with the low byte first on Windows,
// so a saved block can be written in a test as a plain list of numbers.
std::string BytesOf(const Words& words) {
  return std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(int32_t));
}

// Inverse of BytesOf. A tail shorter than four bytes is dropped by the division, so a stray byte
// at the end does not show in the words. The copy is skipped for an empty block because data() may
// then be null.
Words WordsOf(const std::string& bytes) {
  Words words(bytes.size() / sizeof(int32_t));
  if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * sizeof(int32_t));
  return words;
}

std::string Saved(const ColumnLayout& layout, int32_t defaultWidth = ColumnLayout::kDefaultWidth) {
  std::stringbuf buffer;
  {
    // The inner scope ends the stream before the buffer is read, and Flush pushes out what the
    // stream still holds; reading the buffer earlier could miss the last bytes.
    MVN::BinOStream out(&buffer);
    EXPECT_EQ(layout.Save(out, defaultWidth), S_OK);
    out.Flush();
  }
  return buffer.str();
}

// An exception thrown by ColumnLayout::Load passes through to the caller, which the test of a too
// new version relies on; corrupt data comes back as a failure code instead.
HRESULT Load(ColumnLayout& layout, const std::string& bytes) {
  std::stringbuf buffer(bytes, std::ios_base::in);
  MVN::BinIStream in(&buffer);
  return layout.Load(in);
}

const std::vector<uint32_t>& Order(const ColumnLayout& layout) { return layout.Order(); }

TEST(ColumnLayout, ANewLayoutSavesTheEmptyBlock) {
  ColumnLayout layout;
  // The length is given because the block contains NUL bytes, which would end a plain literal. It
  // reads as three words: version 2, count 0 and the end marker 0x0539, which is 1337.
  EXPECT_EQ(Saved(layout), std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x39\x05\x00\x00", 12));
}

TEST(ColumnLayout, ThreeColumnsSaveTheirOrderAndStoredWidths) {
  ColumnLayout layout;
  layout.Rebuild(3, ColumnLayout::kDefaultWidth);
  // After the version and the count come the order, then one width per data column, then the end
  // marker.
  EXPECT_EQ(WordsOf(Saved(layout)), (Words{2, 3, 0, 1, 2, 100, 100, 100, 1337}));
  int width = 0;
  EXPECT_EQ(layout.GetWidth(1, ColumnLayout::kDefaultWidth, &width), S_OK);
  // A stored width is 10 more than the width shown, so 100 in the block answers 90 here.
  EXPECT_EQ(width, 90);
}

TEST(ColumnLayout, MovingAColumnKeepsTheWidthsWithTheirDataColumns) {
  ColumnLayout layout;
  layout.Rebuild(3, 100);
  ASSERT_EQ(layout.SetWidth(2, 40, 100), S_OK);  // data column 2 shown 40 wide
  ASSERT_EQ(layout.Move(2, 1), S_OK);
  EXPECT_EQ(Order(layout), (std::vector<uint32_t>{0, 2, 1}));
  int width = 0;
  layout.GetWidth(1, 100, &width);
  // View column 1 now shows data column 2, whose stored 50 answers 40. Widths are indexed by data
  // column, so a move changes the order alone.
  EXPECT_EQ(width, 40);
  EXPECT_EQ(layout.MapViewColumn(1), 2);
  // FindViewColumn inverts MapViewColumn: data column 1 now stands at view position 2. A data
  // column that is not in the order gives -1.
  EXPECT_EQ(layout.FindViewColumn(1), 2);
  EXPECT_EQ(layout.FindViewColumn(7), -1);
  EXPECT_EQ(layout.MapViewColumn(7), 7);  // beyond the order: unchanged
  EXPECT_EQ(WordsOf(Saved(layout)), (Words{2, 3, 0, 2, 1, 100, 100, 50, 1337}));
}

// The target counts in the order that remains once the source is taken out: moving 3 to 1 in {0,
// 1, 2, 3} gives {0, 3, 1, 2}. The order is compared for refused moves too, because they must
// leave it untouched.
TEST(ColumnLayout, MovesOutsideTheOrderOrOfTheLabelColumnAreRefused) {
  struct Case {
    int from, to;
    HRESULT result;
    std::vector<uint32_t> order;
  } cases[] = {
      {1, 9, S_OK, {0, 2, 3, 1}},      // a target beyond the end goes last
      {4, 1, E_FAIL, {0, 1, 2, 3}},    // a source beyond the order
      {0, 2, E_FAIL, {0, 1, 2, 3}},    // the label column stays in place
      {2, 0, E_FAIL, {0, 1, 2, 3}},
      {-1, 2, E_FAIL, {0, 1, 2, 3}},
      {3, 1, S_OK, {0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    ColumnLayout layout;
    layout.Rebuild(4, 100);
    EXPECT_EQ(layout.Move(c.from, c.to), c.result) << c.from << "->" << c.to;
    EXPECT_EQ(Order(layout), c.order) << c.from << "->" << c.to;
  }
}

TEST(ColumnLayout, WidthsBeyondTheListAreRefused) {
  ColumnLayout layout;
  layout.Rebuild(2, 100);
  int width = 0;
  EXPECT_EQ(layout.GetWidth(2, 77, &width), E_FAIL);
  // Even when it fails, GetWidth writes the default it was given, so the output is set either way.
  EXPECT_EQ(width, 77);
  EXPECT_EQ(layout.SetWidth(2, 50, 100), E_FAIL);
  EXPECT_EQ(layout.SetWidth(-1, 50, 100), E_FAIL);
  EXPECT_EQ(layout.Widths(), (std::vector<int32_t>{100, 100}));
}

TEST(ColumnLayout, GrowingAppendsNewColumnsAndShrinkingStartsAfresh) {
  ColumnLayout layout;
  layout.Rebuild(3, 100);
  layout.Move(2, 1);
  // Grow keeps the user's order, appends the new data columns 3 and 4 at its end and stores the
  // given 80 for them as it stands, without the 10 that SetWidth adds.
  layout.Grow(5, 80);
  EXPECT_EQ(Order(layout), (std::vector<uint32_t>{0, 2, 1, 3, 4}));
  EXPECT_EQ(layout.Widths(), (std::vector<int32_t>{100, 100, 100, 80, 80}));
  // An order of five would name data columns that no longer exist, so with fewer columns both
  // lists are rebuilt: identity order, and 80 for the old columns too.
  layout.Grow(2, 80);
  EXPECT_EQ(Order(layout), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(layout.Widths(), (std::vector<int32_t>{80, 80}));
}

TEST(ColumnLayout, ALoadedBlockRoundTripsByteForByte) {
  const std::string block = BytesOf({2, 4, 0, 3, 1, 2, 110, 60, 70, 80, 1337});
  ColumnLayout layout;
  ASSERT_EQ(Load(layout, block), S_OK);
  EXPECT_TRUE(layout.Fits(4));
  EXPECT_FALSE(layout.Fits(5));
  EXPECT_EQ(Saved(layout), block);
}

// Blocks of versions 0 and 1 carry the user's order and no widths: each column shows at the
// default width, and is saved at it, until the user sizes one or the table grows.
TEST(ColumnLayout, AVersionOneBlockKeepsItsOrderAndShowsEveryColumnAtTheDefaultWidth) {
  ColumnLayout layout;
  ASSERT_EQ(Load(layout, BytesOf({1, 3, 0, 2, 1, 1337})), S_OK);
  EXPECT_EQ(Order(layout), (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_TRUE(layout.Widths().empty());
  EXPECT_TRUE(layout.Fits(3));
  int width = 0;
  EXPECT_EQ(layout.GetWidth(1, 100, &width), E_FAIL);
  EXPECT_EQ(width, 100);
  const std::string saved = Saved(layout, 100);
  // Three fixed words make 12 bytes, and each column adds one word of order and one of width: 36
  // bytes for three columns.
  EXPECT_EQ(saved.size(), 12u + 8u * 3u);
  EXPECT_EQ(WordsOf(saved), (Words{2, 3, 0, 2, 1, 110, 110, 110, 1337}));
  ColumnLayout again;
  EXPECT_EQ(Load(again, saved), S_OK);
  EXPECT_TRUE(again.Fits(3));
  EXPECT_EQ(again.GetWidth(1, 100, &width), S_OK);
  EXPECT_EQ(width, 100) << "shown as wide again as before it was saved";
}

TEST(ColumnLayout, AColumnSizedOrAddedInALayoutWithoutWidthsLeavesTheOthersAsTheyShow) {
  ColumnLayout sized;
  ASSERT_EQ(Load(sized, BytesOf({1, 3, 0, 2, 1, 1337})), S_OK);
  ASSERT_EQ(sized.SetWidth(1, 40, 100), S_OK);  // view column 1 shows data column 2
  // Setting one width first creates the whole list at the default, 100 + 10 = 110 for each column,
  // and then stores 40 + 10 = 50 for data column 2.
  EXPECT_EQ(sized.Widths(), (std::vector<int32_t>{110, 110, 50}));
  EXPECT_EQ(Order(sized), (std::vector<uint32_t>{0, 2, 1}));
  int width = 0;
  EXPECT_EQ(sized.GetWidth(2, 100, &width), S_OK);
  EXPECT_EQ(width, 100);

  ColumnLayout grown;
  ASSERT_EQ(Load(grown, BytesOf({0, 3, 0, 2, 1, 1337})), S_OK);
  grown.Grow(3, 100);
  EXPECT_TRUE(grown.Widths().empty()) << "the same columns: nothing to store";
  grown.Grow(4, 100);
  EXPECT_EQ(Order(grown), (std::vector<uint32_t>{0, 2, 1, 3}));
  // The old columns get 110 so that they go on showing 100 wide, while the added one takes the
  // given 100 as stored.
  EXPECT_EQ(grown.Widths(), (std::vector<int32_t>{110, 110, 110, 100}));
}

TEST(ColumnLayout, AVersionTooNewThrowsAndChangesNothing) {
  ColumnLayout layout;
  layout.Rebuild(2, 100);
  try {
    Load(layout, BytesOf({3, 0, 1337}));
    FAIL() << "no exception";
  } catch (const XMVN& error) {
    EXPECT_EQ(error.Code(), ColumnLayout::kVersionTooNew);
  }
  EXPECT_EQ(Order(layout), (std::vector<uint32_t>{0, 1}));
  // As an unsigned number -1 is 0xFFFFFFFF and so above every known version; a signed comparison
  // would let it through as an old one.
  EXPECT_THROW(Load(layout, BytesOf({-1, 0, 1337})), XMVN);  // compared unsigned
}

TEST(ColumnLayout, CorruptBlocksAnswerFailureWithoutRunningAway) {
  struct Case {
    const char* name;
    std::string bytes;
    // What a failed load leaves behind. Values read before the error stay in the layout, so a
    // caller must look at the result or at Fits before using it.
    std::vector<uint32_t> order;
    size_t widths;
  } cases[] = {
      {"wrong end marker", BytesOf({2, 2, 0, 1, 100, 100, 1336}), {0, 1}, 2},
      {"truncated in the widths", BytesOf({2, 3, 0, 1, 2, 100}), {0, 1, 2}, 1},
      {"truncated count", std::string("\x02\x00\x00\x00\x03\x00", 6), {}, 0},
      {"a huge count with no data", BytesOf({2, 0x7FFFFFFF}), {}, 0},
      {"a negative count", BytesOf({2, -5, 1337}), {}, 0},
      {"a count above the bound", BytesOf({2, ColumnLayout::kMaxColumns + 1, 1337}), {}, 0},
      {"empty", std::string(), {}, 0},
  };
  // A count that is negative or above kMaxColumns is refused before any column is read, which
  // keeps the order empty and avoids a long loop or a huge allocation.
  for (const Case& c : cases) {
    ColumnLayout layout;
    EXPECT_EQ(Load(layout, c.bytes), E_FAIL) << c.name;
    EXPECT_EQ(Order(layout), c.order) << c.name;
    EXPECT_EQ(layout.Widths().size(), c.widths) << c.name;
  }
}

TEST(ColumnLayout, OnlyAPermutationWithAWidthForEachColumnOrNoneFits) {
  struct Case {
    const char* name;
    Words block;
    uint32_t count;
    bool fits;
  } cases[] = {
      {"version 2", {2, 3, 0, 2, 1, 100, 100, 100, 1337}, 3, true},
      {"version 1", {1, 3, 0, 2, 1, 1337}, 3, true},
      {"version 0", {0, 3, 0, 2, 1, 1337}, 3, true},
      {"a repeated column", {2, 3, 0, 1, 1, 100, 100, 100, 1337}, 3, false},
      {"a repeated column, version 1", {1, 3, 0, 1, 1, 1337}, 3, false},
      {"a column out of range", {2, 3, 0, 1, 7, 100, 100, 100, 1337}, 3, false},
      {"a column out of range, version 0", {0, 3, 0, 3, 1, 1337}, 3, false},
      {"another count", {2, 3, 0, 2, 1, 100, 100, 100, 1337}, 4, false},
      {"another count, version 1", {1, 3, 0, 2, 1, 1337}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnLayout layout;
    // Load accepts an order with repeated or out of range columns as long as the block is well
    // formed; only Fits finds them, so it has to be asked before the order is used.
    ASSERT_EQ(Load(layout, BytesOf(c.block)), S_OK);
    EXPECT_EQ(layout.Fits(c.count), c.fits);
    // A copy is needed because Order returns a reference into the layout, which Grow may change.
    const std::vector<uint32_t> loaded = Order(layout);
    // Grown to the count, a layout that fits keeps its order; any other fits afterwards.
    layout.Grow(c.count, 100);
    EXPECT_TRUE(layout.Fits(c.count));
    if (c.fits) {
      EXPECT_EQ(Order(layout), loaded);
    }
  }
  ColumnLayout partial;  // a version-2 block cut short in its widths
  EXPECT_EQ(Load(partial, BytesOf({2, 3, 0, 2, 1, 110})), E_FAIL);
  // One width for three columns is neither a full list nor none, so the layout does not fit
  // although its order is a permutation.
  EXPECT_FALSE(partial.Fits(3));
}

}  // namespace
