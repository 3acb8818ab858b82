// Queens and their controller: the constraint engine, hit tests, a full drag through the
// controller, and ownership.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "graph/QueenController.h"
#include "graph/QueenShapes.h"

namespace {

using MGraph1::Queen;
using MGraph1::QueenBlob;
using MGraph1::QueenConstraint;
using MGraph1::QueenController;
using OWL::TRect;

// A square Queen whose destruction is counted.
class CountingQueen : public QueenBlob {
 public:
  // A null counter is allowed: the destructor then counts nothing. A counter that is given must
  // outlive the Queen, since the destructor writes through it.
  CountingQueen(int id, int* deleted) : QueenBlob(id), deleted_(deleted) {}
  ~CountingQueen() override {
    if (deleted_) ++*deleted_;
  }

 private:
  int* deleted_;
};

// One row of the constraint table: cx, cy is the Queen's current position and px, py the proposed
// one, and the expect fields hold both afterwards. A row fills either own or follow, because a
// non-empty follow list alone decides which of the two engines runs.
struct ConstraintCase {
  const char* name;
  std::vector<QueenConstraint> own;     // linked == &partner where marked by kPartner
  std::vector<QueenConstraint> follow;
  double cx, cy, px, py;
  double expectCx, expectCy, expectPx, expectPy;
  bool expectChanged;
};

// The rows are built before the test body creates its Queens, so these addresses serve only as
// markers. They are compared and replaced before a record reaches a Queen, and must never be
// dereferenced.
Queen* const kPartner = reinterpret_cast<Queen*>(1);  // stands for the partner Queen
Queen* const kOther = reinterpret_cast<Queen*>(2);    // a linked Queen that is not the mover

class ConstraintTable : public testing::TestWithParam<ConstraintCase> {};

// The partner stands at 4, 4 and the other Queen at 100, 100, so a linked result shows which Queen
// it came from: a 4 in a row's expected values is the partner's coordinate.
TEST_P(ConstraintTable, AppliesTheFlagsInTheirOrder) {
  const ConstraintCase& c = GetParam();
  QueenBlob partner(9), other(8), q(1);
  partner.current = {4.0, 4.0};
  other.current = {100.0, 100.0};
  // Takes the record by value, so the markers in the shared test parameter stay as they are and
  // only the copy gets the address of a local Queen.
  auto bind = [&](QueenConstraint r) {
    if (r.linked == kPartner) r.linked = &partner;
    if (r.linked == kOther) r.linked = &other;
    return r;
  };
  for (const QueenConstraint& r : c.own) q.AddConstraint(bind(r));
  for (const QueenConstraint& r : c.follow) q.followConstraints.push_back(bind(r));
  q.current = {c.cx, c.cy};
  double px = c.px, py = c.py;
  // px and py go in as the proposal and come back adjusted. The return value tells whether the
  // current position or the proposal changed, so a row whose numbers all stay the same expects
  // false.
  const bool changed = c.follow.empty() ? q.ApplyConstraints(&px, &py) : q.ApplyFollowConstraints(&partner, &px, &py);
  EXPECT_EQ(q.current.x, c.expectCx);
  EXPECT_EQ(q.current.y, c.expectCy);
  EXPECT_EQ(px, c.expectPx);
  EXPECT_EQ(py, c.expectPy);
  EXPECT_EQ(changed, c.expectChanged);
}

// Plain bounds move the proposal only: with 0x1 and bound 5, a proposal of 3 becomes 5 while
// current stays 3, and adding 0x40 pulls current up to 5 too. Linked bounds move current instead:
// 0x2000 takes 6 down to the partner's 4. List order matters: 3 is raised to 5, then lowered to 4,
// whereas the reverse order would end at 5. In the last row the bound gives 5, but 0x400 copies
// nothing because its record links a Queen that is not the mover.
INSTANTIATE_TEST_SUITE_P(
    Flags, ConstraintTable,
    testing::Values(
        ConstraintCase{"x_at_least_clamps_the_proposal", {{nullptr, 5, 0x1}}, {}, 3, 0, 3, 0, 3, 0, 5, 0, true},
        ConstraintCase{"x_at_most", {{nullptr, 5, 0x4}}, {}, 7, 0, 7, 0, 7, 0, 5, 0, true},
        ConstraintCase{"y_at_least", {{nullptr, 5, 0x2}}, {}, 0, 3, 0, 3, 0, 3, 0, 5, true},
        ConstraintCase{"y_at_most", {{nullptr, 5, 0x8}}, {}, 0, 7, 0, 7, 0, 7, 0, 5, true},
        ConstraintCase{"x_at_least_with_current_following_up", {{nullptr, 5, 0x1 | 0x40}}, {}, 3, 0, 3, 0, 5, 0, 5, 0, true},
        ConstraintCase{"current_x_down_to_proposal", {{nullptr, 0, 0x10}}, {}, 8, 0, 5, 0, 5, 0, 5, 0, true},
        ConstraintCase{"current_x_below_proposal_left_alone", {{nullptr, 0, 0x10}}, {}, 3, 0, 5, 0, 3, 0, 5, 0, false},
        ConstraintCase{"current_y_down_to_proposal", {{nullptr, 0, 0x20}}, {}, 0, 8, 0, 5, 0, 5, 0, 5, true},
        ConstraintCase{"current_y_up_to_proposal", {{nullptr, 0, 0x80}}, {}, 0, 3, 0, 5, 0, 5, 0, 5, true},
        ConstraintCase{"left_side_stops_at_the_right_side", {{kPartner, 0, 0x2000}}, {}, 6, 0, 6, 0, 4, 0, 6, 0, true},
        ConstraintCase{"own_list_at_least_preempts_at_most", {{kPartner, 0, 0x1000 | 0x2000}}, {}, 6, 0, 6, 0, 6, 0, 6, 0, false},
        ConstraintCase{"own_list_y_at_least_preempts_at_most", {{kPartner, 0, 0x4000 | 0x8000}}, {}, 0, 6, 0, 6, 0, 6, 0, 6, false},
        ConstraintCase{"linked_flag_without_a_queen_does_nothing", {{nullptr, 0, 0x1000 | 0x8000}}, {}, 1, 9, 1, 9, 1, 9, 1, 9, false},
        ConstraintCase{"records_act_in_list_order", {{nullptr, 5, 0x1}, {nullptr, 4, 0x4}}, {}, 0, 0, 3, 0, 0, 0, 4, 0, true},
        ConstraintCase{"follow_flags_do_nothing_in_the_own_list", {{kPartner, 0, 0x400 | 0x800}}, {}, 0, 0, 7, 1, 0, 0, 7, 1, false},
        ConstraintCase{"follow_list_evaluates_both_linked_flags", {}, {{kPartner, 0, 0x1000 | 0x2000}}, 6, 0, 6, 0, 4, 0, 6, 0, true},
        ConstraintCase{"follow_x", {}, {{kPartner, 0, 0x400}}, 0, 0, 7, 1, 7, 0, 7, 1, true},
        ConstraintCase{"follow_y", {}, {{kPartner, 0, 0x800}}, 0, 0, 7, 1, 0, 1, 7, 1, true},
        ConstraintCase{"follow_x_from_y_preempts_y_from_x", {}, {{kPartner, 0, 0x100 | 0x200}}, 0, 0, 7, 1, 1, 0, 7, 1, true},
        ConstraintCase{"follow_y_from_x", {}, {{kPartner, 0, 0x200}}, 0, 0, 7, 1, 0, 7, 7, 1, true},
        ConstraintCase{"follow_bounds_apply_to_every_record", {}, {{kOther, 5, 0x1 | 0x400}}, 0, 0, 0, 0, 0, 0, 5, 0, true}),
    [](const testing::TestParamInfo<ConstraintCase>& info) { return std::string(info.param.name); });

// Drives the Queen directly, without a controller. The bound of 5 leaves current at 2 during the
// drag; the release then brings current, anchor and the reported end point to 5.
TEST(Queen, BoundAloneClampsOnlyAtTheRelease) {
  QueenBlob q(1);
  std::vector<double> ends;
  // A local struct cannot use the test's local variables, so it reaches the vector through a
  // pointer, which has to be set before the first end message arrives.
  struct EndReceiver : MessSys::MessageReceiver {
    std::vector<double>* ends;
    bool Receive(MessSys::Message* m) override {
      if (auto* end = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(m)) ends->push_back(end->points[1].x);
      return false;
    }
  } receiver;
  receiver.ends = &ends;
  q.AddReceiver(&receiver);
  q.AddConstraint({nullptr, 5.0, 0x1});
  q.anchor = q.current = {10.0, 0.0};
  // No BeginTrack runs here, so the offset is set by hand. At zero, a pointer at 2.0 puts the
  // Queen at exactly 2.0.
  q.grabOffset = {0.0, 0.0};
  EXPECT_TRUE(q.Track(2.0, 0.0));
  EXPECT_EQ(q.current.x, 2.0);  // follows the pointer during the drag
  q.EndTrack(&q, 2.0, 0.0);
  EXPECT_EQ(q.current.x, 5.0);
  EXPECT_EQ(q.anchor.x, 5.0);
  EXPECT_EQ(ends, std::vector<double>{5.0});
}

// Logs the messages of Queens and of the controller.
class Log : public MessSys::MessageReceiver {
 public:
  explicit Log(const QueenController* c) : controller(c) {}
  // The end message is also a track message, so a second cast picks the word "end" or "changed".
  // Coordinates are cut to whole numbers to keep the entries easy to compare.
  bool Receive(MessSys::Message* m) override {
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackBegin*>(m)) entries.push_back("begin");
    // Asks the controller while the message is being delivered, so the entry shows whether the
    // tracked Queen was already cleared at that moment.
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackEnd*>(m))
      entries.push_back(std::string("controller end, tracked ") + (controller->TrackedQueen() ? "set" : "null"));
    if (auto* t = dynamic_cast<MGraph1::MessageTrackMessage*>(m)) {
      const char* kind = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(m) ? "end " : "changed ";
      entries.push_back(kind + std::to_string(t->queenId) + " x " + std::to_string(int(t->points[1].x)) + " cx " +
                        std::to_string(int(t->points[3].x)));
    }
    return false;
  }
  const QueenController* controller;
  std::vector<std::string> entries;
};

// The begin message goes out even when the press hits no Queen, but no controller end follows it.
// A hit test without Queens returns false, and its results are not read.
TEST(QueenController, PressOnNothingSendsTheBeginOnly) {
  QueenController controller;
  Log log(&controller);
  controller.AddReceiver(&log);
  EXPECT_FALSE(controller.BeginTrack(10, 10, TRect(0, 0, 100, 100)));
  EXPECT_FALSE(controller.ContinueTrack(20, 20, TRect(0, 0, 100, 100)));
  controller.EndTrack(20, 20, TRect(0, 0, 100, 100));  // no tracked Queen: nothing
  EXPECT_EQ(log.entries, std::vector<std::string>{"begin"});
  double best;
  int index;
  Queen* hit;
  EXPECT_FALSE(controller.HitTest(&best, &index, &hit, 0, 0));
}

// Without a ContinueTrack there is no "changed" entry, yet the release still sends the Queen's end
// message, followed by the controller's.
TEST(QueenController, PressAndReleaseWithoutMovingSettlesTheQueen) {
  QueenController controller;
  auto* q = new QueenBlob(5);
  q->anchor = q->current = {30.0, 40.0};
  controller.AddQueen(q, true);
  Log log(&controller);
  controller.AddReceiver(&log);
  q->AddReceiver(&log);
  const TRect area(0, 0, 100, 100);
  ASSERT_TRUE(controller.BeginTrack(30, 40, area));
  controller.EndTrack(30, 40, area);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"begin", "end 5 x 30 cx 30", "controller end, tracked null"}));
}

// An empty visible or draggable list means true for each line. An expectIndex of -1 skips the
// check of the found Queen; otherwise it is checked even if no hit is expected, as the nearest
// Queen is reported although it lies beyond the limit.
struct HitCase {
  const char* name;
  std::vector<double> lines;  // anchor x of vertical lines, added in this order (the last is in front)
  std::vector<bool> visible;
  std::vector<bool> draggable;
  double limit;
  bool expectHit;
  int expectIndex;
};

class HitTable : public testing::TestWithParam<HitCase> {};

TEST_P(HitTable, FindsTheNearestQueenBelowTheLimit) {
  const HitCase& c = GetParam();
  QueenController controller;
  controller.hitLimit = c.limit;
  std::vector<Queen*> added;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    auto* q = new MGraph1::QueenLineV(int(i));
    q->anchor.x = c.lines[i];
    controller.AddQueen(q, true);
    // Set after AddQueen, because adding a Queen makes it visible and would undo an earlier false.
    q->visible = c.visible.empty() || c.visible[i];
    q->draggable = c.draggable.empty() || c.draggable[i];
    added.push_back(q);
  }
  double best = -1;
  int index = -1;
  Queen* hit = nullptr;
  EXPECT_EQ(controller.HitTest(&best, &index, &hit, 0.0, 0.0), c.expectHit);
  if (c.expectIndex >= 0) {
    EXPECT_EQ(index, c.expectIndex);
    // The index counts in the controller's front-to-back order, not in the order of adding.
    EXPECT_EQ(hit, controller.Order()[c.expectIndex]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hits, HitTable,
    testing::Values(HitCase{"five_pixels_not_below_25", {5}, {}, {}, 25.0, false, 0},
                    HitCase{"four_pixels_hit", {4}, {}, {}, 25.0, true, 0},
                    HitCase{"no_limit_hits_anything", {1000}, {}, {}, DBL_MAX, true, 0},
                    HitCase{"tie_goes_to_the_front", {3, -3}, {}, {}, DBL_MAX, true, 0},
                    HitCase{"nearer_behind_wins", {1, 8}, {}, {}, DBL_MAX, true, 1},
                    HitCase{"invisible_is_skipped", {1, 8}, {false, true}, {}, DBL_MAX, true, 0},
                    HitCase{"not_draggable_is_skipped", {1, 8}, {}, {false, true}, DBL_MAX, true, 0},
                    HitCase{"nothing_draggable", {1}, {}, {false}, DBL_MAX, false, -1}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// Neither coordinate fits an int, and the line stands at 0, so a conversion that yielded 0 would
// report a false hit. The limit set inside the lambda stays in force for the second call.
TEST(QueenController, HitTestTruncatesNaNAndHugeCoordinates) {
  QueenController controller;
  auto* q = new MGraph1::QueenLineV(1);
  q->anchor.x = 0.0;
  controller.AddQueen(q, true);
  double best;
  int index;
  Queen* hit;
  EXPECT_FALSE([&] {
    controller.hitLimit = 25.0;
    return controller.HitTest(&best, &index, &hit, std::nan(""), 0.0);
  }());
  EXPECT_FALSE(controller.HitTest(&best, &index, &hit, 1e300, 0.0));
}

// During a drag the tracking flag is also set on the Queen that was not grabbed; TrackedQueen
// tells which one is held. The new order outlasts the release.
TEST(QueenController, GrabbedQueenComesToTheFront) {
  QueenController controller;
  auto* back = new QueenBlob(1);
  auto* front = new QueenBlob(2);
  back->anchor = back->current = {10, 10};
  front->anchor = front->current = {80, 80};
  controller.AddQueen(back, true);
  controller.AddQueen(front, true);
  ASSERT_EQ(controller.Order().front(), front);
  ASSERT_TRUE(controller.BeginTrack(10, 10, TRect(0, 0, 100, 100)));
  EXPECT_EQ(controller.Order().front(), back);
  EXPECT_EQ(controller.TrackedQueen(), back);
  EXPECT_TRUE(front->tracking);
  controller.EndTrack(10, 10, TRect(0, 0, 100, 100));
  EXPECT_EQ(controller.Order().front(), back);
  EXPECT_FALSE(back->tracking);
}

// The counter is declared first, so it is still alive when kept is destroyed at the end of the
// test. Removing an owned Queen deletes it at once, and owned must not be used after that.
TEST(QueenController, OwnsOnlyWhatItIsToldTo) {
  int deleted = 0;
  CountingQueen kept(1, &deleted);
  {
    QueenController controller;
    EXPECT_FALSE(controller.AddQueen(nullptr, true));
    auto* owned = new CountingQueen(2, &deleted);
    auto* ownedToo = new CountingQueen(3, &deleted);
    controller.AddQueen(&kept, false);
    controller.AddQueen(owned, true);
    controller.AddQueen(ownedToo, true);
    EXPECT_TRUE(controller.RemoveQueen(owned));
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(controller.RemoveQueen(&kept));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(controller.RemoveQueen(&kept));
  }
  EXPECT_EQ(deleted, 2);  // ownedToo with the controller
}

// The controller owns q, so RemoveQueen also deletes it. The later calls must find no tracked
// Queen and send no end message.
TEST(QueenController, RemovingTheTrackedQueenEndsItsTracking) {
  QueenController controller;
  Log log(&controller);
  controller.AddReceiver(&log);
  auto* q = new QueenBlob(1);
  q->anchor = q->current = {50, 50};
  controller.AddQueen(q, true);
  ASSERT_TRUE(controller.BeginTrack(50, 50, TRect(0, 0, 100, 100)));
  EXPECT_TRUE(controller.RemoveQueen(q));
  EXPECT_EQ(controller.TrackedQueen(), nullptr);
  EXPECT_FALSE(controller.ContinueTrack(60, 60, TRect(0, 0, 100, 100)));
  controller.EndTrack(60, 60, TRect(0, 0, 100, 100));
  EXPECT_EQ(log.entries, std::vector<std::string>{"begin"});
}

TEST(QueenController, GivesItsLayerFieldsAndLabelSizeToNewQueens) {
  QueenController controller;
  MGraph1::Transform x{2.0, 1.0};
  // The Queen receives this very pointer, as the check on &x shows, so x has to outlive its use by
  // controller and Queen.
  controller.SetTransform(MGraph1::GraphDrawer::kX, &x, false);
  controller.SetXExtent(-3.0, 3.0);
  controller.SetSize(40, 30);
  controller.SetLabelFontSize(16);
  MGraph1::QueenLineHLabelled q(1);
  const int smallHeight = q.LabelTextHeight();
  q.visible = false;
  controller.AddQueen(&q, false);
  EXPECT_EQ(q.GetTransform(MGraph1::GraphDrawer::kX), &x);
  EXPECT_EQ(q.GetXExtent().max, 3.0);
  EXPECT_EQ(q.PlotWidth(), 40);
  EXPECT_TRUE(q.visible);
  EXPECT_EQ(q.labelFontSize, 16);
  EXPECT_GT(q.LabelTextHeight(), smallHeight);  // the label font follows the size at once
  // Extents and label size set after adding also reach the Queens already in the controller.
  controller.SetYExtent(1.0, 2.0);
  EXPECT_EQ(q.GetYExtent().min, 1.0);
  controller.SetLabelFontSize(8);
  EXPECT_EQ(q.LabelTextHeight(), smallHeight);
  // q is declared after the controller and is destroyed before it, so it is taken out first to
  // leave no pointer to a dead Queen.
  controller.RemoveQueen(&q);
}

}  // namespace
