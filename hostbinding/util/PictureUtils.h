#pragma once
// Pictures and the printer: metafile conversion for picture copies, and a device context for
// the default printer.
#include <windows.h>

// cx = cx * HORZRES / (HORZSIZE * 100), cy likewise with the vertical values (a size in
// 0.01 mm to device units; integer arithmetic, multiplying first).
SIZE HiMetricToDevice(HDC dc, SIZE size);

// The enhanced metafile's bits converted for MM_ANISOTROPIC against the reference context,
// as a Windows metafile; null on failure.
HMETAFILE EnhToWinMetaFile(HDC reference, HENHMETAFILE metafile);
// The same, converting into a buffer of bytesTried first, and again at the size the conversion
// asks for only when the result did not fit (or bytesTried is 0).
HMETAFILE EnhToWinMetaFileTrying(HDC reference, HENHMETAFILE metafile, UINT bytesTried);

// A Windows metafile, deleted with the holder when owned.
class MetafileHolder {
 public:
  MetafileHolder(HMETAFILE metafile, bool owned) : metafile_(metafile), owned_(owned) {}
  MetafileHolder(const MetafileHolder&) = delete;
  MetafileHolder& operator=(const MetafileHolder&) = delete;
  ~MetafileHolder() {
    if (owned_ && metafile_) DeleteMetaFile(metafile_);
  }
  HMETAFILE Get() const { return metafile_; }

 private:
  HMETAFILE metafile_;
  bool owned_;
};

// A device context for the default printer of the "windows"/"device" profile entry; a screen
// device context when the entry is empty or names a printer that cannot be opened. The
// caller deletes it (DeleteDC).
HDC CreateDefaultPrinterDC();
// The same for a given profile entry ("device,driver,port").
HDC CreatePrinterDCFor(const wchar_t* deviceEntry);
