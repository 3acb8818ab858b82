#pragma once
// A grid's rows as text and as Tabulon cells: the lines of the clipboard copy and of the CSV
// export (fields joined by a separator, each line ended by CR LF, a field quoted when it holds
// the separator, a quote or a line end), and the transfer into the host's Tabulon below the
// blocks already there. Both show the host's progress indicator and stop when the user
// cancels.
#include <ostream>
#include <string>

#include "platform/zef/include/Zef.h"
#include "tableview/GridTypes.h"

namespace TVF {

class TVF_Renderer;

// What the texts and transfers include besides the data cells.
struct TextOptions {
  bool rowLabels = false;  // column 0, the row labels, first
  bool titles = false;     // a title line (or row) first
};

// Limits of the Tabulon transfer.
constexpr int32_t kTabulonFirstScannedRow = 2;
constexpr int32_t kTabulonScannedColumns = 26;
constexpr int32_t kTabulonFreeRowsNeeded = 2;
constexpr int32_t kTabulonRowLimit = 16383;  // exclusive
constexpr ULONG kTabulonSheetNumber = 1;

// The field as the text format writes it: in double quotes, with each quote doubled, exactly
// when it holds the separator, a quote, CR or LF; else as it is.
std::wstring QuoteField(const std::wstring& field, const std::wstring& separator);

// Appends the rows [first, end) of the renderer's grid (both unset: every row) to out.
// False when the user cancelled (what was written so far stays).
bool BuildCopyText(const TVF_Renderer& renderer, std::wostream& out, const TextOptions& options,
                   const std::wstring& separator, TVF_Grid::GridPosition first, TVF_Grid::GridPosition end);

// Writes the rows into the Tabulon from its first free place. False when they ran out of
// Tabulon rows; a cancel answers true.
bool AddRowsToTabulon(const TVF_Renderer& renderer, ZEF::ITabulonSheet* tabulon, const TextOptions& options,
                      TVF_Grid::GridPosition first, TVF_Grid::GridPosition end);
bool AddAllRowsToTabulon(const TVF_Renderer& renderer, ZEF::ITabulonSheet* tabulon, const TextOptions& options);

}  // namespace TVF
