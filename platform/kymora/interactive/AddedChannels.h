#pragma once
// The channels the user added to an opened recording (formula channels and calculated
// channels of a module's calculation class), after the recording's own: what the host keeps
// of each so that it can be removed and saved with the host document, and made again when
// the document is opened.
//
// Channels are named by their numbers (a formula's Ch n, a calculation's source channel, the
// channel a module document analyses), so removing one never renumbers the others: only the
// last channel can go, and only when no other channel is computed from it. A module document
// hears of the removal (the host event "channel removed") and lets go of what it made of it.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/kymora/HostDocumentFile.h"

namespace ZefStandIn {
class Framework;
class HostFileChain;
}  // namespace ZefStandIn

namespace Kymora {

// What could not be done with some channels, one line each, for one message.
class Problems {
 public:
  void Add(const std::wstring& line) { text_ += (text_.empty() ? L"" : L"\n") + line; }
  bool Empty() const { return text_.empty(); }
  const std::wstring& Text() const { return text_; }

 private:
  std::wstring text_;
};

class AddedChannels {
 public:
  // Over a recording just opened: its channels now are its own.
  AddedChannels(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain);

  // A formula channel just added.
  void AddFormula(LONG channel, const std::wstring& formula, const std::wstring& unit);

  struct Listed {
    LONG channel;
    std::wstring title;
  };
  // The added channels, in channel order, with the titles the trace view shows.
  std::vector<Listed> List() const;
  // Removes an added channel; false with why in refusal (the recording's own channel, a
  // channel others are computed from, a channel with channels after it).
  bool Remove(LONG channel, std::wstring& refusal);

  // The added channels as the host stream keeps them; a calculated channel whose settings
  // cannot be saved is left out, with why in problems.
  std::vector<HostStream::AddedChannel> Saved(Problems& problems) const;
  // Makes the host stream's channels again, in their order: each gets its saved number (the
  // numbers of channels that could not be made are held by empty channels, so that those
  // after them keep theirs). The channels made; what could not be made, one line each, in
  // problems.
  std::vector<LONG> Restore(const HostStream& host, Problems& problems);
  // The calculated channels among these computed again: made before the module documents
  // loaded, they could not yet read what the documents compute.
  void Recalculate(const std::vector<LONG>& channels);

 private:
  std::wstring TitleOf(LONG channel) const;
  // The added channels computed from channel (by their calculation or their formula).
  std::vector<LONG> DependentsOf(LONG channel) const;
  bool RestoreOne(const HostStream::AddedChannel& saved, std::wstring& problem);

  ZefStandIn::Framework& framework_;
  ZefStandIn::HostFileChain& chain_;
  LONG own_;
  struct Formula {
    std::wstring text, unit;
  };
  std::map<LONG, Formula> formulas_;
};

}  // namespace Kymora
