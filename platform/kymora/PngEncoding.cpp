/*
 * Encodes a 32-bit picture as PNG in memory: GDI+ saves it to a stream, whose bytes are then
 * copied into a string.
 */
#include "platform/kymora/PngEncoding.h"

#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <stdexcept>

namespace Kymora {
namespace {

// The first call's result is kept for the process, even CLSID_NULL after a failed lookup, so GDI+
// must be started before it.
const CLSID& PngEncoder() {
  static CLSID encoder = [] {
    CLSID found = CLSID_NULL;
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || !size) return found;
    // Sized in bytes, not by count: the strings the entries point to lie in the same buffer.
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return found;
    for (UINT i = 0; i < count; ++i)
      if (std::wstring(codecs[i].MimeType) == L"image/png") found = codecs[i].Clsid;
    return found;
  }();
  return encoder;
}

}  // namespace

std::string PngBytes(const void* pixels, int width, int height) {
  if (PngEncoder() == CLSID_NULL) throw std::runtime_error("GDI+ offers no PNG encoder");
  std::string bytes;
  IStream* stream = nullptr;
  if (SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
    // Rows are width * 4 bytes apart (400 for 100 pixels); the bitmap reads the caller's pixels in
    // place.
    Gdiplus::Bitmap image(width, height, width * 4, PixelFormat32bppRGB,
                          static_cast<BYTE*>(const_cast<void*>(pixels)));
    STATSTG status = {};
    if (image.Save(stream, &PngEncoder(), nullptr) == Gdiplus::Ok && SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME))) {
      bytes.resize(static_cast<size_t>(status.cbSize.QuadPart));
      LARGE_INTEGER start = {};
      ULONG read = 0;
      // Save moved the stream's position, so reading needs a rewind; a short read counts as
      // failure.
      if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
          FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size())
        bytes.clear();
    }
    stream->Release();
  }
  if (bytes.empty()) throw std::runtime_error("the picture cannot be encoded as PNG");
  return bytes;
}

}  // namespace Kymora
