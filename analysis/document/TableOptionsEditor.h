#pragma once
// The Table View Options dialog as the document's command knows it: an editor of a copy of
// the 17 column flags of the settings. The dialog belongs to the views, above the document,
// which include nothing of theirs: they install the factory that makes it (the module's
// entry point does, once). Without a factory the command opens nothing.
#include <cstdint>
#include <memory>

#include "analysis/document/InstalledFactory.h"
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
using TableOptionsEditors =
    InstalledFactory<TableOptionsEditor, OWL::TWindow*, Doc&, const ColumnFlags&, std::int32_t>;

}  // namespace Vasora
