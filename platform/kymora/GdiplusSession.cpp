/*
 * Starts GDI+ on construction and shuts it down on destruction, a zero token marking a failed
 * start.
 */
#include "platform/kymora/GdiplusSession.h"

#include <objidl.h>
#include <gdiplus.h>

namespace Kymora {

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
}

GdiplusSession::~GdiplusSession() {
  if (token_) Gdiplus::GdiplusShutdown(token_);
}

}  // namespace Kymora
