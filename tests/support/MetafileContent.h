#pragma once
// What an enhanced metafile draws, read through the system's own playback: the metafile is
// played record by record onto a bitmap of the picture's size (as a picture is shown), and
// each line and text it draws is taken with its points in that bitmap's pixels, whatever
// mapping the metafile set up. For tests that check what a picture shows, not its bytes.
#include <windows.h>

#include <string>
#include <vector>

namespace TestSupport {

// A line drawn: a poly-line, one part of a poly-poly-line, or a LineTo from the current
// position.
struct DrawnLine {
  std::vector<POINT> points;  // in pixels
  COLORREF colour;            // the pen's
  DWORD type;                 // the record's (EMR_POLYPOLYLINE16, EMR_LINETO, ...)
  size_t record;              // the record's place in the metafile, from 0
};

struct DrawnText {
  std::wstring text;
  POINT reference;  // the point the text was drawn at, in pixels
  // The text's cell as the metafile's font measures it, placed by the text alignment, in
  // pixels; for text drawn without escapement (rotated text gives its reference point).
  RECT box;
  int escapement;  // of the font, tenths of a degree
  size_t record;
};

struct MetafileContent {
  std::vector<DrawnLine> lines;
  std::vector<DrawnText> texts;
};

// The lines and texts of an enhanced metafile (its file's bytes) played onto width x height
// pixels. Empty when the bytes are no metafile.
MetafileContent ReadMetafileContent(const std::string& bytes, int width, int height);

}  // namespace TestSupport
