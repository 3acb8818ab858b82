/*
 * Maps pane numbers and host channel numbers onto each other one to one, with a no-channel mark
 * for whatever has no shown pane.
 */
#include "tracepane/SimpleDataPane.h"

namespace KymoDraw {

namespace {
constexpr ULONG kNoChannel = ZEF::kNoChannelIndex;
constexpr ULONG kPaneSelector = ZEF::kPaneChannelSelector;
}  // namespace

ZEF::TraceChannel SimpleDataPane::ChannelOfPane(int pane) {
  return ZEF::TraceChannel{IsShown(pane) ? static_cast<ULONG>(pane) : kNoChannel, kPaneSelector};
}

ULONG SimpleDataPane::CheckPaneIndex(int pane) { return IsShown(pane) ? static_cast<ULONG>(pane) : kNoChannel; }

// The caller's selector survives only for a shown index.
ZEF::TraceChannel SimpleDataPane::CheckChannel(const ZEF::TraceChannel& channel) {
  return IsShown(channel.index) ? channel : ZEF::TraceChannel{kNoChannel, kPaneSelector};
}

}  // namespace KymoDraw
