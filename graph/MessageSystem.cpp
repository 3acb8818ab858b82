/*
 * Delivers a message by walking the receiver list by index with the sender's lock held. While a
 * send is running, removal only nulls an entry, so the positions of the others do not shift under
 * the walk. The outermost send erases the nulls when it finishes.
 */
#include "graph/MessageSystem.h"

#include <algorithm>

namespace MessSys {

bool MessageReceiver::Receive(Message*) { return false; }

class MessageSender::Lock {
 public:
  // A critical section can be entered again by its owning thread, so a receiver may call back into
  // the same sender; other threads wait until the send is over.
  explicit Lock(CRITICAL_SECTION& section) : section_(section) { ::EnterCriticalSection(&section_); }
  ~Lock() { ::LeaveCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

MessageSender::MessageSender() { ::InitializeCriticalSection(&lock_); }

MessageSender::~MessageSender() { ::DeleteCriticalSection(&lock_); }

void MessageSender::AddReceiver(MessageReceiver* receiver) {
  Lock lock(lock_);
  if (receiver) receivers_.push_back(receiver);
}

void MessageSender::RemoveReceiver(MessageReceiver* receiver) {
  Lock lock(lock_);
  if (!receiver) return;
  auto found = std::find(receivers_.begin(), receivers_.end(), receiver);
  if (found == receivers_.end()) return;
  if (sendDepth_ > 0)
    *found = nullptr;  // closed when the outermost send ends
  else
    receivers_.erase(found);
}

void MessageSender::Send(Message* message) {
  Lock lock(lock_);
  ++sendDepth_;
  // Runs even when a receiver throws. Being declared after the lock, it is destroyed first, so the
  // places are closed while the lock is still held.
  struct DepthGuard {
    MessageSender& sender;
    ~DepthGuard() {
      if (--sender.sendDepth_ == 0) sender.CloseEmptyPlaces();
    }
  } guard{*this};
  // An index survives AddReceiver growing the vector inside a Receive; an iterator might not.
  for (size_t i = 0; i < receivers_.size(); ++i)  // the end is read again at every step
    if (MessageReceiver* receiver = receivers_[i]) receiver->Receive(message);
}

std::vector<MessageReceiver*> MessageSender::Receivers() const {
  Lock lock(lock_);
  std::vector<MessageReceiver*> present;
  for (MessageReceiver* receiver : receivers_)
    if (receiver) present.push_back(receiver);
  return present;
}

void MessageSender::CloseEmptyPlaces() {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), nullptr), receivers_.end());
}

}  // namespace MessSys
