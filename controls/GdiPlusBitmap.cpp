/*
 * Holds GDI+ bitmaps and decodes them from "PNG" resources. LoadPngResource copies the resource
 * into a global memory block, wraps that in a stream and lets GDI+ decode from it, so block and
 * bitmap form a pair: the bitmap must be deleted before the block is freed. LoadPngAsPargbBitmap
 * uses such a pair for a moment and returns a bitmap that no longer needs it.
 */
#include "controls/GdiPlusBitmap.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <utility>

#include "controls/GdiplusStarter.h"

namespace MVNControls {

const wchar_t* ThemeClassName(int selector) {
  static const wchar_t button[] = L"BUTTON";
  static const wchar_t toolbar[] = L"TOOLBAR";
  return selector == 1 ? button : toolbar;
}

}  // namespace MVNControls

TGdiPlusBitmap::~TGdiPlusBitmap() { delete bitmap_; }

Gdiplus::Bitmap* TGdiPlusBitmap::Detach() { return std::exchange(bitmap_, nullptr); }

// Takes ownership of the new bitmap. It must not be the one already held, which is deleted first.
void TGdiPlusBitmap::Reset(Gdiplus::Bitmap* bitmap) {
  delete bitmap_;
  bitmap_ = bitmap;
}

TGdiPlusBitmapResource::~TGdiPlusBitmapResource() {
  Reset(nullptr);  // the bitmap goes before the bytes it reads
  Free();
}

void TGdiPlusBitmapResource::Free() {
  if (!block_) return;
  ::GlobalUnlock(block_);
  ::GlobalFree(std::exchange(block_, nullptr));
}

bool TGdiPlusBitmapResource::LoadPngResource(LPCWSTR name, HINSTANCE module) {
  Reset(nullptr);
  Free();
  if (!MVNControls::GdiplusStarter::EnsureStarted()) return false;
  HRSRC resource = ::FindResourceW(module, name, L"PNG");
  const DWORD size = resource ? ::SizeofResource(module, resource) : 0;
  // A size of zero covers both a missing and an empty resource.
  if (!size) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return false;
  // CreateStreamOnHGlobal needs a movable block, which resource memory is not, hence the copy.
  block_ = ::GlobalAlloc(GMEM_MOVEABLE, size);
  void* copy = block_ ? ::GlobalLock(block_) : nullptr;
  if (!copy) {
    if (block_) ::GlobalFree(std::exchange(block_, nullptr));
    return false;
  }
  std::memcpy(copy, bytes, size);
  IStream* stream = nullptr;
  // FALSE keeps the block when the stream is released; Free is what gives it back.
  if (SUCCEEDED(::CreateStreamOnHGlobal(block_, FALSE, &stream)) && stream) {
    Reset(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
  }
  // FromStream can return an object even when decoding failed, so the status has to be checked as
  // well as the pointer.
  if (GetBitmap() && GetBitmap()->GetLastStatus() == Gdiplus::Ok) return true;
  Reset(nullptr);
  Free();
  return false;
}

Gdiplus::Bitmap* LoadPngAsPargbBitmap(HINSTANCE module, UINT id) {
  TGdiPlusBitmapResource png;
  if (!png.LoadPngResource(module, id)) return nullptr;
  Gdiplus::Bitmap* loaded = png.GetBitmap();
  const UINT width = loaded->GetWidth(), height = loaded->GetHeight();
  // Drawing into a new bitmap, rather than detaching the loaded one, frees the result from the
  // memory block that png releases on return.
  auto* premultiplied = new Gdiplus::Bitmap(static_cast<INT>(width), static_cast<INT>(height), PixelFormat32bppPARGB);
  {
    // The inner block ends the Graphics before its bitmap is handed out. Passing width and height
    // keeps the image pixel for pixel, whatever resolution the PNG states.
    Gdiplus::Graphics graphics(premultiplied);
    graphics.DrawImage(loaded, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
  }
  return premultiplied;  // the PNG bytes go with png
}
