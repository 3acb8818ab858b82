#pragma once
// The face of a font that has to scale or turn. "MS Shell Dlg", the face of the dialogs and of
// the default GUI font, can name a bitmap font (on this platform Wine's MS Sans Serif, the face
// the dialog templates are laid out in), which comes in three sizes and does not turn: text in
// it on a printer, in a metafile played at another size or turned upright would be drawn at
// the wrong size or flat. Such a font takes the shell's TrueType face in its place.
#include <windows.h>

namespace MVN {

// The shell's TrueType user-interface face.
inline constexpr wchar_t kShellTrueTypeFace[] = L"MS Shell Dlg 2";

// Whether the font the description makes is a TrueType font (realized on the screen).
bool IsTrueType(const LOGFONTW& font);
// Gives font the shell's TrueType face when the face it names is a bitmap font; a TrueType
// face stays.
void UseTrueTypeFace(LOGFONTW& font);

}  // namespace MVN
