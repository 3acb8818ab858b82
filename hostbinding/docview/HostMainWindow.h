#pragma once
// The host application's main window as the OWL parent of the module's dialogs: one alias
// object over the window the host application names (host application op 10), made on first
// need and made again when the host names another window. The OWL application takes it as
// its main window when it has none, so dialogs and controls that look for the application's
// main window find the host's.
#include "platform/owl/Window.h"

// The alias of the host's main window; null when the host names none.
OWL::TWindow* HostMainWindowParent();
