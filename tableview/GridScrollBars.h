#pragma once
// The grid's two scroll bars: rows for the vertical one, whole columns (positions in pixels)
// for the horizontal one. Positions are read as 32-bit values from the bar itself.
#include "platform/owl/ScrollBar.h"

namespace TVF_Grid {

class GridControl;

constexpr int kVScrollBarId = 100;
constexpr int kHScrollBarId = 101;

class GridVScrollBar final : public OWL::TScrollBar {
 public:
  explicit GridVScrollBar(GridControl& grid);

  void SBLineUp() override;
  void SBLineDown() override;
  void SBPageUp() override;
  void SBPageDown() override;
  void SBThumbPosition(int thumbPos) override;
  void SBThumbTrack(int thumbPos) override;
  void SBTop() override;
  void SBBottom() override;

  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);

 private:
  void ScrollTo(int dataRow);
  int TopRow() const;

  GridControl& grid_;

  DECLARE_RESPONSE_TABLE(GridVScrollBar);
};

class GridHScrollBar final : public OWL::TScrollBar {
 public:
  explicit GridHScrollBar(GridControl& grid);

  void SBLineUp() override;
  void SBLineDown() override;
  void SBPageUp() override;
  void SBPageDown() override;
  void SBThumbPosition(int thumbPos) override;
  void SBThumbTrack(int thumbPos) override;
  void SBTop() override;
  void SBBottom() override;

  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);

 private:
  GridControl& grid_;

  DECLARE_RESPONSE_TABLE(GridHScrollBar);
};

}  // namespace TVF_Grid
