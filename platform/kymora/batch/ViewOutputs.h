#pragma once
// The batch's outputs of the module's views, made as a user makes them: the Analysis View,
// the Classifier View and the Table View opened through the document's menu commands in frames
// of a main window out of the screen's sight, each view's client area of the asked size (the
// screen's size and a dragged frame's least do not bound it).
// Pictures: the group made current with the Analysis View's keys (Home, then Right) through
// the host's message loop; the host's Copy message sent to the Analysis and Classifier Views
// and each enhanced metafile taken from the clipboard (checked to come from that view, else
// copied again; runs side by side take turns from the Copy to the read), kept as it is and
// played onto white into a bitmap of the view's size that GDI+ encodes as PNG, on a thread of
// its own while the next view opens (PictureEncodings.h). Each pictured view is then closed,
// as a user closes its frame. The clipboard keeps the last picture. Exports: the Table View's
// Export button pressed twice, the file its save dialog asks for named by the host (a module
// that shows the dialog has it answered, DialogAnswers.h): a scratch file of the system's
// temporary folder whose extension picks the text or the CSV form, read back and removed; the
// current folder is restored after each.
//
// Needs a display and GDI+ started (GdiplusSession.h). Throws NoDisplay when no window can
// be made, ExportFailed when an export wrote no file, and std::runtime_error naming the step
// for any other failure.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kymora/HostSession.h"
#include "platform/zef/ModuleDocument.h"

namespace Kymora {

class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class ExportFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DialogAnswers;

struct ViewPictureRequest {
  int width = 0;   // of each view's client area, in pixels
  int height = 0;
  int group = 1;   // from 1
};

struct ViewOutput {
  std::wstring name;
  std::string bytes;
};

struct ViewOutputs {
  // analysis-view.emf, analysis-view.png, classifier-view.emf, classifier-view.png,
  // table-view.txt and table-view.csv.
  std::vector<ViewOutput> files;
  // The Analysis View's status text while it was pictured ("Cycle K (using N of M)"): the
  // group the picture shows, in the view's own words.
  std::wstring analysisStatus;
};

ViewOutputs MakeViewOutputs(HostSession& session, ZefStandIn::ModuleDocument& document,
                                        DialogAnswers& dialogs, const ViewPictureRequest& request);

}  // namespace Kymora
