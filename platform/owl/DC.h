#pragma once
// Device contexts. TDC wraps a handle it does not own and keeps track of what it selects:
// the first pen, brush, font and bitmap it replaces are the originals, which RestoreObjects
// (and the destructor) select back. The derived classes own their handle and release it
// the way it was obtained, after restoring the originals.
#include <windows.h>

#include "platform/owl/Color.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Geometry.h"

namespace OWL {

class TDC {
 public:
  explicit TDC(HDC handle) : handle_(handle) {}
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;
  virtual ~TDC();

  HDC GetHDC() const { return handle_; }
  operator HDC() const { return handle_; }
  // The context that answers questions about the device (metrics, capabilities): the
  // printer for a print preview, else the context itself.
  virtual HDC GetAttributeHDC() const { return handle_; }

  // Selections. The object must outlive its selection; declare it before the context, or
  // restore before it goes.
  void SelectObject(const TPen& pen) { SelectTracked(pen.GetHandle()); }
  void SelectObject(const TBrush& brush) { SelectTracked(brush.GetHandle()); }
  void SelectObject(const TFont& font) { SelectTracked(font.GetHandle()); }
  void SelectObject(const TBitmap& bitmap) { SelectTracked(bitmap.GetHandle()); }
  void SelectStockObject(int stockObject) { SelectTracked(::GetStockObject(stockObject)); }
  void RestorePen() { Restore(originalPen_); }
  void RestoreBrush() { Restore(originalBrush_); }
  void RestoreFont() { Restore(originalFont_); }
  void RestoreBitmap() { Restore(originalBitmap_); }
  void RestoreObjects();

  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(GetAttributeHDC(), index); }

  // State and coordinates.
  int SaveDC() const { return ::SaveDC(handle_); }
  bool RestoreDC(int savedDC = -1) const { return ::RestoreDC(handle_, savedDC) != FALSE; }
  int SetMapMode(int mode) const { return ::SetMapMode(handle_, mode); }
  TPoint SetWindowOrg(const TPoint& origin) const;
  TPoint SetViewportOrg(const TPoint& origin) const;
  TPoint OffsetWindowOrg(const TPoint& delta) const;
  TPoint OffsetViewportOrg(const TPoint& delta) const;
  TPoint GetWindowOrg() const;
  TPoint GetViewportOrg() const;
  TSize SetWindowExt(const TSize& extent) const;
  TSize SetViewportExt(const TSize& extent) const;
  bool DPtoLP(TPoint* points, int count = 1) const { return ::DPtoLP(handle_, points, count) != FALSE; }
  bool LPtoDP(TPoint* points, int count = 1) const { return ::LPtoDP(handle_, points, count) != FALSE; }

  // Clipping.
  int IntersectClipRect(const TRect& rect) const;
  int ExcludeClipRect(const TRect& rect) const;
  int SelectClipRgn(const TRegion& region) const { return ::SelectClipRgn(handle_, region); }
  int GetClipBox(TRect& rect) const { return ::GetClipBox(handle_, &rect); }
  bool RectVisible(const TRect& rect) const { return ::RectVisible(handle_, &rect) != FALSE; }
  // Path clipping: the figure drawn between BeginPath and EndPath becomes the clip region.
  bool BeginPath() const { return ::BeginPath(handle_) != FALSE; }
  bool EndPath() const { return ::EndPath(handle_) != FALSE; }
  bool CloseFigure() const { return ::CloseFigure(handle_) != FALSE; }
  bool SelectClipPath(int mode) const { return ::SelectClipPath(handle_, mode) != FALSE; }
  // ExtSelectClipRgn with no region: the clip region goes.
  int RemoveClipRegion() const { return ::ExtSelectClipRgn(handle_, nullptr, RGN_COPY); }

  // Colours and modes.
  TColor SetTextColor(TColor color) const { return ::SetTextColor(handle_, color); }
  TColor SetBkColor(TColor color) const { return ::SetBkColor(handle_, color); }
  int SetBkMode(int mode) const { return ::SetBkMode(handle_, mode); }
  UINT SetTextAlign(UINT flags) const { return ::SetTextAlign(handle_, flags); }
  int SetROP2(int mode) const { return ::SetROP2(handle_, mode); }
  int SetStretchBltMode(int mode) const { return ::SetStretchBltMode(handle_, mode); }
  TColor GetPixel(int x, int y) const { return ::GetPixel(handle_, x, y); }
  TColor GetPixel(const TPoint& point) const { return GetPixel(point.x, point.y); }
  TColor SetPixel(int x, int y, TColor color) const { return ::SetPixel(handle_, x, y, color); }

  // Drawing.
  bool MoveTo(int x, int y) const { return ::MoveToEx(handle_, x, y, nullptr) != FALSE; }
  bool MoveTo(const TPoint& point) const { return MoveTo(point.x, point.y); }
  bool LineTo(int x, int y) const { return ::LineTo(handle_, x, y) != FALSE; }
  bool LineTo(const TPoint& point) const { return LineTo(point.x, point.y); }
  bool Polyline(const TPoint* points, int count) const { return ::Polyline(handle_, points, count) != FALSE; }
  bool Polygon(const TPoint* points, int count) const { return ::Polygon(handle_, points, count) != FALSE; }
  bool Rectangle(const TRect& rect) const;
  bool Ellipse(const TRect& rect) const;
  bool FillRect(const TRect& rect, const TBrush& brush) const { return ::FillRect(handle_, &rect, brush) != 0; }
  bool FrameRect(const TRect& rect, const TBrush& brush) const { return ::FrameRect(handle_, &rect, brush) != 0; }
  bool FillRgn(const TRegion& region, const TBrush& brush) const { return ::FillRgn(handle_, region, brush) != 0; }
  bool PatBlt(const TRect& rect, DWORD rop = PATCOPY) const;
  bool BitBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY,
              DWORD rop = SRCCOPY) const;
  bool BitBlt(const TRect& dest, const TDC& source, const TPoint& sourceOrigin, DWORD rop = SRCCOPY) const;
  bool StretchBlt(const TRect& dest, const TDC& source, const TRect& sourceRect, DWORD rop = SRCCOPY) const;
  bool DrawFocusRect(const TRect& rect) const { return ::DrawFocusRect(handle_, &rect) != FALSE; }
  bool DrawFrameControl(const TRect& rect, UINT type, UINT state) const;

  // Text; a length of -1 stands for a NUL-terminated text.
  bool TextOut(int x, int y, const wchar_t* text, int length = -1) const;
  bool TextOut(const TPoint& point, const wchar_t* text, int length = -1) const {
    return TextOut(point.x, point.y, text, length);
  }
  bool ExtTextOut(int x, int y, UINT options, const TRect* rect, const wchar_t* text, int length = -1) const;
  int DrawText(const wchar_t* text, int length, TRect& rect, UINT format) const;
  TSize GetTextExtent(const wchar_t* text, int length = -1) const;
  bool GetTextMetrics(TEXTMETRICW& metrics) const { return ::GetTextMetricsW(handle_, &metrics) != FALSE; }

 protected:
  HDC handle_;  // owners release it in their destructors, after RestoreObjects

 private:
  void SelectTracked(HGDIOBJ object);
  void Restore(HGDIOBJ& original);

  HGDIOBJ originalPen_ = nullptr;
  HGDIOBJ originalBrush_ = nullptr;
  HGDIOBJ originalFont_ = nullptr;
  HGDIOBJ originalBitmap_ = nullptr;
};

// Contexts from GetDC/GetWindowDC, released with ReleaseDC.
class TWindowDC : public TDC {
 public:
  explicit TWindowDC(HWND window);  // the whole window, frame included
  ~TWindowDC() override;

 protected:
  TWindowDC(HWND window, HDC handle) : TDC(handle), window_(window) {}

 private:
  HWND window_;
};

class TClientDC : public TWindowDC {
 public:
  explicit TClientDC(HWND window) : TWindowDC(window, ::GetDC(window)) {}
};

class TScreenDC : public TWindowDC {
 public:
  TScreenDC() : TWindowDC(nullptr, ::GetDC(nullptr)) {}
};

// The context of a WM_PAINT: BeginPaint here, EndPaint in the destructor.
class TPaintDC : public TDC {
 public:
  explicit TPaintDC(HWND window);
  ~TPaintDC() override;

  PAINTSTRUCT Ps{};

 private:
  HWND window_;
};

// A memory context compatible with another context (the screen by default).
class TMemoryDC : public TDC {
 public:
  TMemoryDC() : TDC(::CreateCompatibleDC(nullptr)) {}
  explicit TMemoryDC(HDC compatibleWith) : TDC(::CreateCompatibleDC(compatibleWith)) {}
  ~TMemoryDC() override;
};

// A printer context. Over a given handle it owns nothing (the host's print driver does);
// made from a driver and device name it owns its handle.
class TPrintDC : public TDC {
 public:
  explicit TPrintDC(HDC handle) : TDC(handle), owned_(false) {}
  TPrintDC(const wchar_t* driver, const wchar_t* device, const DEVMODEW* initData = nullptr);
  ~TPrintDC() override;

  int StartDoc(const wchar_t* docName, const wchar_t* output = nullptr) const;
  int StartPage() const { return ::StartPage(handle_); }
  int EndPage() const { return ::EndPage(handle_); }
  int EndDoc() const { return ::EndDoc(handle_); }
  int AbortDoc() const { return ::AbortDoc(handle_); }
  // The printable page in device units (HORZRES x VERTRES).
  TSize GetPageSize() const { return TSize(GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)); }

 private:
  bool owned_;
};

// Draws a printer's page onto an area of another context (a preview window, a bitmap):
// logical coordinates are the printer's device units, mapped onto the area, and device
// questions go to the printer. Owns neither handle (the printer object must outlive it);
// the mapping is undone at the end.
class TPrintPreviewDC : public TDC {
 public:
  TPrintPreviewDC(HDC previewHandle, const TPrintDC& printer, const TRect& previewArea);
  ~TPrintPreviewDC() override;

  HDC GetAttributeHDC() const override { return printer_.GetHDC(); }

 private:
  const TPrintDC& printer_;
  int savedState_;
};

// An enhanced metafile, deleted with its wrapper unless released (to the clipboard, say).
class TEnhMetaFile {
 public:
  TEnhMetaFile(HENHMETAFILE handle, TAutoDelete autoDelete) : handle_(handle), owned_(autoDelete == AutoDelete) {}
  TEnhMetaFile(TEnhMetaFile&& other) noexcept;
  TEnhMetaFile& operator=(TEnhMetaFile&& other) noexcept;
  TEnhMetaFile(const TEnhMetaFile&) = delete;
  TEnhMetaFile& operator=(const TEnhMetaFile&) = delete;
  ~TEnhMetaFile();

  HENHMETAFILE GetHandle() const { return handle_; }
  bool IsValid() const { return handle_ != nullptr; }
  HENHMETAFILE Release();
  bool PlayOnto(HDC dc, const TRect& rect) const { return ::PlayEnhMetaFile(dc, handle_, &rect) != FALSE; }
  bool GetHeader(ENHMETAHEADER& header) const;

 private:
  HENHMETAFILE handle_;
  bool owned_;
};

// A context that records into an enhanced metafile. The frame is in 0.01 mm; none lets
// GDI compute it from what is drawn.
class TMetaFileDC : public TDC {
 public:
  explicit TMetaFileDC(HDC reference, const TRect* frame = nullptr, const wchar_t* fileName = nullptr,
                       const wchar_t* description = nullptr);
  ~TMetaFileDC() override;  // a metafile never closed is discarded

  // Ends the recording and hands over the metafile; the context is unusable afterwards.
  TEnhMetaFile Close();
};

}  // namespace OWL
