#pragma once
// Plays the user's part in the modal dialogs a test opens: steps run from a thread timer, so
// inside whatever modal loop the thread is in, one after the other; a step runs on every tick
// until it answers that it is done. A step that opens a further modal window posts what it
// does (PostMessage), so that the next step can answer that window from the nested loop.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

class ModalScript {
 public:
  using Step = std::function<bool()>;
  // period: ms between ticks. One script plays at a time.
  explicit ModalScript(std::vector<Step> steps, UINT period = 20);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  bool Finished() const { return next_ >= steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

  std::vector<Step> steps_;
  size_t next_ = 0;
  bool running_ = false;
  UINT_PTR timer_ = 0;
};

// The first visible top-level dialog (or message box) of this thread that accepts takes, any
// such dialog when accepts is empty; null when none.
HWND FindDialog(const std::function<bool(HWND)>& accepts = nullptr);
// A visible top-level dialog of this thread with the caption (null when none).
HWND FindDialog(const std::wstring& caption);

}  // namespace TestSupport
