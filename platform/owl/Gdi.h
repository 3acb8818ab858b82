#pragma once
// Owning wrappers of GDI objects: pens, brushes, fonts, bitmaps and regions. An object made by
// its wrapper is deleted with it; one wrapped from an existing handle is deleted only when
// the wrapper was told to (AutoDelete). Delete a GDI object only after every device context
// it is selected into has let go of it (TDC restores its selections when it goes).
#include <windows.h>

#include "platform/owl/Color.h"
#include "platform/owl/Geometry.h"
#include "platform/owl/ResId.h"

namespace OWL {

class TModule;

enum TAutoDelete { NoAutoDelete, AutoDelete };

class TGdiObject {
 public:
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  virtual ~TGdiObject();

  HGDIOBJ GetHandle() const { return handle_; }
  bool IsValid() const { return handle_ != nullptr; }
  // Gives up ownership: the caller deletes the handle from now on.
  HGDIOBJ Release();

 protected:
  TGdiObject(HGDIOBJ handle, TAutoDelete autoDelete) : handle_(handle), owned_(autoDelete == AutoDelete) {}
  TGdiObject(TGdiObject&& other) noexcept;

 private:
  HGDIOBJ handle_;
  bool owned_;
};

class TPen : public TGdiObject {
 public:
  explicit TPen(TColor color, int width = 1, int style = PS_SOLID);
  explicit TPen(const LOGPEN& logPen);
  TPen(HPEN handle, TAutoDelete autoDelete);
  TPen(TPen&& other) noexcept = default;

  HPEN GetHandle() const { return static_cast<HPEN>(TGdiObject::GetHandle()); }
  operator HPEN() const { return GetHandle(); }
  bool GetObject(LOGPEN& logPen) const;
};

class TBrush : public TGdiObject {
 public:
  explicit TBrush(TColor color);
  TBrush(int hatchStyle, TColor color);
  TBrush(HBRUSH handle, TAutoDelete autoDelete);
  TBrush(TBrush&& other) noexcept = default;

  // A stock brush (WHITE_BRUSH, LTGRAY_BRUSH, ...): never deleted.
  static TBrush Stock(int stockObject);

  HBRUSH GetHandle() const { return static_cast<HBRUSH>(TGdiObject::GetHandle()); }
  operator HBRUSH() const { return GetHandle(); }
};

class TFont : public TGdiObject {
 public:
  // The fields of LOGFONT in its order; the face name is cut to 31 characters.
  TFont(const wchar_t* facename, int height, int width = 0, int escapement = 0, int orientation = 0,
        int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = false,
        BYTE underline = false, BYTE strikeout = false, BYTE charSet = DEFAULT_CHARSET,
        BYTE outputPrecision = OUT_DEFAULT_PRECIS, BYTE clipPrecision = CLIP_DEFAULT_PRECIS,
        BYTE quality = DEFAULT_QUALITY);
  explicit TFont(const LOGFONTW& logFont);
  TFont(HFONT handle, TAutoDelete autoDelete);
  TFont(TFont&& other) noexcept = default;

  HFONT GetHandle() const { return static_cast<HFONT>(TGdiObject::GetHandle()); }
  operator HFONT() const { return GetHandle(); }
  bool GetObject(LOGFONTW& logFont) const;
  int GetHeight() const;
};

// The standard small font of gadget windows (tool bars, tips): the system's message font,
// as non-client metrics give it.
class TGadgetWindowFont2 : public TFont {
 public:
  TGadgetWindowFont2();
  static LOGFONTW MessageFont();
};

// A copy of the system's default GUI font (DEFAULT_GUI_FONT), which the window owns and
// deletes: the font of dialog fields that a window sets itself.
class TDefaultGUIFont2 : public TFont {
 public:
  TDefaultGUIFont2();
  static LOGFONTW DefaultGUIFont();
};

// The gadget windows' font at a size of its own: the message font's face at pointSize points
// of the screen.
class TGadgetWindowFont : public TFont {
 public:
  explicit TGadgetWindowFont(int pointSize, bool bold = false, bool italic = false);
};

class TBitmap : public TGdiObject {
 public:
  // A device-dependent bitmap with the given format (bits may be null).
  TBitmap(int width, int height, BYTE planes, BYTE bitsPerPixel, const void* bits);
  // A bitmap compatible with the device context (CreateCompatibleBitmap).
  TBitmap(HDC compatibleWith, int width, int height);
  // A bitmap resource of the module.
  TBitmap(const TModule& module, TResId resId);
  TBitmap(HBITMAP handle, TAutoDelete autoDelete);
  TBitmap(TBitmap&& other) noexcept = default;

  HBITMAP GetHandle() const { return static_cast<HBITMAP>(TGdiObject::GetHandle()); }
  operator HBITMAP() const { return GetHandle(); }
  bool GetObject(BITMAP& bitmap) const;
  int Width() const;
  int Height() const;
  TSize Size() const { return TSize(Width(), Height()); }
  int Planes() const;
  int BitsPixel() const;

 private:
  BITMAP Info() const;  // zeros when the handle is not a bitmap
};

class TRegion : public TGdiObject {
 public:
  TRegion();  // empty
  explicit TRegion(const TRect& rect);
  TRegion(HRGN handle, TAutoDelete autoDelete);
  TRegion(TRegion&& other) noexcept = default;

  HRGN GetHandle() const { return static_cast<HRGN>(TGdiObject::GetHandle()); }
  operator HRGN() const { return GetHandle(); }
  void SetRect(const TRect& rect);
  bool Contains(const TPoint& point) const;
  TRect GetBounds() const;
};

}  // namespace OWL
