#pragma once
// The releases the user chose last, newest first, kept per user under the registry's
// `Recent` key in five slots: "MRU Product n", "MRU Release n" and "MRU Description n"
// for n = 0 (newest) to 4. A slot with an empty product is empty. The View menu shows
// the filled slots; these routines keep the slots and never touch a window.

#include <QList>
#include <QString>

#include <optional>

inline constexpr int MRUSlotCount = 5;

struct RecentRelease {
  QString product;
  QString release;
  QString description;  // the text the View menu shows for it

  bool operator==(const RecentRelease &) const = default;
};

// Slot n; none when it is empty or n is not a slot.
std::optional<RecentRelease> GetMRURelease(int n);
// Writes slot n; empty texts empty it.
void PutMRURelease(int n, const QString &product, const QString &release, const QString &description);

// Puts the release into slot 0 and moves the others down, packed; the oldest of five
// is dropped. A release already listed (same product and release, exact) moves to the
// top instead, with the description given. A release without a product is not kept.
void PushMRURelease(const QString &product, const QString &release, const QString &description);
// Moves the release of slot n to slot 0, the others keep their order; an empty slot
// changes nothing.
void MoveToTop(int n);

// Moves the filled slots to the top in their order, empties the rest and returns them.
QList<RecentRelease> PackMRUReleases();
// Empties every slot.
void ClearMRUReleases();
