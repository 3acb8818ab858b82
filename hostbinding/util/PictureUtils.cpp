#include "hostbinding/util/PictureUtils.h"

#include <string>
#include <vector>

namespace {
constexpr DWORD kMaxDeviceEntry = 255;  // characters of the profile entry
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

HMETAFILE EnhToWinMetaFile(HDC reference, HENHMETAFILE metafile) {
  UINT bytes = GetWinMetaFileBits(metafile, 0, nullptr, MM_ANISOTROPIC, reference);
  if (bytes == 0) return nullptr;
  std::vector<BYTE> bits(bytes);
  if (GetWinMetaFileBits(metafile, bytes, bits.data(), MM_ANISOTROPIC, reference) == 0) return nullptr;
  return SetMetaFileBitsEx(bytes, bits.data());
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
