#include "hostbinding/util/PictureUtils.h"

#include <climits>
#include <memory>
#include <string>

namespace {
constexpr DWORD kMaxDeviceEntry = 255;  // characters of the profile entry
// Room for the Windows metafile's header and records beyond twice the enhanced metafile.
constexpr UINT kConversionSlackBytes = 64 * 1024;
}

SIZE HiMetricToDevice(HDC dc, SIZE size) {
  int horizontalSize = GetDeviceCaps(dc, HORZSIZE), verticalSize = GetDeviceCaps(dc, VERTSIZE);
  // Integer arithmetic, multiplying first (no rounding).
  if (horizontalSize > 0)
    size.cx = static_cast<LONG>(static_cast<LONGLONG>(size.cx) * GetDeviceCaps(dc, HORZRES) / (horizontalSize * 100));
  if (verticalSize > 0)
    size.cy = static_cast<LONG>(static_cast<LONGLONG>(size.cy) * GetDeviceCaps(dc, VERTRES) / (verticalSize * 100));
  return size;
}

HMETAFILE EnhToWinMetaFileTrying(HDC reference, HENHMETAFILE metafile, UINT bytesTried) {
  // Each call plays every record of the enhanced metafile. A buffer the result fits in gets it
  // in one call; only a result that may not have fit asks for its size and converts again.
  std::unique_ptr<BYTE[]> bits(new BYTE[bytesTried ? bytesTried : 1]);
  UINT bytes = bytesTried ? GetWinMetaFileBits(metafile, bytesTried, bits.get(), MM_ANISOTROPIC, reference) : 0;
  if (bytes == 0 || bytes >= bytesTried) {
    bytes = GetWinMetaFileBits(metafile, 0, nullptr, MM_ANISOTROPIC, reference);
    if (bytes == 0) return nullptr;
    bits.reset(new BYTE[bytes]);
    if (GetWinMetaFileBits(metafile, bytes, bits.get(), MM_ANISOTROPIC, reference) == 0) return nullptr;
  }
  return SetMetaFileBitsEx(bytes, bits.get());
}

HMETAFILE EnhToWinMetaFile(HDC reference, HENHMETAFILE metafile) {
  // The Windows metafile carries the enhanced one whole (as comments) besides its own records,
  // which are rarely larger than the enhanced ones.
  const UINT enhancedBytes = GetEnhMetaFileBits(metafile, 0, nullptr);
  const UINT tried =
      enhancedBytes > (UINT_MAX - kConversionSlackBytes) / 2 ? 0 : enhancedBytes * 2 + kConversionSlackBytes;
  return EnhToWinMetaFileTrying(reference, metafile, tried);
}

HDC CreatePrinterDCFor(const wchar_t* deviceEntry) {
  std::wstring entry = deviceEntry ? deviceEntry : L"";
  HDC dc = nullptr;
  if (!entry.empty()) {
    size_t comma = entry.find(L',');
    std::wstring device = entry.substr(0, comma);
    std::wstring driver;
    if (comma != std::wstring::npos) {
      size_t next = entry.find(L',', comma + 1);
      driver = entry.substr(comma + 1, next == std::wstring::npos ? std::wstring::npos : next - comma - 1);
    }
    dc = CreateDCW(driver.c_str(), device.c_str(), nullptr, nullptr);
  }
  // A printer that cannot be opened falls back to the screen, as an empty entry does.
  return dc ? dc : CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
}

HDC CreateDefaultPrinterDC() {
  wchar_t entry[kMaxDeviceEntry + 1] = {};
  GetProfileStringW(L"windows", L"device", L"", entry, kMaxDeviceEntry + 1);
  return CreatePrinterDCFor(entry);
}
