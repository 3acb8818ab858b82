#pragma once
// The messages of the graph library. Each carries the id of its sender's window or object;
// receivers read the new state back through the sender's getters.
#include <windows.h>

#include "graph/MessageSystem.h"
#include "graph/PlotData.h"
#include "platform/zef/include/ZefDragScale.h"

namespace MGraph1 {

struct RedrawInfo;        // the drawer's repaint information
struct MenuItemState;     // a context-menu item's display state

struct MsgGraph2DDrawerNotifyBeginRedraw : MessSys::Message {
  MsgGraph2DDrawerNotifyBeginRedraw(ULONG window, RedrawInfo* info) : windowId(window), redraw(info) {}
  ULONG windowId;
  RedrawInfo* redraw;
};

struct MsgGraph2DDrawerNotifyEndRedraw : MessSys::Message {
  explicit MsgGraph2DDrawerNotifyEndRedraw(ULONG window) : windowId(window) {}
  ULONG windowId;
};

struct MsgGraph2DDrawerOnDomainChanged : MessSys::Message {
  explicit MsgGraph2DDrawerOnDomainChanged(ULONG window) : windowId(window) {}
  ULONG windowId;
};

struct MsgGraph2DDrawerOnRangeChanged : MessSys::Message {
  explicit MsgGraph2DDrawerOnRangeChanged(ULONG window) : windowId(window) {}
  ULONG windowId;
};

struct MouseTrackHintMsg : MessSys::Message {
  MouseTrackHintMsg(ULONG window, HintList* list) : windowId(window), hints(list) {}
  ULONG windowId;
  HintList* hints;
  int first = -1;
  int second = -1;
};

struct MouseLeaveMsg : MessSys::Message {
  explicit MouseLeaveMsg(ULONG window) : windowId(window) {}
  ULONG windowId;
};

// The axis messages carry the axis control's child id (100 x, 101 y).
struct AxisMessage : MessSys::Message {
  explicit AxisMessage(ULONG axis) : axisId(axis) {}
  ULONG reserved = 0;
  ULONG axisId;
};

struct MsgBeginDrag : AxisMessage {
  using AxisMessage::AxisMessage;
};

struct MsgEndDrag : AxisMessage {
  using AxisMessage::AxisMessage;
};

struct MsgAutoScale : AxisMessage {
  using AxisMessage::AxisMessage;
};

// The control's new transform and its unit conversion, valid during the send.
struct MsgScalingChanged : MessSys::Message {
  MsgScalingChanged(const ZEF::DragScaleTransform* newTransform, const ZEF::DragScaleTransform* unitConversion,
                    ULONG axis)
      : transform(newTransform), conversion(unitConversion), axisId(axis) {}
  ULONG reserved = 0;
  const ZEF::DragScaleTransform* transform;
  const ZEF::DragScaleTransform* conversion;
  ULONG axisId;
};

// Handed straight to a menu item's receiver; it may change the item's state.
struct PreDisplayMenuMessage : MessSys::Message {
  PreDisplayMenuMessage(ULONG item, MenuItemState* itemState) : itemId(item), state(itemState) {}
  ULONG itemId;
  MenuItemState* state;
};

struct OnMenuItemMessage : MessSys::Message {
  explicit OnMenuItemMessage(ULONG item) : itemId(item) {}
  ULONG itemId;
};

struct QueenPoint {
  double x = 0.0;
  double y = 0.0;
};

// A Queen's id and positions: the anchor twice, then the current position twice. A receiver
// of a drag's end reads the second point.
struct MessageTrackMessage : MessSys::Message {
  MessageTrackMessage(int queen, QueenPoint anchor, QueenPoint current)
      : queenId(queen), points{anchor, anchor, current, current} {}
  int queenId;
  QueenPoint points[4];
};

struct MessageQueenChanged : MessageTrackMessage {
  using MessageTrackMessage::MessageTrackMessage;
};

struct MessageQueenTrackEnd : MessageTrackMessage {
  using MessageTrackMessage::MessageTrackMessage;
};

struct MessageQueenControllerTrackBegin : MessSys::Message {
  ULONG reserved = 0;
};

struct MessageQueenControllerTrackEnd : MessSys::Message {
  ULONG reserved = 0;
};

}  // namespace MGraph1
