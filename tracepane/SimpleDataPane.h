#pragma once
// The simplest channel policy of a data pane: channel pane i shows host channel i of the
// record source, with the selector of every pane's channel.
#include "tracepane/DataPane.h"

namespace KymoDraw {

class SimpleDataPane : public DataPane {
 public:
  explicit SimpleDataPane(IUnknown* source = nullptr) : DataPane(source) {}

  // (i, 0xC0000000) for a shown pane i, else (0x80000000, 0xC0000000).
  ZEF::TraceChannel ChannelOfPane(int pane) override;
  ULONG CheckPaneIndex(int pane) override;
  // The pair itself when its channel has a pane.
  ZEF::TraceChannel CheckChannel(const ZEF::TraceChannel& channel) override;
  ZEF::TraceChannel CheckDrawnChannel(const ZEF::TraceChannel& channel) override { return CheckChannel(channel); }

 private:
  bool IsShown(LONGLONG pane) const { return pane >= 0 && pane < static_cast<LONGLONG>(PaneCount()); }
};

}  // namespace KymoDraw
