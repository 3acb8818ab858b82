#pragma once
// The application object: the program's module, its main window and the language in which
// the layer loads language-specific resources (dialog templates, and string-table entries,
// which MVN::String looks up in it first). One is current per
// binary; when nobody made one, the first call of GetApplicationObject makes one over the
// program's instance.
//
// Messages: the host program's message loop (or any loop that runs the layer's windows)
// passes each message to ProcessAppMsg before translating and dispatching it, and calls
// IdleAction when its queue is empty; the layer's own modal loops do the same.
#include <windows.h>

#include "platform/owl/Module.h"

namespace OWL {

class TWindow;

class TApplication : public TModule {
 public:
  // Becomes the current application object until it is destroyed. The language starts as
  // the user's user-interface language.
  explicit TApplication(const wchar_t* name = nullptr, HINSTANCE instance = ::GetModuleHandleW(nullptr));
  ~TApplication() override;

  LANGID GetLangId() const { return langId_; }
  void SetLangId(LANGID langId) { langId_ = langId; }

  // The main window (the host's frame, as an alias, inside the host); not owned.
  TWindow* GetMainWindow() const { return mainWindow_; }
  void SetMainWindow(TWindow* window) { mainWindow_ = window; }

  // PreProcessMsg of the message's window and its parents; true: do not dispatch it.
  virtual bool ProcessAppMsg(MSG& msg);
  // Idle-time work of every window tree (command enabling); true when more is wanted.
  virtual bool IdleAction(long idleCount);
  // Processes the messages waiting in the queue, then returns. A WM_QUIT found there is
  // posted again for the loop that owns it.
  void PumpWaitingMessages();

 private:
  LANGID langId_;
  TWindow* mainWindow_ = nullptr;
  TApplication* previous_;
};

TApplication* GetApplicationObject();

}  // namespace OWL
