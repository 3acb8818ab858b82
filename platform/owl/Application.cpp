#include "platform/owl/Application.h"

#include "foundation/String.h"
#include "platform/owl/Window.h"

namespace OWL {

namespace {

TApplication* currentApplication = nullptr;

// The string loader's first language: the current application's, none without one.
LANGID CurrentApplicationLanguage() { return currentApplication ? currentApplication->GetLangId() : 0; }

}  // namespace

TApplication::TApplication(const wchar_t* name, HINSTANCE instance)
    : TModule(name, instance), langId_(::GetUserDefaultUILanguage()), previous_(currentApplication) {
  currentApplication = this;
  MVN::SetStringLanguageQuery(CurrentApplicationLanguage);
}

TApplication::~TApplication() {
  if (currentApplication == this) currentApplication = previous_;
}

bool TApplication::ProcessAppMsg(MSG& msg) { return PreProcessWindowMessage(msg); }

bool TApplication::IdleAction(long idleCount) { return RunIdleActions(idleCount); }

void TApplication::PumpWaitingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!ProcessAppMsg(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ResumeThrow();
  }
}

TApplication* GetApplicationObject() {
  // Made once when nobody made one; it lives to the end of the process.
  if (!currentApplication) new TApplication;
  return currentApplication;
}

}  // namespace OWL
