/*
 * Plays an enhanced metafile into a memory bitmap and collects the lines and texts it draws, in
 * pixels. The system calls TakeRecord for each record; it plays the record first, so that the
 * context holds the pen, font and mapping the metafile has set up so far, and then reads the
 * drawing records against that state. One Playback, passed through the callback's data parameter,
 * gathers the results and counts the records.
 */
#include "tests/support/MetafileContent.h"

#include <cstddef>

namespace TestSupport {
namespace {

struct Playback {
  MetafileContent content;
  size_t record = 0;
};

// The colour of the pen selected into the context.
COLORREF PenColour(HDC dc) {
  HGDIOBJ pen = ::GetCurrentObject(dc, OBJ_PEN);
  if (::GetObjectType(pen) == OBJ_EXTPEN) {
    // An EXTLOGPEN ends in a style array of any length: read it whole.
    std::vector<BYTE> bytes(static_cast<size_t>(::GetObjectW(pen, 0, nullptr)));
    const int size = static_cast<int>(bytes.size());
    // A failed size query leaves the buffer empty, so this check returns before elpColor is read
    // from it.
    if (bytes.size() < offsetof(EXTLOGPEN, elpNumEntries) || !::GetObjectW(pen, size, bytes.data())) return CLR_INVALID;
    return reinterpret_cast<const EXTLOGPEN*>(bytes.data())->elpColor;
  }
  LOGPEN logical = {};
  return ::GetObjectW(pen, sizeof logical, &logical) ? logical.lopnColor : CLR_INVALID;
}

// Logical points of the context's current mapping (the metafile's own, over the playback's)
// as pixels.
std::vector<POINT> Pixels(HDC dc, std::vector<POINT> points) {
  // LPtoDP converts in place, with the mapping of this moment, so points must be converted before
  // a later record changes it.
  if (!points.empty()) ::LPtoDP(dc, points.data(), static_cast<int>(points.size()));
  return points;
}

// The record's arrays lie beyond the one element its structure declares: reached by their
// offset, not by indexing the declared array (which the compiler may take at its word).
template <typename Item, typename Record>
const Item* ArrayAt(const Record& record, size_t offset) {
  return reinterpret_cast<const Item*>(reinterpret_cast<const BYTE*>(&record) + offset);
}

template <typename Point>
std::vector<POINT> Logical(const Point* points, size_t count) {
  std::vector<POINT> logical(count);
  for (size_t i = 0; i < count; ++i) logical[i] = {points[i].x, points[i].y};
  return logical;
}

// Takes logical points and reads mapping and pen from the context, so it must run while the line's
// own record is the latest one played.
void AddLine(HDC dc, Playback& playback, DWORD type, std::vector<POINT> logical) {
  playback.content.lines.push_back({Pixels(dc, std::move(logical)), PenColour(dc), type, playback.record});
}

// A poly-poly-line's parts: the counts, then the points of every part one after another.
template <typename Record, typename Point>
void AddParts(HDC dc, Playback& playback, const ENHMETARECORD* record) {
  const auto& parts = *reinterpret_cast<const Record*>(record);
  const DWORD* counts = ArrayAt<DWORD>(parts, offsetof(Record, aPolyCounts));
  // The points start after all nPolys counts. With counts {2, 3} they begin 8 bytes past
  // aPolyCounts; the first line takes points 0 and 1, the second points 2 to 4.
  const Point* points = ArrayAt<Point>(parts, offsetof(Record, aPolyCounts) + parts.nPolys * sizeof(DWORD));
  for (DWORD part = 0; part < parts.nPolys; ++part) {
    AddLine(dc, playback, record->iType, Logical(points, counts[part]));
    points += counts[part];
  }
}

void AddText(HDC dc, Playback& playback, const ENHMETARECORD* record) {
  const auto& drawn = *reinterpret_cast<const EMREXTTEXTOUTW*>(record);
  // offString counts bytes from the start of the record, not from emrtext.
  const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + drawn.emrtext.offString);
  DrawnText text;
  text.text.assign(chars, drawn.emrtext.nChars);
  text.record = playback.record;
  LOGFONTW font = {};
  ::GetObjectW(::GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
  text.escapement = font.lfEscapement;
  const POINT reference = {drawn.emrtext.ptlReference.x, drawn.emrtext.ptlReference.y};
  text.reference = Pixels(dc, {reference})[0];
  // An empty box at the reference point, which stays when the font is rotated or measuring fails.
  text.box = {text.reference.x, text.reference.y, text.reference.x, text.reference.y};
  SIZE size = {};
  TEXTMETRICW metrics = {};
  if (font.lfEscapement == 0 && ::GetTextExtentPoint32W(dc, chars, static_cast<int>(drawn.emrtext.nChars), &size) &&
      ::GetTextMetricsW(dc, &metrics)) {
    const UINT align = ::GetTextAlign(dc);
    POINT corner = reference;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole mask is compared and centring
    // is tested first. Centred text 50 wide at x 200 starts at 175. TA_BASELINE (24) and TA_BOTTOM
    // (8) overlap in the same way below.
    if ((align & TA_CENTER) == TA_CENTER)
      corner.x -= size.cx / 2;
    else if (align & TA_RIGHT)
      corner.x -= size.cx;
    if ((align & TA_BASELINE) == TA_BASELINE)
      corner.y -= metrics.tmAscent;
    else if (align & TA_BOTTOM)
      corner.y -= size.cy;
    // Extent and metrics are in logical units, so the corner is shifted before both corners are
    // converted to pixels.
    const std::vector<POINT> box = Pixels(dc, {corner, {corner.x + size.cx, corner.y + size.cy}});
    text.box = {box[0].x, box[0].y, box[1].x, box[1].y};
  }
  playback.content.texts.push_back(std::move(text));
}

int CALLBACK TakeRecord(HDC dc, HANDLETABLE* objects, const ENHMETARECORD* record, int objectCount, LPARAM data) {
  auto& playback = *reinterpret_cast<Playback*>(data);
  // Read before the record is played, because LineTo and PolylineTo move the current position to
  // their end and the line's start would be lost.
  POINT position = {};
  ::GetCurrentPositionEx(dc, &position);
  ::PlayEnhMetaFileRecord(dc, objects, record, static_cast<UINT>(objectCount));
  switch (record->iType) {
    case EMR_POLYLINE16: {
      const auto& line = *reinterpret_cast<const EMRPOLYLINE16*>(record);
      AddLine(dc, playback, record->iType, Logical(ArrayAt<POINTS>(line, offsetof(EMRPOLYLINE16, apts)), line.cpts));
      break;
    }
    case EMR_POLYLINE: {
      const auto& line = *reinterpret_cast<const EMRPOLYLINE*>(record);
      AddLine(dc, playback, record->iType, Logical(ArrayAt<POINTL>(line, offsetof(EMRPOLYLINE, aptl)), line.cptl));
      break;
    }
    case EMR_POLYLINETO16: {
      const auto& line = *reinterpret_cast<const EMRPOLYLINETO16*>(record);
      std::vector<POINT> points = Logical(ArrayAt<POINTS>(line, offsetof(EMRPOLYLINETO16, apts)), line.cpts);
      // The record holds just the points after the current position, so a record of 3 points
      // becomes a line of 4.
      points.insert(points.begin(), position);
      AddLine(dc, playback, record->iType, std::move(points));
      break;
    }
    case EMR_POLYPOLYLINE16: AddParts<EMRPOLYPOLYLINE16, POINTS>(dc, playback, record); break;
    case EMR_POLYPOLYLINE: AddParts<EMRPOLYPOLYLINE, POINTL>(dc, playback, record); break;
    case EMR_LINETO: {
      const auto& line = *reinterpret_cast<const EMRLINETO*>(record);
      AddLine(dc, playback, record->iType, {position, {line.ptl.x, line.ptl.y}});
      break;
    }
    case EMR_EXTTEXTOUTW: AddText(dc, playback, record); break;
    default: break;
  }
  // Counts records of every type, also those not collected, so the stored numbers are places in
  // the whole metafile.
  ++playback.record;
  // A nonzero result keeps the enumeration going.
  return 1;
}

}  // namespace

MetafileContent ReadMetafileContent(const std::string& bytes, int width, int height) {
  Playback playback;
  HENHMETAFILE metafile =
      ::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  if (!metafile) return {};
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made compatible with the screen, because a new memory context holds a 1 x 1 monochrome bitmap
  // and would pass its monochrome format on.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  // Kept so that the bitmap can be selected out again before it is deleted.
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  const RECT area = {0, 0, width, height};
  ::EnumEnhMetaFile(dc, metafile, &TakeRecord, &playback, &area);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DeleteEnhMetaFile(metafile);
  return std::move(playback.content);
}

}  // namespace TestSupport
