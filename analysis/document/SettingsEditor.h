#pragma once
// The Settings dialog as the document's Settings command runs it: made with the application's
// main window as parent over the document and a copy of its settings, run modally, and read
// back when the user confirmed. The dialog is a window of the views, which install its factory
// when the module starts; the document knows it only through this interface.
#include <memory>

#include "analysis/document/InstalledFactory.h"
#include "analysis/settings/AnalysisSettings.h"
#include "platform/owl/Window.h"

namespace Vasora {

class Doc;

class SettingsEditor {
 public:
  virtual ~SettingsEditor() = default;
  // IDOK when the user confirmed; Settings then holds the accepted record.
  virtual int Execute() = 0;
  virtual AnalysisSettings& Settings() = 0;
};

// parent: the application's main window (null: none).
using SettingsEditors = InstalledFactory<SettingsEditor, OWL::TWindow*, Doc&, const AnalysisSettings&>;

}  // namespace Vasora
