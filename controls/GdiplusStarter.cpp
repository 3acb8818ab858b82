/*
 * Starts GDI+ on demand and remembers only a success, so after a failed start the next call tries
 * again.
 */
#include "controls/GdiplusStarter.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace MVNControls {
namespace {
ULONG_PTR token = 0;
bool started = false;
}  // namespace

bool GdiplusStarter::EnsureStarted() {
  if (!started) {
    Gdiplus::GdiplusStartupInput input;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }
  return started;
}

bool GdiplusStarter::IsStarted() { return started; }

}  // namespace MVNControls
