/*
 * Keeps the single function that makes the Table View Options dialog. Installing swaps it and
 * returns the one before; making passes its arguments on, or yields null while none is installed.
 */
#include "analysis/document/TableOptionsEditor.h"

#include <utility>

namespace Vasora {
namespace {
TableOptionsEditorFactory installed = nullptr;
}  // namespace

TableOptionsEditorFactory SetTableOptionsEditorFactory(TableOptionsEditorFactory factory) {
  return std::exchange(installed, factory);
}

std::unique_ptr<TableOptionsEditor> MakeTableOptionsEditor(OWL::TWindow* parent, Doc& doc,
                                                           const ColumnFlags& columnShown, std::int32_t pressureType) {
  return installed ? installed(parent, doc, columnShown, pressureType) : nullptr;
}

}  // namespace Vasora
