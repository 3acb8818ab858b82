#pragma once
// The batch's answers to the dialogs the module shows on the batch's thread, so that no
// window waits for a user who is not there. A hook on the thread's window creations puts a
// window procedure of the answers' in front of each dialog's, which sees the dialog
// once it is made and filled (a hook on every message the thread handles would cost Wine
// three server calls a message): a message box is answered with its default button
// and its caption and text are kept for the batch to report; the save dialog the batch
// expects, known by its title, gets the path in its file-name field and Save; a dialog the
// caller expects, known by its title, gets the caller's texts in its controls and OK; any other
// dialog is cancelled and kept as well. One holder per thread at a time.
//
// The answers come at each dialog's WM_INITDIALOG, not its activation: with several Wine
// processes starting at once a new dialog may never be activated, but every one is initialised.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace Kymora {

struct AnsweredDialog {
  std::wstring caption;
  std::wstring text;    // the message box's text, or the dialog's static texts
  bool messageBox = false;
};

class DialogAnswers {
 public:
  DialogAnswers();  // hooks the calling thread
  ~DialogAnswers();
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  // The next dialog titled `title` is a save dialog, answered with `path`.
  void ExpectSaveDialog(std::wstring title, std::wstring path);
  // Whether the expected save dialog came (and was answered) since ExpectSaveDialog.
  bool SaveDialogCame() const { return saveAnswered_; }
  // The next dialog titled `title` gets each text in the control of its id, then OK.
  void ExpectDialog(std::wstring title, std::vector<std::pair<int, std::wstring>> fields);
  // Whether the expected dialog came (and was answered) since ExpectDialog.
  bool DialogCame() const { return filledAnswered_; }
  // The message boxes and other dialogs answered since the last call.
  std::vector<AnsweredDialog> TakeAnswered();

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void Answer(HWND dialog);

  HHOOK hook_ = nullptr;
  std::wstring saveTitle_;
  std::wstring savePath_;
  bool saveAnswered_ = false;
  std::wstring filledTitle_;
  std::vector<std::pair<int, std::wstring>> filledFields_;
  bool filledAnswered_ = false;
  std::vector<AnsweredDialog> answered_;
};

}  // namespace Kymora
