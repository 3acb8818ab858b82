#pragma once
// The batch's pictures of the module's Analysis View and Classifier View, made as a user
// makes them: both views opened through the document's menu commands in frames of a main window
// out of the screen's sight, each view's client area of the asked size; the group made current with the
// Analysis View's keys (Home, then Right) through the host's message loop; the host's Copy
// message sent to each view and its enhanced metafile taken from the clipboard (checked to
// come from that view, else copied again), which is kept as it is and played onto white into
// a bitmap of the view's size that GDI+ encodes as PNG. The clipboard keeps the last picture.
//
// Needs a display and GDI+ started (GdiplusSession.h). Throws NoDisplay when no window can
// be made and std::runtime_error naming the step for any other failure.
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

struct ViewPictureRequest {
  int width = 0;   // of each view's client area, in pixels
  int height = 0;
  int group = 1;   // from 1
};

struct PictureFile {
  std::wstring name;
  std::string bytes;
};

// analysis-view.emf, analysis-view.png, classifier-view.emf and classifier-view.png.
std::vector<PictureFile> DrawViewPictures(HostSession& session, ZefStandIn::ModuleDocument& document,
                                          const ViewPictureRequest& request);

}  // namespace Kymora
