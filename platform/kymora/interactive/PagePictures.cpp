/*
 * Turns printed pages into PNG files. The path from the save dialog is split into folder and name,
 * PageFileNames makes one name per page, and the encoded pages are collected in an OutputSet that
 * is committed once all are in.
 */
#include "platform/kymora/interactive/PagePictures.h"

#include <commdlg.h>

#include <cwchar>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/OutputSet.h"
#include "platform/kymora/PngEncoding.h"

namespace Kymora {
namespace {

constexpr wchar_t kPicturesDialogTitle[] = L"Save Pages as PNG";
constexpr wchar_t kExtension[] = L".png";

size_t NameStart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

}  // namespace

std::wstring AskPicturesFile(HWND owner, const std::wstring& title) {
  // The title without the characters a file name cannot hold.
  std::wstring name;
  for (wchar_t c : title) name += std::wcschr(L"\\/:*?\"<>|", c) ? L'-' : c;
  if (name.empty()) name = L"Printout";
  wchar_t file[MAX_PATH] = {};
  // At most MAX_PATH - 1 characters are copied, so the zeroed array keeps its end mark.
  name.copy(file, MAX_PATH - 1);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"PNG pictures (*.png)\0*.png\0";
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = kPicturesDialogTitle;
  dialog.lpstrDefExt = L"png";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  return ::GetSaveFileNameW(&dialog) ? std::wstring(file) : std::wstring();
}

std::vector<std::wstring> PageFileNames(const std::wstring& path, size_t pages) {
  if (pages == 1) return {path};
  const size_t start = NameStart(path);
  size_t dot = path.find_last_of(L'.');
  // A dot before the name belongs to a folder: "out.v2\page" has no extension, so its pages become
  // "page-1.png" and so on in that folder.
  if (dot == std::wstring::npos || dot < start) dot = path.size();
  std::vector<std::wstring> names;
  for (size_t page = 1; page <= pages; ++page)
    names.push_back(path.substr(0, dot) + L"-" + std::to_wstring(page) + (dot < path.size() ? path.substr(dot) : kExtension));
  return names;
}

void SavePagesAsPng(const std::vector<ZefStandIn::PageImage>& pages, const std::wstring& path) {
  const size_t start = NameStart(path);
  // A bare name has no folder part, and the current folder is used.
  OutputSet files(UserPath::Resolve(start ? path.substr(0, start) : L"."));
  const std::vector<std::wstring> names = PageFileNames(path, pages.size());
  // The names share the folder part of path, so start cuts each at its own name.
  for (size_t i = 0; i < pages.size(); ++i)
    files.Add(names[i].substr(start), PngBytes(pages[i].DibPixels().data(), pages[i].Width(), pages[i].Height()));
  files.Commit();
}

}  // namespace Kymora
