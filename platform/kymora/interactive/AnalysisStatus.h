#pragma once
// What the host's status line says once the module has analysed: the cycles and the groups
// that the module's own functions find over the range its document analysed (counted as the
// batch counts them), or that it found none and which setting decides that.
#include <string>

namespace Kymora {

class HostSession;
class OpenedRecording;

// The text for the recording's first module document; empty when the document holds no
// settings the host can read or the engine cannot count.
std::wstring AnalysisFound(HostSession& session, OpenedRecording& recording);

}  // namespace Kymora
