#pragma once
// Synchronous messages: a sender calls every receiver of its list, in order, before Send
// returns. Messages live on the sender's stack for one send; receivers tell their kinds apart
// with dynamic_cast and must not keep their addresses.
#include <windows.h>

#include <vector>

namespace MessSys {

class Message {
 public:
  virtual ~Message() = default;
};

class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  // True when the receiver handled the message; the sender does not look at it.
  virtual bool Receive(Message* message);
};

// Keeps a non-owning, ordered list of receivers under its own recursive lock.
//
// The list may change during a send of the same sender: a receiver added then receives the
// message being sent; a receiver removed leaves an empty place that the walk skips and that is
// closed when the outermost send ends. So no receiver is skipped, called twice or called after
// its removal, and a receiver may remove itself (and be deleted) inside its Receive. Sends stay
// on the user-interface thread.
class MessageSender {
 public:
  MessageSender();
  virtual ~MessageSender();
  MessageSender(const MessageSender&) = delete;
  MessageSender& operator=(const MessageSender&) = delete;

  // Appends a receiver; null is ignored, a duplicate is added again.
  void AddReceiver(MessageReceiver* receiver);
  // Removes the first entry of the receiver; nothing when it is absent.
  void RemoveReceiver(MessageReceiver* receiver);
  void Send(Message* message);

  // The receivers now in the list, in order.
  std::vector<MessageReceiver*> Receivers() const;

 private:
  class Lock;
  void CloseEmptyPlaces();

  std::vector<MessageReceiver*> receivers_;
  mutable CRITICAL_SECTION lock_;
  int sendDepth_ = 0;
};

}  // namespace MessSys
