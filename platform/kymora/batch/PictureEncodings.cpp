/*
 * Draws metafiles into bitmaps and turns them into PNG bytes on worker threads. Start appends an
 * entry to the list, and its worker leaves either bytes or an exception there. No lock guards an
 * entry: the owner reads it only after WaitForAll has joined the worker.
 */
#include "platform/kymora/batch/PictureEncodings.h"

#include <objbase.h>

#include <stdexcept>
#include <system_error>

#include "platform/kymora/PngEncoding.h"

namespace Kymora {
namespace {

// The picture played onto white in a bitmap of its view's size, as PNG.
std::string PictureAsPng(HENHMETAFILE picture, int width, int height) {
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  std::string bytes;
  std::string failure = "the view's picture cannot be encoded as PNG";
  if (bitmap) {
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT area = {0, 0, width, height};
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const bool played = ::PlayEnhMetaFile(dc, picture, &area) != FALSE;
    ::GdiFlush();
    // GDI may batch drawing calls, so the flush has to come before the pixels are read straight
    // from memory. An exception is kept as text here so that the bitmap and DC are still released.
    try {
      if (played) bytes = PngBytes(bits, width, height);
    } catch (const std::exception& error) {
      failure = std::string("the view's picture: ") + error.what();
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
  }
  if (dc) ::DeleteDC(dc);
  // Empty bytes stand for every failure above, from a missing DC to an encoder error.
  if (bytes.empty()) throw std::runtime_error(failure);
  return bytes;
}

}  // namespace

PictureEncodings::~PictureEncodings() { WaitForAll(); }

void PictureEncodings::Start(HENHMETAFILE picture, int width, int height, size_t slot) {
  Encoding& encoding = encodings_.emplace_back();
  encoding.slot = slot;
  auto encode = [&encoding, picture, width, height] {
    try {
      encoding.bytes = PictureAsPng(picture, width, height);
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is stored for Finish
      // to rethrow.
      encoding.failure = std::current_exception();
    }
    ::DeleteEnhMetaFile(picture);
  };
  try {
    encoding.thread = std::thread([encode] {
      // GDI+ makes its encoder through COM.
      const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      encode();
      if (SUCCEEDED(com)) ::CoUninitialize();
    });
  } catch (const std::system_error&) {
    encode();  // no thread for it: the batch's own thread, which has COM, encodes it now
  }
}

void PictureEncodings::WaitForAll() {
  // Not joinable where Start encoded inline or an earlier call joined already, so the destructor
  // may follow Finish.
  for (Encoding& encoding : encodings_)
    if (encoding.thread.joinable()) encoding.thread.join();
}

}  // namespace Kymora
