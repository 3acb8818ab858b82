#pragma once
// GDI+ as the host program starts it for its PNG pictures (the batch's views, the pages
// saved when no printer is installed): once, from main, before any module loads, and shut
// down when main's holder goes, after the last module is unloaded (never from a static
// destructor). The module starts its own use of GDI+ by itself.
#include <windows.h>

namespace Kymora {

class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace Kymora
