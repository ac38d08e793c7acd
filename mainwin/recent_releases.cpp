#include "mainwin/recent_releases.h"

#include "base/call_trace.h"
#include "app/registry.h"
#include "app/settings.h"

namespace {

QString ValueName(const char *what, int n) {
  return QLatin1String(what) + QLatin1Char(' ') + QString::number(n);
}

bool IsSlot(int n) {
  return n >= 0 && n < MRUSlotCount;
}

// The filled slots in slot order, as stored (gaps left out).
QList<RecentRelease> FilledSlots() {
  QList<RecentRelease> filled;
  for (int n = 0; n < MRUSlotCount; ++n)
    if (std::optional<RecentRelease> entry = GetMRURelease(n))
      filled.append(*entry);
  return filled;
}

// Writes the list into slots 0, 1... and empties the slots after it, as one change of
// the store, so another copy of the program never reads half a list.
void WriteSlots(const QList<RecentRelease> &entries) {
  RegistryStore::Update update(CurrentUserRegistry());
  for (int n = 0; n < MRUSlotCount; ++n) {
    const RecentRelease entry = n < entries.size() ? entries[n] : RecentRelease{};
    PutMRURelease(n, entry.product, entry.release, entry.description);
  }
}

}  // namespace

std::optional<RecentRelease> GetMRURelease(int n) {
  TRACE_ROUTINE("bugmain", "GetMRURelease");
  if (!IsSlot(n))
    return std::nullopt;
  const std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Recent), false);
  if (!key)
    return std::nullopt;
  RecentRelease entry{key->readString(ValueName("MRU Product", n)), key->readString(ValueName("MRU Release", n)),
                      key->readString(ValueName("MRU Description", n))};
  if (entry.product.isEmpty())
    return std::nullopt;
  return entry;
}

void PutMRURelease(int n, const QString &product, const QString &release, const QString &description) {
  TRACE_ROUTINE("bugmain", "PutMRURelease");
  if (!IsSlot(n))
    return;
  std::optional<RegistryKey> key = OpenProductKey(QString::fromLatin1(regkey::Recent), true);
  key->writeString(ValueName("MRU Product", n), product);
  key->writeString(ValueName("MRU Release", n), release);
  key->writeString(ValueName("MRU Description", n), description);
}

void PushMRURelease(const QString &product, const QString &release, const QString &description) {
  TRACE_ROUTINE("bugmain", "PushMRURelease");
  if (product.isEmpty())
    return;  // an empty product is an empty slot
  QList<RecentRelease> entries = FilledSlots();
  // Listed already: it moves up, with the description it has now.
  entries.removeIf([&](const RecentRelease &entry) { return entry.product == product && entry.release == release; });
  entries.prepend({product, release, description});
  WriteSlots(entries.mid(0, MRUSlotCount));
}

void MoveToTop(int n) {
  TRACE_ROUTINE("bugmain", "MoveToTop");
  if (const std::optional<RecentRelease> entry = GetMRURelease(n))
    PushMRURelease(entry->product, entry->release, entry->description);
}

QList<RecentRelease> PackMRUReleases() {
  TRACE_ROUTINE("bugmain", "PackMRUReleases");
  const QList<RecentRelease> entries = FilledSlots();
  WriteSlots(entries);
  return entries;
}

void ClearMRUReleases() {
  TRACE_ROUTINE("bugmain", "ClearMRUReleases");
  WriteSlots({});
}
