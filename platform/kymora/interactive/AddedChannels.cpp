/*
 * Keeps formula texts by channel index, takes calculations from the recording itself, and turns
 * both into saved entries and back. The channel count at construction divides the recording's own
 * channels from added ones, so everything from that index on counts as added. Saving walks that
 * range and restoring appends entry by entry, relying on the next appended channel taking the next
 * index. Removal first looks for dependents, then demands the last position, and finally notifies
 * observers. A formula channel made elsewhere has to be registered through AddFormula, or its text
 * is neither saved nor searched for dependents.
 */
#include "platform/kymora/interactive/AddedChannels.h"

#include <algorithm>
#include <sstream>

#include "foundation/BinStream.h"
#include "foundation/Bitset.h"
#include "foundation/StorageStream.h"
#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/interactive/ChannelCommands.h"
#include "platform/zef/CalculatedChannel.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostFileChain.h"
#include "platform/zef/HostPtr.h"

namespace Kymora {

namespace {

using ZefStandIn::HostPtr;
using Kind = HostStream::AddedChannel::Kind;

// The recording answers dependents in the words the set has: room for this many channels.
constexpr int kDependentWords = 8;

// Channel indexes count from 0 but names from 1: index 2 gives "Ch3".
std::wstring ChannelName(LONG channel) { return L"Ch" + std::to_wstring(channel + 1); }

// The id a class object answers (0: none).
ULONG IdOf(IUnknown* object) {
  auto classObject = HostPtr<ZEF::IZEFClassObject>::Query(object);
  ULONG id = 0;
  if (classObject) classObject->GetId(&id);
  return id;
}

// A settings object's bytes as the module's storage streams write them (header, then its
// Save); false when it cannot save itself.
bool SettingsBytes(ZEF::IPersistObject* settings, std::vector<std::uint8_t>& bytes) {
  // The header goes first because SettingsFrom reads one before handing the stream to the maker.
  // Both Save's result and the stream's status are tested, and bytes is left untouched on failure.
  std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
  MVN::BinOStream out(&buffer);
  out << MVN::kStorageStreamHeader;
  if (FAILED(settings->Save(&out)) || out.GetStatus() != S_OK) return false;
  const std::string written = buffer.str();
  bytes.assign(written.begin(), written.end());
  return true;
}

// A settings object of a type made from its saved bytes by the class object that makes that
// type; the reason in why when there is none or it refuses the bytes.
HostPtr<ZEF::IPersistObject> SettingsFrom(ZefStandIn::Framework& framework, ULONG type,
                                          const std::vector<std::uint8_t>& bytes, std::wstring& why) {
  // The first class object that both makes persistent objects and answers this type id decides the
  // outcome: if it refuses the bytes, the search stops there with the damage as the reason.
  for (IUnknown* classObject : framework.ClassObjects()) {
    auto maker = HostPtr<ZEF::IPersistClassObject>::Query(classObject);
    if (!maker || IdOf(maker.get()) != type) continue;
    std::stringbuf buffer(std::string(bytes.begin(), bytes.end()), std::ios_base::in | std::ios_base::binary);
    MVN::BinIStream in(&buffer);
    in.ReadHeader();
    HostPtr<ZEF::IPersistObject> settings;
    if (SUCCEEDED(maker->CreateFromStream(0, &in, settings.Out())) && settings) return settings;
    why = L"its settings are damaged";
    return {};
  }
  why = L"no loaded module makes its settings";
  return {};
}

}  // namespace

// own_ is fixed here, so this must be built before any channel is added; one added earlier would
// count as the recording's own and could be neither listed nor removed.
AddedChannels::AddedChannels(ZefStandIn::Framework& framework, ZefStandIn::HostFileChain& chain)
    : framework_(framework), chain_(chain), own_(chain.Recording().ChannelCount()) {}

// A second call for the same index replaces the earlier text and unit.
void AddedChannels::AddFormula(LONG channel, const std::wstring& formula, const std::wstring& unit) {
  formulas_[channel] = {formula, unit};
}

// The index must be within the recording, as it is not checked here. Index 2 gives "Ch3: " and the
// stored name, or "Ch3: Channel 3" when the name is empty.
std::wstring AddedChannels::TitleOf(LONG channel) const {
  const std::string& name = chain_.Recording().Data().channels[static_cast<size_t>(channel)].name;
  return ChannelName(channel) + L": " + (name.empty() ? L"Channel " + std::to_wstring(channel + 1) : Wide(name));
}

std::vector<AddedChannels::Listed> AddedChannels::List() const {
  std::vector<Listed> listed;
  for (LONG channel = own_; channel < chain_.Recording().ChannelCount(); ++channel)
    listed.push_back({channel, TitleOf(channel)});
  return listed;
}

std::vector<LONG> AddedChannels::DependentsOf(LONG channel) const {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  MVN::Bitset calculated, unused;
  // Touching the last word makes the room before GetDependents fills the sets: 8 words of 32 bits
  // cover indexes 0 to 255.
  calculated.WordRef(kDependentWords - 1);
  unused.WordRef(kDependentWords - 1);
  static_cast<ZEF::IChannelDependencies&>(recording).GetDependents(0, channel, 0, VARIANT_TRUE, calculated.Interface(),
                                                                   unused.Interface());
  std::vector<LONG> dependents;
  for (LONG other = 0; other < recording.ChannelCount(); ++other) {
    // The bound keeps the bit test inside those words; from index 256 on, only the formula search
    // below can find a dependent.
    bool dependent = other < kDependentWords * 32 && calculated.TestBit(other);
    auto formula = formulas_.find(other);
    if (!dependent && formula != formulas_.end()) {
      // The formula's text is searched for the channels it names, which count from 1: for index 2
      // the match is 3.
      std::vector<int> named = FormulaChannels(framework_, chain_, formula->second.text);
      dependent = std::find(named.begin(), named.end(), channel + 1) != named.end();
    }
    if (dependent && other != channel) dependents.push_back(other);
  }
  return dependents;
}

bool AddedChannels::Remove(LONG channel, std::wstring& refusal) {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  refusal.clear();
  if (channel < own_ || channel >= recording.ChannelCount()) {
    refusal = L"Only channels added to the recording can be removed.";
    return false;
  }
  // Dependents are looked for before the position, so a channel that has them is refused with
  // their titles even when it is not the last.
  std::vector<LONG> dependents = DependentsOf(channel);
  if (!dependents.empty()) {
    refusal = L"The channel " + TitleOf(channel) + L" cannot be removed: ";
    for (size_t i = 0; i < dependents.size(); ++i) refusal += (i ? L", " : L"") + TitleOf(dependents[i]);
    refusal += dependents.size() == 1 ? L" is computed from it." : L" are computed from it.";
    return false;
  }
  // With indexes 2 to 4 added, removing 3 is refused until 4 ("Ch5") is gone.
  if (channel != recording.ChannelCount() - 1) {
    refusal = L"The channel " + TitleOf(channel) +
              L" cannot be removed while channels follow it: they would change their numbers. Remove " +
              ChannelName(recording.ChannelCount() - 1) + L" first.";
    return false;
  }
  if (!recording.RemoveLastChannel(channel)) {
    refusal = L"The channel " + TitleOf(channel) + L" cannot be removed.";
    return false;
  }
  // The index is free for the next added channel. An entry left here would make Saved write that
  // channel as a formula, since formulas are looked up before calculations.
  formulas_.erase(channel);
  // The documents let go of what they made of the channel.
  const ULONG words[] = {static_cast<ULONG>(channel), 0, 0, 0};
  framework_.Subjects().NotifyEveryObserver(
      framework_.FrameworkId(ZEF::GUID_HostEventClass, ZEF::kHostEventChannelRemoved), words);
  return true;
}

std::vector<HostStream::AddedChannel> AddedChannels::Saved(Problems& problems) const {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  std::vector<HostStream::AddedChannel> saved;
  // Skipped channels leave gaps in the saved numbers, which Restore fills with empty channels.
  for (LONG channel = own_; channel < recording.ChannelCount(); ++channel) {
    HostStream::AddedChannel entry;
    entry.channel = channel;
    if (auto formula = formulas_.find(channel); formula != formulas_.end()) {
      entry.kind = Kind::kFormula;
      entry.formula = formula->second.text;
      entry.unit = formula->second.unit;
    } else if (ZefStandIn::CalculatedChannel* calculation = recording.CalculationOf(channel)) {
      entry.kind = Kind::kCalculation;
      calculation->GetTypeId(&entry.calculationClass);
      ZEF::IPersistObject* settings = calculation->Settings();
      if (!settings || FAILED(settings->GetTypeId(&entry.settingsType)) || !SettingsBytes(settings, entry.settings)) {
        problems.Add(L"The channel " + TitleOf(channel) + L" is not saved: its settings cannot be saved.");
        continue;
      }
    } else {
      continue;  // an empty channel holding a number: made again as one
    }
    saved.push_back(std::move(entry));
  }
  return saved;
}

bool AddedChannels::RestoreOne(const HostStream::AddedChannel& saved, std::wstring& problem) {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  if (saved.kind == Kind::kFormula) {
    // The formula is registered under the index the recording gave; a negative one means failure,
    // with the reason already in problem.
    LONG channel = AddFormulaChannel(framework_, chain_, saved.formula, saved.unit, problem);
    if (channel >= 0) AddFormula(channel, saved.formula, saved.unit);
    return channel >= 0;
  }
  ZEF::ICalculationClass* calculationClass = nullptr;
  for (const CalculationClass& candidate : CalculationClasses(framework_))
    if (IdOf(candidate.object) == saved.calculationClass) calculationClass = candidate.object;
  if (!calculationClass) {
    problem = L"no loaded module makes its calculation";
    return false;
  }
  HostPtr<ZEF::IPersistObject> settings = SettingsFrom(framework_, saved.settingsType, saved.settings, problem);
  if (!settings) return false;
  HRESULT result = S_OK;
  // A negative index is what marks failure here; the result code is not reported.
  if (recording.AddCalculatedChannel(calculationClass, settings.get(), &result) < 0) {
    problem = L"its calculation cannot be made";
    return false;
  }
  return true;
}

// Channels without a calculation are passed over, so the list from Restore, with its formula and
// empty channels, can be given as it is.
void AddedChannels::Recalculate(const std::vector<LONG>& channels) {
  for (LONG channel : channels)
    if (chain_.Recording().CalculationOf(channel)) chain_.Recording().RecalculateChannel(channel);
}

std::vector<LONG> AddedChannels::Restore(const HostStream& host, Problems& problems) {
  ZefStandIn::HostRecording& recording = chain_.Recording();
  std::vector<LONG> made;
  // With 4 channels present and 4 and 6 saved, 4 is made, an empty channel takes 5, and 6 keeps
  // its number. A failed entry is held the same way, but only once a later one needs its number.
  auto holdNumbersUpTo = [&](LONG channel) {
    while (recording.ChannelCount() < channel) {
      LONG held = recording.AddChannel(L"(not restored)", L"");
      made.push_back(held);
    }
  };
  // A negative number means the damage belongs to no particular channel, so the message speaks of
  // added channels in general.
  for (const HostStream::DamagedChannel& damaged : host.damaged)
    problems.Add((damaged.channel >= 0 ? L"The channel " + ChannelName(damaged.channel) + L" is not restored: "
                                       : std::wstring(L"Added channels are not restored: ")) +
                 damaged.reason + L".");
  for (const HostStream::AddedChannel& saved : host.channels) {
    const std::wstring name = ChannelName(saved.channel);
    // This also turns away a repeated or out-of-order number, since earlier entries have already
    // raised the count past it.
    if (saved.channel < recording.ChannelCount()) {
      problems.Add(L"The channel " + name + L" is not restored: the recording has a channel of that number.");
      continue;
    }
    // From here the count equals the saved number, so the channel RestoreOne appends gets exactly
    // that index.
    holdNumbersUpTo(saved.channel);
    std::wstring problem;
    if (RestoreOne(saved, problem))
      made.push_back(saved.channel);
    else
      problems.Add(L"The channel " + name + L" is not restored: " + problem + L".");
  }
  return made;
}

}  // namespace Kymora
