/*
 * Turns a build number into a stage wording and, unless the host answers S_OK, shows it in a
 * message box captioned with the module's internal name and file version. An empty text tells the
 * display step that there is nothing to show.
 */
#include "analysis/module/PreReleaseNotice.h"

#include <string>

#include "analysis/module/ModuleStrings.h"
#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/util/WindowUtils.h"
#include "platform/owl/Module.h"

namespace Vasora {
namespace {

// Upper bounds of the build-number bands, one past the last number of each.
constexpr WORD kDevelopmentBuildsEnd = 0x100;
constexpr WORD kAlphaBuildsEnd = 0x200;
constexpr WORD kBetaBuildsEnd = 0x300;
constexpr WORD kCandidateBuildsEnd = 0x400;
constexpr UINT kNoticeFlags = MB_OK | MB_ICONEXCLAMATION;

}  // namespace

std::wstring PreReleaseNoticeText(WORD buildNumber) {
  // The first bound above the number wins, so the tests must stay in ascending order: 0x1FF gives
  // alpha, 0x200 gives beta.
  const wchar_t* stage = buildNumber < kDevelopmentBuildsEnd ? L"a development"
                         : buildNumber < kAlphaBuildsEnd     ? L"an alpha"
                         : buildNumber < kBetaBuildsEnd      ? L"a beta"
                         : buildNumber < kCandidateBuildsEnd ? L"a final candidate"
                                                             : nullptr;
  if (!stage) return std::wstring();
  return std::wstring(L"Loading ") + stage +
         L" version of Vasora.\nThis preview version is company confidential.\nPlease do not distribute.";
}

void ShowPreReleaseNotice() {
  ZEF::IHostApplication* application = GetHostApplication();
  if (application && application->QueryPreReleaseNotice() == S_OK) return;
  OWL::TModuleVersionInfo version(ModuleInstance());
  std::wstring fileVersion = L"N/A";
  std::wstring internalName = L"N/A";
  // Set again on failure, so the caption reads N/A whatever the call left in the string.
  if (!version.GetFileVersion(fileVersion)) fileVersion = L"N/A";
  if (!version.GetInternalName(internalName)) internalName = L"N/A";
  const VS_FIXEDFILEINFO* fixed = version.GetFixedInfo();
  // Without fixed version info the number is 0, which falls in the development band, so the notice
  // still appears.
  WORD buildNumber = fixed ? LOWORD(fixed->dwFileVersionLS) : 0;
  std::wstring text = PreReleaseNoticeText(buildNumber);
  if (text.empty()) return;
  std::wstring caption = internalName + L" " + fileVersion;
  MVN::ShowMessageBox(GetTopmostWindow(), text.c_str(), caption.c_str(), kNoticeFlags);
}

}  // namespace Vasora
