/*
 * Keeps the single function that makes the Settings dialog; installing one hands back its
 * predecessor, and making yields null while none is installed.
 */
#include "analysis/document/SettingsEditor.h"

#include <utility>

namespace Vasora {
namespace {
SettingsEditorFactory installed = nullptr;
}  // namespace

SettingsEditorFactory SetSettingsEditorFactory(SettingsEditorFactory factory) {
  return std::exchange(installed, factory);
}

std::unique_ptr<SettingsEditor> MakeSettingsEditor(OWL::TWindow* parent, Doc& doc, const AnalysisSettings& settings) {
  return installed ? installed(parent, doc, settings) : nullptr;
}

}  // namespace Vasora
