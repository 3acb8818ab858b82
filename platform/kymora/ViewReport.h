#pragma once
// The host program's report of a module document's Analysis View, the last step of the
// --document mode: the document analysed through "VS_Analyze", the view opened through the
// document's menu command (the module asks the host to open it), Right and End pressed in
// it through the program's own message loop, then Copy and Print sent to it. One line of the
// host's log each: the view's window class and title, its status text after each key, the
// clipboard's formats and the printed job.
#include "platform/kymora/HostSession.h"
#include "platform/zef/HostFileChain.h"

namespace Kymora {

void ReportAnalysisView(HostSession& session, ZefStandIn::HostFileChain& chain);

}  // namespace Kymora
