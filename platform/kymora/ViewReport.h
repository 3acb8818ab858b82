#pragma once
// The host program's report of a module document's views, the last step of the --document
// mode. The document is analysed through "VS_Analyze" and its views opened through the
// document's menu commands (the module asks the host to open each), then worked through the
// program's own message loop, one line of the host's log for each thing seen:
// - the Analysis View: its window class and title, its status text before and after Right
//   and End pressed in it, the clipboard's formats after Copy and the printed job after Print;
// - the Classifier View: its window class and title; then before and after a press, move and
//   release that drag the maximum-duration side of its classification box to the left of the
//   points: the stored duration limits of the box and "classify all cycles as good" (from the document's saved
//   stream), and the side's and a point's pixels with the point's colour (from the view's
//   pixels on the screen, where the host finds the side by its colour);
// - the Table View: its window class and title, its grids' text after Copy, the group a press
//   on a row makes current (the Analysis View's status text), the Tabulon's cells after Add to
//   Tabulon, the row selected after the Analysis View's next-group key (through Copy), that
//   row before and after a measurement column's title double-clicked and its format dialog
//   answered with 3 figures, and the printed job after Print;
// - the document saved, opened again over the same host file, loaded and analysed: its Table
//   View and that row in it (the column formats went with the document).
#include "platform/kymora/HostSession.h"
#include "platform/zef/HostFileChain.h"

namespace Kymora {

void ReportViews(HostSession& session, ZefStandIn::HostFileChain& chain);

}  // namespace Kymora
