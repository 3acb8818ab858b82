#pragma once
// GDI+ bitmaps owned by the control library's objects, and the loader of "PNG" resources.
#include <windows.h>

namespace Gdiplus {
class Bitmap;
}

namespace MVNControls {

// The theme class of the themed gadgets: selector 1 is "BUTTON", every other "TOOLBAR".
const wchar_t* ThemeClassName(int selector);

}  // namespace MVNControls

// Owns one GDI+ bitmap (null when none).
class TGdiPlusBitmap {
 public:
  TGdiPlusBitmap() = default;
  TGdiPlusBitmap(const TGdiPlusBitmap&) = delete;
  TGdiPlusBitmap& operator=(const TGdiPlusBitmap&) = delete;
  virtual ~TGdiPlusBitmap();

  Gdiplus::Bitmap* GetBitmap() const { return bitmap_; }
  // Hands the bitmap to the caller.
  Gdiplus::Bitmap* Detach();

 protected:
  void Reset(Gdiplus::Bitmap* bitmap);

 private:
  Gdiplus::Bitmap* bitmap_ = nullptr;
};

// A bitmap decoded from a "PNG" resource, whose bytes stay in a movable memory block, locked
// while the bitmap lives (GDI+ reads the stream lazily).
class TGdiPlusBitmapResource : public TGdiPlusBitmap {
 public:
  TGdiPlusBitmapResource() = default;
  ~TGdiPlusBitmapResource() override;

  // Replaces what the object holds by the "PNG" resource of that name in the module; false
  // (and nothing held) when it is missing, empty or cannot be decoded. Starts GDI+ when it
  // is not running yet.
  bool LoadPngResource(LPCWSTR name, HINSTANCE module);
  // The same by resource id and module, in that order.
  bool LoadPngResource(HINSTANCE module, UINT id) { return LoadPngResource(MAKEINTRESOURCEW(id), module); }

  HGLOBAL Block() const { return block_; }

 private:
  void Free();
  HGLOBAL block_ = nullptr;
};

// The "PNG" resource of the module copied into a new 32-bit bitmap with premultiplied alpha
// (the caller owns it), or null when the resource is missing or cannot be decoded.
Gdiplus::Bitmap* LoadPngAsPargbBitmap(HINSTANCE module, UINT id);
