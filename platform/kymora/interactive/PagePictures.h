#pragma once
// The pages of a printout as PNG pictures, for a user without a printer: the save dialog
// that names them, and the files. One page goes into the file chosen; several go beside it
// as NAME-1.png, NAME-2.png, ... Every file is written under a temporary name in its folder
// and all are moved into place only when each one was written (OutputSet.h), so a failure
// never leaves a page cut short.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/zef/PrintDriver.h"

namespace Kymora {

// The file the user names in the save dialog, starting from a name made of the printout's
// title; empty when cancelled.
std::wstring AskPicturesFile(HWND owner, const std::wstring& title);
// The names the pages go to.
std::vector<std::wstring> PageFileNames(const std::wstring& path, size_t pages);
// Writes the pages (GDI+ started); throws BadInput naming the file that cannot be written and
// the system's reason.
void SavePagesAsPng(const std::vector<ZefStandIn::PageImage>& pages, const std::wstring& path);

}  // namespace Kymora
