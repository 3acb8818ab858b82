#pragma once
// The concrete Queens: a square, vertical and horizontal lines across the plot area, such
// lines with their value written beside the area, and the sides of a selection box, which run
// only between the two sides across them.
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

class QueenLineV : public QueenBlob {
 public:
  explicit QueenLineV(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void PrepareForDC(HDC dc) override;
  HFONT NameFont() const { return nameFont_.get(); }

 private:
  OwnedFont nameFont_;
};

class QueenLineH : public QueenBlob {
 public:
  explicit QueenLineH(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void PrepareForDC(HDC dc) override;
  HFONT NameFont() const { return nameFont_.get(); }

 private:
  OwnedFont nameFont_;
};

class QueenLineVLabelled : public QueenLineV {
 public:
  explicit QueenLineVLabelled(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void RecalcLabelMetrics() override;
  void PrepareForDC(HDC dc) override;

  HFONT LabelFont() const { return labelFont_.get(); }
  int LabelTextHeight() const { return labelTextHeight_; }
  int labelPrecision = 4;

 protected:
  // The label of the current x above the area, at pixel px.
  void DrawLabel(HDC dc, int px, const OWL::TRect& area);

 private:
  void MakeLabelFont(HDC dc);
  OwnedFont labelFont_;
  int labelTextHeight_ = 0;
};

class QueenLineHLabelled : public QueenLineH {
 public:
  explicit QueenLineHLabelled(int id);
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void RecalcLabelMetrics() override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void PrepareForDC(HDC dc) override;

  HFONT LabelFont() const { return labelFont_.get(); }
  int LabelTextHeight() const { return labelTextHeight_; }
  int AverageCharWidth() const { return averageCharWidth_; }
  int labelPrecision = 4;

 protected:
  // The label of the current y right of the area, at pixel py.
  void DrawLabel(HDC dc, int py, const OWL::TRect& area);

 private:
  void MakeLabelFont(HDC dc);
  OwnedFont labelFont_;
  int labelTextHeight_ = 0;
  int averageCharWidth_ = 0;
};

class QueenLineHBoxSide;

// A vertical side of a selection box, running between its top and bottom sides. Until both
// are linked it behaves as its labelled line.
class QueenLineVBoxSide : public QueenLineVLabelled {
 public:
  explicit QueenLineVBoxSide(int id) : QueenLineVLabelled(id) {}
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;

  QueenLineHBoxSide* topSide = nullptr;
  QueenLineHBoxSide* bottomSide = nullptr;
  COLORREF fillColour = 0;

 private:
  bool Linked() const { return topSide && bottomSide; }
};

// A horizontal side of a selection box, running between its left and right sides.
class QueenLineHBoxSide : public QueenLineHLabelled {
 public:
  explicit QueenLineHBoxSide(int id) : QueenLineHLabelled(id) {}
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  double HitDistance(int x, int y) override;
  void DrawBackground(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;

  QueenLineVBoxSide* leftSide = nullptr;
  QueenLineVBoxSide* rightSide = nullptr;
  COLORREF fillColour = 0;

 private:
  bool Linked() const { return leftSide && rightSide; }
};

// Width in pixels of text in the Queen's label font on the screen.
int GetLabelTextWidth(const std::wstring& text, const QueenLineHLabelled& queen);

}  // namespace MGraph1
