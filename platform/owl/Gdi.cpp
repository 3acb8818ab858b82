/*
 * Creates, wraps and queries GDI pens, brushes, fonts, bitmaps and regions. Constructors hand
 * TGdiObject a handle and an ownership flag, and that flag alone decides whether the destructor
 * deletes it. A Win32 creation call that fails leaves a null handle, which IsValid reports. The
 * font classes first fill a LOGFONTW in a helper function, then create the font from it.
 */
#include "platform/owl/Gdi.h"

#include <cwchar>

#include "platform/owl/Module.h"

namespace OWL {

TGdiObject::~TGdiObject() {
  if (owned_ && handle_) ::DeleteObject(handle_);
}

// The source is emptied so that its destructor does not delete the same handle a second time.
TGdiObject::TGdiObject(TGdiObject&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
  other.handle_ = nullptr;
  other.owned_ = false;
}

// The handle stays readable through GetHandle afterwards; only the duty to delete it ends.
HGDIOBJ TGdiObject::Release() {
  owned_ = false;
  return handle_;
}

TPen::TPen(TColor color, int width, int style) : TGdiObject(::CreatePen(style, width, color), AutoDelete) {}
TPen::TPen(const LOGPEN& logPen) : TGdiObject(::CreatePenIndirect(&logPen), AutoDelete) {}
TPen::TPen(HPEN handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

bool TPen::GetObject(LOGPEN& logPen) const {
  return ::GetObjectW(GetHandle(), sizeof logPen, &logPen) == sizeof logPen;
}

TBrush::TBrush(TColor color) : TGdiObject(::CreateSolidBrush(color), AutoDelete) {}
TBrush::TBrush(int hatchStyle, TColor color) : TGdiObject(::CreateHatchBrush(hatchStyle, color), AutoDelete) {}
TBrush::TBrush(HBRUSH handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

// NoAutoDelete because stock objects belong to the system.
TBrush TBrush::Stock(int stockObject) {
  return TBrush(static_cast<HBRUSH>(::GetStockObject(stockObject)), NoAutoDelete);
}

namespace {

// pitchAndFamily arrives right after weight, but LOGFONTW keeps it next to last, so the
// initialiser moves it to just before the face name.
LOGFONTW MakeLogFont(const wchar_t* facename, int height, int width, int escapement, int orientation, int weight,
                     BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout, BYTE charSet,
                     BYTE outputPrecision, BYTE clipPrecision, BYTE quality) {
  LOGFONTW logFont{height,    width,   escapement,      orientation,   weight,  italic,         underline,
                   strikeout, charSet, outputPrecision, clipPrecision, quality, pitchAndFamily, {}};
  // The name starts as zeros and at most 31 of its 32 characters are written, so it stays
  // terminated even when wcsncpy cuts it. A null facename leaves it empty.
  if (facename) wcsncpy(logFont.lfFaceName, facename, LF_FACESIZE - 1);
  return logFont;
}

}  // namespace

TFont::TFont(const wchar_t* facename, int height, int width, int escapement, int orientation, int weight,
             BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout, BYTE charSet, BYTE outputPrecision,
             BYTE clipPrecision, BYTE quality)
    : TFont(MakeLogFont(facename, height, width, escapement, orientation, weight, pitchAndFamily, italic,
                        underline, strikeout, charSet, outputPrecision, clipPrecision, quality)) {}
TFont::TFont(const LOGFONTW& logFont) : TGdiObject(::CreateFontIndirectW(&logFont), AutoDelete) {}
TFont::TFont(HFONT handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

LOGFONTW TGadgetWindowFont2::MessageFont() {
  NONCLIENTMETRICSW metrics{};
  // The system reads cbSize to tell which layout it is given, so it must be set before the call.
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    LOGFONTW fallback{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
    return fallback;
  }
  return metrics.lfMessageFont;
}

TGadgetWindowFont2::TGadgetWindowFont2() : TFont(MessageFont()) {}

// Copies only the stock font's description; the constructor creates a separate font from it.
LOGFONTW TDefaultGUIFont2::DefaultGUIFont() {
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  return font;
}

TDefaultGUIFont2::TDefaultGUIFont2() : TFont(DefaultGUIFont()) {}

namespace {
LOGFONTW MessageFontAt(int pointSize, bool bold, bool italic) {
  LOGFONTW font = TGadgetWindowFont2::MessageFont();
  HDC screen = ::GetDC(nullptr);
  // A point is 1/72 inch, so 9 points at 96 pixels per inch give 12 and lfHeight is -12. The minus
  // sign asks for character height rather than cell height. 96 serves when there is no screen DC.
  font.lfHeight = -::MulDiv(pointSize, screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
  if (screen) ::ReleaseDC(nullptr, screen);
  // Zero lets the font mapper choose a width that suits the new height.
  font.lfWidth = 0;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  return font;
}
}  // namespace

TGadgetWindowFont::TGadgetWindowFont(int pointSize, bool bold, bool italic)
    : TFont(MessageFontAt(pointSize, bold, italic)) {}

bool TFont::GetObject(LOGFONTW& logFont) const {
  return ::GetObjectW(GetHandle(), sizeof logFont, &logFont) == sizeof logFont;
}

// The sign is kept: negative means character height, positive cell height. 0 is also the result of
// a failed query.
int TFont::GetHeight() const {
  LOGFONTW logFont{};
  return GetObject(logFont) ? logFont.lfHeight : 0;
}

TBitmap::TBitmap(int width, int height, BYTE planes, BYTE bitsPerPixel, const void* bits)
    : TGdiObject(::CreateBitmap(width, height, planes, bitsPerPixel, bits), AutoDelete) {}
TBitmap::TBitmap(HDC compatibleWith, int width, int height)
    : TGdiObject(::CreateCompatibleBitmap(compatibleWith, width, height), AutoDelete) {}
TBitmap::TBitmap(const TModule& module, TResId resId) : TGdiObject(module.LoadBitmap(resId), AutoDelete) {}
TBitmap::TBitmap(HBITMAP handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

bool TBitmap::GetObject(BITMAP& bitmap) const {
  return ::GetObjectW(GetHandle(), sizeof bitmap, &bitmap) == sizeof bitmap;
}

// Each accessor below makes its own GDI query through here, so Size() costs two.
BITMAP TBitmap::Info() const {
  BITMAP bitmap{};
  GetObject(bitmap);
  return bitmap;
}

int TBitmap::Width() const { return Info().bmWidth; }
int TBitmap::Height() const { return Info().bmHeight; }
int TBitmap::Planes() const { return Info().bmPlanes; }
int TBitmap::BitsPixel() const { return Info().bmBitsPixel; }

TRegion::TRegion() : TGdiObject(::CreateRectRgn(0, 0, 0, 0), AutoDelete) {}
TRegion::TRegion(const TRect& rect) : TGdiObject(::CreateRectRgnIndirect(&rect), AutoDelete) {}
TRegion::TRegion(HRGN handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

void TRegion::SetRect(const TRect& rect) { ::SetRectRgn(GetHandle(), rect.left, rect.top, rect.right, rect.bottom); }

bool TRegion::Contains(const TPoint& point) const { return ::PtInRegion(GetHandle(), point.x, point.y) != FALSE; }

// For a region that is not a rectangle this is the box around it, so a point inside the box may
// still fail Contains.
TRect TRegion::GetBounds() const {
  TRect bounds;
  ::GetRgnBox(GetHandle(), &bounds);
  return bounds;
}

}  // namespace OWL
