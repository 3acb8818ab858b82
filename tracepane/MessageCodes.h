#pragma once
// The trace-pane library's once-only 32-bit ids: (16-bit class id << 16)
// | number, each computed on first use through the framework's GUID-to-id map and kept for the
// life of the process. The factory object's id is in DragScaleFactory.cpp.
#include "hostbinding/framework/FrameworkIds.h"
#include "platform/zef/include/Zef.h"

namespace KymoDraw {

// The library's own event family (the preview bar's notice is its number 0, the units notices
// 1 and 2). Chosen once here; never changes.
inline constexpr GUID GUID_TracePaneEventFamily =
    ZEF_GUID(0x3b8f0c5e, 0x47a2, 0x4d19, 0x9e, 0x6b, 0x51, 0x0d, 0xc2, 0x7a, 0x93, 0x4f);
constexpr USHORT kPreviewBarNotice = 0;
constexpr USHORT kUnitsNoticeFirst = 1;
constexpr USHORT kUnitsNoticeSecond = 2;

// The scale-drag-finished event of a channel pane (the data pane's RaiseChannelEvent).
using ChannelEventId = MsgIdClass<&ZEF::GUID_HostEventClass, ZEF::kHostEventChannelScaleDragged>;
// The channel pane's auto-scale request when the owner has no auto-scale callback.
using AutoScaleEventId = MsgIdClass<&ZEF::GUID_HostEventClass, ZEF::kHostEventAutoScaleRequest>;
// The preview bar's notice of the mode the user chose.
using PreviewBarNoticeId = MsgIdClass<&GUID_TracePaneEventFamily, kPreviewBarNotice>;
// The channel pane's two units notices.
using UnitsNoticeFirstId = MsgIdClass<&GUID_TracePaneEventFamily, kUnitsNoticeFirst>;
using UnitsNoticeSecondId = MsgIdClass<&GUID_TracePaneEventFamily, kUnitsNoticeSecond>;

}  // namespace KymoDraw
