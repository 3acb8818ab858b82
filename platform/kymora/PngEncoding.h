#pragma once
// PNG files of the host program's pictures, through GDI+'s PNG encoder (GDI+ started:
// GdiplusSession.h). The pixels are 32-bit, blue, green, red and an unused byte, top row
// first, as a top-down DIB section holds them.
#include <windows.h>

#include <string>

namespace Kymora {

// The PNG file's bytes; throws std::runtime_error when GDI+ gives no encoder or fails.
std::string PngBytes(const void* pixels, int width, int height);

}  // namespace Kymora
