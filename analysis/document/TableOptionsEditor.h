#pragma once
// The Table View Options dialog as the document's command knows it: an editor of a copy of
// the 17 column flags of the settings. The dialog belongs to the views, above the document,
// which include nothing of theirs: they install the factory that makes it (the module's
// entry point does, once). Without a factory the command opens nothing.
#include <cstdint>
#include <memory>

#include "analysis/settings/AnalysisSettings.h"
#include "platform/owl/Window.h"

namespace Vasora {

class Doc;

using ColumnFlags = bool[kColumnFlags];

class TableOptionsEditor {
 public:
  virtual ~TableOptionsEditor() = default;
  // Runs the dialog modally: IDOK when the user confirmed.
  virtual int Execute() = 0;
  // The flags as the user left them (after IDOK; the opener's copy before).
  virtual const ColumnFlags& ColumnShown() const = 0;
};

// parent: the window the dialog belongs to (null: none); columnShown: the flags it starts
// from; pressureType: the settings' (the boxes' texts follow it).
using TableOptionsEditorFactory = std::unique_ptr<TableOptionsEditor> (*)(OWL::TWindow* parent, Doc& doc,
                                                                         const ColumnFlags& columnShown,
                                                                         std::int32_t pressureType);

// Installs the factory of every later editor; returns the one before.
TableOptionsEditorFactory SetTableOptionsEditorFactory(TableOptionsEditorFactory factory);
// A new editor from the installed factory; null when none is installed.
std::unique_ptr<TableOptionsEditor> MakeTableOptionsEditor(OWL::TWindow* parent, Doc& doc,
                                                           const ColumnFlags& columnShown, std::int32_t pressureType);

}  // namespace Vasora
