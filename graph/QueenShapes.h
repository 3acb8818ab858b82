#pragma once
// The concrete Queens: a square, vertical and horizontal lines across the plot area, such
// lines with their value written beside the area, and the sides of a selection box, which run
// only between the two sides across them. A line Queen is written once for both directions
// (QueenLine<LineAxis>); the named classes are its two instances.
#include <string>

#include "graph/Queen.h"

namespace MGraph1 {

// The label text of a value: general format with precision significant digits.
std::wstring FormatLabelValue(int precision, double value);

class QueenBlob : public Queen {
 public:
  // Half the side of the square, in pixels (the square is 2 x 5 + 1 wide).
  static constexpr int kHalfSide = 5;

  explicit QueenBlob(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;

  std::wstring name;

 protected:
  // Data to device pixels with the layer's transforms (truncated), and without the area's
  // origin (not truncated), as hit distances use them.
  int PixelX(double v, const OWL::TRect& area) const;
  int PixelY(double v, const OWL::TRect& area) const;
  double MappedX(double v) const;
  double MappedY(double v) const;
};

// A font owned by its holder.
class OwnedFont {
 public:
  OwnedFont() = default;
  ~OwnedFont() { Reset(nullptr); }
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(const OwnedFont&) = delete;
  void Reset(HFONT font);
  HFONT get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

// The direction a line Queen runs in. A vertical line stands at an x ("across") and runs
// along y; a horizontal one the other way round.
enum class LineAxis { kVertical, kHorizontal };

// A line across the whole plot area at the current position, its shadow at the anchor, and
// its name beside it (a vertical name reads upwards).
template <LineAxis kAxis>
class QueenLine : public QueenBlob {
 public:
  explicit QueenLine(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void PrepareForDC(HDC dc) override;
  HFONT NameFont() const { return nameFont_.get(); }

 protected:
  // A point's coordinate across the line (x of a vertical line) and along it.
  static double Across(const QueenPoint& p);
  static double Along(const QueenPoint& p);
  // The device pixel of an across or along coordinate.
  int AcrossPixel(double v, const OWL::TRect& area) const;
  int AlongPixel(double v, const OWL::TRect& area) const;
  double MappedAcross(double v) const;
  double MappedAlong(double v) const;
  // Whether the line at an across pixel lies inside the area.
  static bool InsideAcross(int pixel, const OWL::TRect& area);
  // The area's first pixel along the line and the one past its last.
  static int AlongStart(const OWL::TRect& area);
  static int AlongEnd(const OWL::TRect& area);
  // A one-pixel line at across pixel `at`, drawn from along pixel `from` towards `to` (not
  // included), with a pen.
  static void Span(HDC dc, int penStyle, COLORREF colour, int at, int from, int to);

 private:
  void MakeNameFont(HDC dc);
  OwnedFont nameFont_;
};

class QueenLineV : public QueenLine<LineAxis::kVertical> {
 public:
  using QueenLine::QueenLine;
};

class QueenLineH : public QueenLine<LineAxis::kHorizontal> {
 public:
  using QueenLine::QueenLine;
};

template <LineAxis kAxis>
struct LineQueenOf;
template <>
struct LineQueenOf<LineAxis::kVertical> {
  using type = QueenLineV;
};
template <>
struct LineQueenOf<LineAxis::kHorizontal> {
  using type = QueenLineH;
};

// A line with the value of its current position written beside the area: above a vertical
// line, right of a horizontal one.
template <LineAxis kAxis>
class QueenLabelledLine : public LineQueenOf<kAxis>::type {
  using Base = typename LineQueenOf<kAxis>::type;

 public:
  explicit QueenLabelledLine(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void RecalcLabelMetrics() override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void PrepareForDC(HDC dc) override;

  HFONT LabelFont() const { return labelFont_.get(); }
  int LabelTextHeight() const { return labelTextHeight_; }
  int AverageCharWidth() const { return averageCharWidth_; }
  int labelPrecision = 4;

 protected:
  // The label of the current position beside the area, at the line's across pixel.
  void DrawLabel(HDC dc, int pixel, const OWL::TRect& area);

 private:
  void MakeLabelFont(HDC dc);
  OwnedFont labelFont_;
  int labelTextHeight_ = 0;
  int averageCharWidth_ = 0;
};

class QueenLineVLabelled : public QueenLabelledLine<LineAxis::kVertical> {
 public:
  using QueenLabelledLine::QueenLabelledLine;
};

class QueenLineHLabelled : public QueenLabelledLine<LineAxis::kHorizontal> {
 public:
  using QueenLabelledLine::QueenLabelledLine;
};

// A side of a selection box, running between the two sides across it. Until both are linked
// it behaves as its labelled line.
template <LineAxis kAxis>
class QueenBoxSide : public QueenLabelledLine<kAxis> {
 public:
  using QueenLabelledLine<kAxis>::QueenLabelledLine;
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;

  COLORREF fillColour = 0;

 protected:
  // The sides across this one, at its start and end along it (null until linked).
  virtual const Queen* StartSide() const = 0;
  virtual const Queen* EndSide() const = 0;

 private:
  bool Linked() const { return StartSide() && EndSide(); }
  // The along pixels [from, to] between the crossing sides at their anchors or current
  // positions, cut to the area (a vertical side may reach the pixel below it); whether any of
  // the part lies in the area.
  bool PartBetween(QueenPoint Queen::*position, const OWL::TRect& area, int* from, int* to) const;
};

class QueenLineHBoxSide;

// A vertical side of a selection box, running between its top and bottom sides.
class QueenLineVBoxSide : public QueenBoxSide<LineAxis::kVertical> {
 public:
  explicit QueenLineVBoxSide(int id) : QueenBoxSide(id) {}

  QueenLineHBoxSide* topSide = nullptr;
  QueenLineHBoxSide* bottomSide = nullptr;

 protected:
  const Queen* StartSide() const override;
  const Queen* EndSide() const override;
};

// A horizontal side of a selection box, running between its left and right sides.
class QueenLineHBoxSide : public QueenBoxSide<LineAxis::kHorizontal> {
 public:
  explicit QueenLineHBoxSide(int id) : QueenBoxSide(id) {}

  QueenLineVBoxSide* leftSide = nullptr;
  QueenLineVBoxSide* rightSide = nullptr;

 protected:
  const Queen* StartSide() const override { return leftSide; }
  const Queen* EndSide() const override { return rightSide; }
};

inline const Queen* QueenLineVBoxSide::StartSide() const { return topSide; }
inline const Queen* QueenLineVBoxSide::EndSide() const { return bottomSide; }

extern template class QueenLine<LineAxis::kVertical>;
extern template class QueenLine<LineAxis::kHorizontal>;
extern template class QueenLabelledLine<LineAxis::kVertical>;
extern template class QueenLabelledLine<LineAxis::kHorizontal>;
extern template class QueenBoxSide<LineAxis::kVertical>;
extern template class QueenBoxSide<LineAxis::kHorizontal>;

// Width in pixels of text in the Queen's label font on the screen.
int GetLabelTextWidth(const std::wstring& text, const QueenLabelledLine<LineAxis::kHorizontal>& queen);

}  // namespace MGraph1
