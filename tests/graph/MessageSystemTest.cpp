// Delivery of synchronous messages: order, duplicates, nested sends and list changes during
// a send.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/GraphMessages.h"
#include "graph/MessageSystem.h"

namespace {

using MessSys::Message;
using MessSys::MessageReceiver;
using MessSys::MessageSender;

// Checks in which order a sender delivers messages and how changes to its receiver list act on a
// send in progress. Recorders append "name:number" to a shared log, and the finished log is
// compared with the expected one. The table runs short scripts of adds, removes and sends, while
// the single tests hook an action into a recorder that sends again or edits the list from inside
// Receive. The last test looks at the contents and type of a track message instead. The number
// tells an outer message from a nested or a later one.
struct Numbered : Message {
  explicit Numbered(int n) : number(n) {}
  int number;
};

// Logs "name:number" for every message; may answer true, send again, or change the list.
class Recorder : public MessageReceiver {
 public:
  Recorder(std::string name, std::vector<std::string>& log, bool answer = false)
      : name_(std::move(name)), log_(log), answer_(answer) {}
  bool Receive(Message* message) override {
    // Messages sent to a recorder have to be Numbered, since the result of the cast is used
    // directly.
    const int n = dynamic_cast<Numbered*>(message)->number;
    log_.push_back(name_ + ":" + std::to_string(n));
    // The entry is logged before the action runs, so a nested send started by the action appears
    // after the message that caused it.
    if (action) action(n);
    return answer_;
  }
  std::function<void(int)> action;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  bool answer_;
};

enum class Step { AddA, AddB, AddC, RemoveA, RemoveB, Send };

struct ScriptCase {
  const char* name;
  std::vector<Step> script;
  // Lets B claim the message, to show that the result of Receive does not keep C from getting it.
  bool bAnswersTrue;
  std::vector<std::string> expected;
};

class SenderScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(SenderScript, DeliversInListOrder) {
  const ScriptCase& c = GetParam();
  std::vector<std::string> log;
  Recorder a("A", log), b("B", log, c.bAnswersTrue), cc("C", log);
  MessageSender sender;
  int sent = 0;
  for (Step step : c.script) {
    switch (step) {
      case Step::AddA: sender.AddReceiver(&a); break;
      case Step::AddB: sender.AddReceiver(&b); break;
      case Step::AddC: sender.AddReceiver(&cc); break;
      case Step::RemoveA: sender.RemoveReceiver(&a); break;
      case Step::RemoveB: sender.RemoveReceiver(&b); break;
      case Step::Send: {
        // A message on the stack is enough because Send has delivered it before it returns.
        // Counting up gives the first send of each script the number 1.
        Numbered message(++sent);
        sender.Send(&message);
        break;
      }
    }
  }
  EXPECT_EQ(log, c.expected);
}

using S = Step;
// The list allows duplicates: with A, B, A added, removing A once takes the front entry and leaves
// B, A, so the log reads B:1, A:1.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SenderScript,
    testing::Values(
        ScriptCase{"empty", {S::Send}, false, {}},
        ScriptCase{"added_twice_receives_twice", {S::AddA, S::AddB, S::AddA, S::Send}, false, {"A:1", "B:1", "A:1"}},
        ScriptCase{"remove_takes_the_first_entry_only",
                   {S::AddA, S::AddB, S::AddA, S::RemoveA, S::Send},
                   false,
                   {"B:1", "A:1"}},
        ScriptCase{"order_kept_after_a_middle_removal",
                   {S::AddA, S::AddB, S::AddC, S::RemoveB, S::Send},
                   false,
                   {"A:1", "C:1"}},
        ScriptCase{"true_does_not_stop_delivery", {S::AddA, S::AddB, S::AddC, S::Send}, true, {"A:1", "B:1", "C:1"}},
        ScriptCase{"removing_an_absent_receiver", {S::AddA, S::RemoveB, S::Send}, false, {"A:1"}}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(MessageSender, NestedSendOnTheSameSenderCompletesFirst) {
  std::vector<std::string> log;
  MessageSender sender;
  Recorder a("A", log), b("B", log);
  a.action = [&](int n) {
    // Without this guard the nested message would trigger another nested send, without end.
    if (n != 1) return;
    Numbered inner(2);
    sender.Send(&inner);
  };
  sender.AddReceiver(&a);
  sender.AddReceiver(&b);
  Numbered outer(1);
  sender.Send(&outer);
  // B sees 2 before 1, because the nested send walks the whole list while the outer one is still
  // waiting at A.
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "A:2", "B:2", "B:1"}));
}

TEST(MessageSender, NullIsNotAdded) {
  MessageSender sender;
  sender.AddReceiver(nullptr);
  EXPECT_TRUE(sender.Receivers().empty());
  Numbered message(1);
  sender.Send(&message);
}

TEST(MessageSender, ReceiverThatRemovesAndDeletesItselfDuringASend) {
  std::vector<std::string> log;
  MessageSender sender;
  Recorder a("A", log), c("C", log);
  auto* b = new Recorder("B", log);
  b->action = [&sender, b](int) {
    sender.RemoveReceiver(b);
    delete b;
  };
  sender.AddReceiver(&a);
  sender.AddReceiver(b);
  sender.AddReceiver(&c);
  Numbered first(1), second(2);
  sender.Send(&first);
  sender.Send(&second);
  // C still gets message 1 although the entry before it was removed in the middle of the walk.
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B:1", "C:1", "A:2", "C:2"}));
  EXPECT_EQ(sender.Receivers(), (std::vector<MessageReceiver*>{&a, &c}));
}

TEST(MessageSender, ReceiverThatRemovesTheNextOne) {
  std::vector<std::string> log;
  MessageSender sender;
  Recorder a("A", log), b("B", log), c("C", log);
  a.action = [&](int n) {
    if (n == 1) sender.RemoveReceiver(&b);
  };
  sender.AddReceiver(&a);
  sender.AddReceiver(&b);
  sender.AddReceiver(&c);
  Numbered first(1), second(2);
  sender.Send(&first);
  sender.Send(&second);
  // B's entry is removed before its turn comes, so B misses even the message in progress, and C is
  // not skipped by the shift.
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "C:1", "A:2", "C:2"}));
}

TEST(MessageSender, ReceiverAddedDuringASendReceivesThatMessage) {
  std::vector<std::string> log;
  MessageSender sender;
  Recorder a("A", log), b("B", log);
  a.action = [&](int n) {
    // Adding B on message 2 as well would put it in the list twice, and the log would end in a
    // second B:2.
    if (n == 1) sender.AddReceiver(&b);
  };
  sender.AddReceiver(&a);
  Numbered first(1), second(2);
  sender.Send(&first);
  sender.Send(&second);
  // The new entry goes to the end, and the running walk goes on far enough to reach it, hence B:1.
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "B:1", "A:2", "B:2"}));
}

TEST(MessageSender, RemovalInsideANestedSendIsClosedWhenTheOutermostEnds) {
  std::vector<std::string> log;
  MessageSender sender;
  Recorder a("A", log), b("B", log), c("C", log);
  a.action = [&](int n) {
    if (n != 1) return;
    Numbered inner(2);
    sender.Send(&inner);
    sender.RemoveReceiver(&c);
    // The receiver list leaves out C as soon as it is removed, even though the outer send is still
    // running.
    EXPECT_EQ(sender.Receivers(), (std::vector<MessageReceiver*>{&a, &b}));
  };
  for (Recorder* r : {&a, &b, &c}) sender.AddReceiver(r);
  Numbered outer(1);
  sender.Send(&outer);
  // The nested send finishes before the removal, so C gets 2. When the outer send moves on from A,
  // C is gone and there is no C:1.
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "A:2", "B:2", "C:2", "B:1"}));
}

TEST(GraphMessages, TrackMessageCarriesTheAnchorTwiceThenTheCurrentPositionTwice) {
  MGraph1::MessageQueenTrackEnd message(3, {1.0, 2.0}, {5.0, 6.0});
  EXPECT_EQ(message.queenId, 3);
  // Indices 0 and 1 hold the anchor, 2 and 3 the current position, so checking 1 and 3 covers the
  // second copy of each.
  EXPECT_EQ(message.points[1].x, 1.0);
  EXPECT_EQ(message.points[1].y, 2.0);
  EXPECT_EQ(message.points[3].x, 5.0);
  // Going through the base pointer makes the casts below test the run-time type, which is how a
  // receiver holding a plain Message has to tell messages apart.
  MessSys::Message* base = &message;
  EXPECT_NE(dynamic_cast<MGraph1::MessageTrackMessage*>(base), nullptr);
  EXPECT_EQ(dynamic_cast<MGraph1::MessageQueenChanged*>(base), nullptr);
}

}  // namespace
