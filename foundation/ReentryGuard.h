#pragma once
// ReentryGuard: sets a flag for the guard's lifetime and gives it back its earlier value when
// the guard goes, however the scope is left. A handler that writes into its own controls holds
// one, so that the notifications its writes cause see the flag and ignore themselves, and an
// exception thrown meanwhile leaves the flag as it was.
namespace MVN {

class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag), earlier_(flag) { flag_ = true; }
  ~ReentryGuard() { flag_ = earlier_; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& flag_;
  const bool earlier_;
};

}  // namespace MVN
