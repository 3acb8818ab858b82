/*
 * Draws through a device context handle and puts the context back in order before the handle goes.
 * SelectTracked remembers the first object replaced in each slot, and RestoreObjects selects those
 * back. Derived destructors run before TDC's, so they restore while the handle still lives and
 * then release it; the base's own restore finds the slots empty. The preview context adds a
 * coordinate mapping, and the metafile classes pass a finished recording on as an owned handle.
 */
#include "platform/owl/DC.h"

#include <cwchar>
#include <utility>

namespace OWL {

namespace {

// A negative length, not just -1, means NUL-terminated; the text must then not be null.
int TextLength(const wchar_t* text, int length) {
  return length >= 0 ? length : static_cast<int>(wcslen(text));
}

}  // namespace

TDC::~TDC() { RestoreObjects(); }

void TDC::SelectTracked(HGDIOBJ object) {
  HGDIOBJ* original = nullptr;
  // The object's type picks the slot; a null handle has no type and ends in the default case.
  switch (::GetObjectType(object)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      original = &originalPen_;
      break;
    case OBJ_BRUSH:
      original = &originalBrush_;
      break;
    case OBJ_FONT:
      original = &originalFont_;
      break;
    case OBJ_BITMAP:
      original = &originalBitmap_;
      break;
    default:
      return;  // not a selectable object: nothing selected, nothing to restore
  }
  HGDIOBJ previous = ::SelectObject(handle_, object);
  // Only the first replaced object counts: after selecting pen A and then pen B, the slot still
  // holds the context's initial pen, so restoring frees both A and B for deletion. A failed
  // selection must not fill the slot.
  if (!*original && previous && previous != HGDI_ERROR) *original = previous;
}

void TDC::Restore(HGDIOBJ& original) {
  if (!original) return;
  ::SelectObject(handle_, original);
  // An empty slot makes a second restore harmless and lets the next selection record its original
  // afresh.
  original = nullptr;
}

void TDC::RestoreObjects() {
  RestorePen();
  RestoreBrush();
  RestoreFont();
  RestoreBitmap();
}

namespace {

// The Win32 calls that set a point or size and report the old one.
template <class Value, class Call>
Value Exchange(Call call, HDC dc, int x, int y) {
  Value old;
  // The origin and extent calls share this shape, so one template serves both points and sizes.
  call(dc, x, y, &old);
  return old;
}

}  // namespace

TPoint TDC::SetWindowOrg(const TPoint& origin) const {
  return Exchange<TPoint>(::SetWindowOrgEx, handle_, origin.x, origin.y);
}
TPoint TDC::SetViewportOrg(const TPoint& origin) const {
  return Exchange<TPoint>(::SetViewportOrgEx, handle_, origin.x, origin.y);
}
TPoint TDC::OffsetWindowOrg(const TPoint& delta) const {
  return Exchange<TPoint>(::OffsetWindowOrgEx, handle_, delta.x, delta.y);
}
TPoint TDC::OffsetViewportOrg(const TPoint& delta) const {
  return Exchange<TPoint>(::OffsetViewportOrgEx, handle_, delta.x, delta.y);
}
TSize TDC::SetWindowExt(const TSize& extent) const {
  return Exchange<TSize>(::SetWindowExtEx, handle_, extent.cx, extent.cy);
}
TSize TDC::SetViewportExt(const TSize& extent) const {
  return Exchange<TSize>(::SetViewportExtEx, handle_, extent.cx, extent.cy);
}

TPoint TDC::GetWindowOrg() const {
  TPoint origin;
  ::GetWindowOrgEx(handle_, &origin);
  return origin;
}

TPoint TDC::GetViewportOrg() const {
  TPoint origin;
  ::GetViewportOrgEx(handle_, &origin);
  return origin;
}

int TDC::IntersectClipRect(const TRect& rect) const {
  return ::IntersectClipRect(handle_, rect.left, rect.top, rect.right, rect.bottom);
}

int TDC::ExcludeClipRect(const TRect& rect) const {
  return ::ExcludeClipRect(handle_, rect.left, rect.top, rect.right, rect.bottom);
}

bool TDC::Rectangle(const TRect& rect) const {
  return ::Rectangle(handle_, rect.left, rect.top, rect.right, rect.bottom) != FALSE;
}

bool TDC::Ellipse(const TRect& rect) const {
  return ::Ellipse(handle_, rect.left, rect.top, rect.right, rect.bottom) != FALSE;
}

bool TDC::PatBlt(const TRect& rect, DWORD rop) const {
  // PatBlt wants a size where Rectangle and Ellipse want the opposite corner: (10, 10) to (30, 20)
  // goes in as 20 by 10.
  return ::PatBlt(handle_, rect.left, rect.top, rect.Width(), rect.Height(), rop) != FALSE;
}

bool TDC::BitBlt(int x, int y, int width, int height, const TDC& source, int sourceX, int sourceY,
                 DWORD rop) const {
  return ::BitBlt(handle_, x, y, width, height, source, sourceX, sourceY, rop) != FALSE;
}

bool TDC::BitBlt(const TRect& dest, const TDC& source, const TPoint& sourceOrigin, DWORD rop) const {
  return BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), source, sourceOrigin.x, sourceOrigin.y, rop);
}

bool TDC::StretchBlt(const TRect& dest, const TDC& source, const TRect& sourceRect, DWORD rop) const {
  return ::StretchBlt(handle_, dest.left, dest.top, dest.Width(), dest.Height(), source, sourceRect.left,
                      sourceRect.top, sourceRect.Width(), sourceRect.Height(), rop) != FALSE;
}

bool TDC::DrawFrameControl(const TRect& rect, UINT type, UINT state) const {
  // The system call takes a writable rectangle, so it gets a copy and the caller's stays const.
  TRect area = rect;
  return ::DrawFrameControl(handle_, &area, type, state) != FALSE;
}

bool TDC::TextOut(int x, int y, const wchar_t* text, int length) const {
  return ::TextOutW(handle_, x, y, text, TextLength(text, length)) != FALSE;
}

bool TDC::ExtTextOut(int x, int y, UINT options, const TRect* rect, const wchar_t* text, int length) const {
  return ::ExtTextOutW(handle_, x, y, options, rect, text, TextLength(text, length), nullptr) != FALSE;
}

int TDC::DrawText(const wchar_t* text, int length, TRect& rect, UINT format) const {
  // DrawTextW understands -1 itself, so the length goes through unchanged. With DT_CALCRECT it
  // writes the measured size into rect.
  return ::DrawTextW(handle_, text, length, &rect, format);
}

TSize TDC::GetTextExtent(const wchar_t* text, int length) const {
  TSize extent;
  ::GetTextExtentPoint32W(handle_, text, TextLength(text, length), &extent);
  return extent;
}

TWindowDC::TWindowDC(HWND window) : TDC(::GetWindowDC(window)), window_(window) {}

TWindowDC::~TWindowDC() {
  RestoreObjects();
  // ReleaseDC needs the window the context came from, which is null for the screen.
  if (handle_) ::ReleaseDC(window_, handle_);
}

// BeginPaint must wait for the body: called in the TDC initializer, it would fill Ps before the
// member's own initializer zeroes it again.
TPaintDC::TPaintDC(HWND window) : TDC(nullptr), window_(window) { handle_ = ::BeginPaint(window, &Ps); }

TPaintDC::~TPaintDC() {
  RestoreObjects();
  ::EndPaint(window_, &Ps);
}

TMemoryDC::~TMemoryDC() {
  RestoreObjects();
  // A created context is deleted, whereas one from GetDC is released.
  if (handle_) ::DeleteDC(handle_);
}

TPrintDC::TPrintDC(const wchar_t* driver, const wchar_t* device, const DEVMODEW* initData)
    : TDC(::CreateDCW(driver, device, nullptr, initData)), owned_(true) {}

TPrintDC::~TPrintDC() {
  RestoreObjects();
  // A context over a given handle still restores its selections but leaves the handle alive.
  if (owned_ && handle_) ::DeleteDC(handle_);
}

// Returns the print job's id, which is above zero, or zero or less on failure.
int TPrintDC::StartDoc(const wchar_t* docName, const wchar_t* output) const {
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName;
  info.lpszOutput = output;
  return ::StartDocW(handle_, &info);
}

TPrintPreviewDC::TPrintPreviewDC(HDC previewHandle, const TPrintDC& printer, const TRect& previewArea)
    : TDC(previewHandle), printer_(printer), savedState_(::SaveDC(previewHandle)) {
  // The mode comes first because the fixed mapping modes ignore extents. With a 4800 x 6600 page
  // and a 480 x 660 area at (20, 10), the logical point (2400, 3300) lands at (20 + 240, 10 + 330)
  // = (260, 340).
  SetMapMode(MM_ANISOTROPIC);
  SetWindowOrg(TPoint(0, 0));
  SetWindowExt(printer.GetPageSize());
  SetViewportOrg(previewArea.TopLeft());
  SetViewportExt(previewArea.Size());
}

TPrintPreviewDC::~TPrintPreviewDC() {
  RestoreObjects();
  ::RestoreDC(handle_, savedState_);
}

TEnhMetaFile::TEnhMetaFile(TEnhMetaFile&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
  // The source gives up the handle, or both destructors would delete the same metafile.
  other.handle_ = nullptr;
  other.owned_ = false;
}

TEnhMetaFile& TEnhMetaFile::operator=(TEnhMetaFile&& other) noexcept {
  // Without this test, a move onto itself would delete the handle and then keep it.
  if (this != &other) {
    if (owned_ && handle_) ::DeleteEnhMetaFile(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TEnhMetaFile::~TEnhMetaFile() {
  if (owned_ && handle_) ::DeleteEnhMetaFile(handle_);
}

// The wrapper keeps the handle for reading, but the caller must now see to its deletion.
HENHMETAFILE TEnhMetaFile::Release() {
  owned_ = false;
  return handle_;
}

bool TEnhMetaFile::GetHeader(ENHMETAHEADER& header) const {
  // The call returns the number of bytes copied, so a failure or a short header gives false.
  return ::GetEnhMetaFileHeader(handle_, sizeof header, &header) == sizeof header;
}

TMetaFileDC::TMetaFileDC(HDC reference, const TRect* frame, const wchar_t* fileName, const wchar_t* description)
    : TDC(::CreateEnhMetaFileW(reference, fileName, frame, description)) {}

TMetaFileDC::~TMetaFileDC() {
  // A null handle means that Close has already run or that creation failed.
  if (handle_) Close();  // the recording is dropped with the returned wrapper
}

TEnhMetaFile TMetaFileDC::Close() {
  // Closing ends the context's handle, so the originals must go back first.
  RestoreObjects();
  HENHMETAFILE metafile = handle_ ? ::CloseEnhMetaFile(handle_) : nullptr;
  // Keeps the destructor from closing again.
  handle_ = nullptr;
  return TEnhMetaFile(metafile, AutoDelete);
}

}  // namespace OWL
