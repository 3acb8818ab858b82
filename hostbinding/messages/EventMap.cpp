/*
 * Makes a class's static entry table searchable: the first Find or ForEach runs the id getters and
 * stores the ids in the entries, and later calls only walk the table. Entries are tried in table
 * order, so an earlier match hides later ones.
 */
#include "hostbinding/messages/EventMap.h"

bool CommandTrigger::Matches(const ZEFEventMapEntry& entry) const {
  switch (entry.qualifier) {
    case kZEFSingleId:
      return entry.id == id_;
    case kZEFIdRange:
      // The end is exclusive: from id 10 to rangeEnd 12, 10 and 11 match.
      return entry.id <= id_ && id_ < entry.rangeEnd;
    default:
      return false;
  }
}

void ZEFEventMap::Resolve() {
  if (!(entries_[0].flags & kZEFUnresolved)) return;
  for (ZEFEventMapEntry* entry = entries_ + 1; entry->kind != kZEFTerminator; ++entry) {
    ULONG word = 0;
    if (entry->idGetter) entry->id = *entry->idGetter(&word);
    bool commandKind = entry->kind == kZEFExecute || entry->kind == kZEFEnable || entry->kind == kZEFCommandEvent6 ||
                       entry->kind == kZEFCommandEvent7;
    // Message entries keep their mask in qualifier, so only command kinds may read it as a range
    // mark.
    if (commandKind && entry->qualifier == kZEFIdRange && entry->rangeEndGetter)
      entry->rangeEnd = *entry->rangeEndGetter(&word);
  }
  entries_[0].flags &= ~kZEFUnresolved;
}

const ZEFEventMapEntry* ZEFEventMap::Find(const EventTrigger& trigger) {
  Resolve();
  UCHAR wanted = trigger.Kind();
  for (const ZEFEventMapEntry* entry = entries_ + 1; entry->kind != kZEFTerminator; ++entry)
    if (entry->kind == wanted && trigger.Matches(*entry)) return entry;
  return nullptr;
}

void ZEFEventMap::ForEach(TableEntryAction& action) {
  Resolve();
  for (const ZEFEventMapEntry* entry = entries_ + 1; entry->kind != kZEFTerminator; ++entry) action.Apply(*entry);
}
