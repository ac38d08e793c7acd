#pragma once
// Defect groups: named sets of defects within one release. A release's groups are its
// GroupHdr rows (product, release, name), a defect's memberships its Groups rows (the
// defect's four key fields and the name). Names compare exactly, letter case included.
// The group manager and the add-to-group dialog show these lists and run these steps;
// the steps speak to the user through the user-interface services.
//
// Other stations change the same rows at any time, so each step decides from what is
// stored when it runs, not from the lists the window showed: a group deleted takes
// the members it has then, a defect added meanwhile by someone else counts as a member,
// a name taken meanwhile is a name that exists.

#include "data/defect_key.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
class Table;
}

// The width of GroupName: a longer name is refused, never cut.
inline constexpr int GroupNameLength = 25;

// One member of a group; the product and release are the group's.
struct GroupMember {
  QString program;
  qint64 defect = 0;
  bool operator==(const GroupMember &) const = default;
};

// The statements of the release's groups and of one group's members.
QString GroupListSQL(const QString &product, const QString &release);
QString GroupMembersSQL(const QString &product, const QString &release, const QString &group);

// The release's group names, in the order the user reads them: letter case aside, then
// exactly (so "Beta" and "beta" stand together, always in the same order).
QStringList ReadGroupNames(const std::shared_ptr<db::Database> &database, const QString &product,
                           const QString &release);
// The group's members in key order.
QList<GroupMember> ReadGroupMembers(const std::shared_ptr<db::Database> &database, const QString &product,
                                    const QString &release, const QString &group);

// New: asks for the name in the input box "Create New Group", trimmed. A blank name or
// one longer than GroupNameLength is refused with a warning; a group of exactly that
// name in the release (one another station has just created included) with the
// information "That group already exists.". Returns the name created.
std::optional<QString> NewGroup(const std::shared_ptr<db::Database> &database, const QString &product,
                                const QString &release);

// Delete: with no group given, or none of that name stored, warns "A group has not
// been selected."; else asks, and Yes deletes the group and every member it has in the
// release, in one transaction. True when deleted.
bool DeleteGroup(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                 const QString &group);

// Remove: deletes the member's row; with no group or member given, or the row gone,
// warns "A defect has not been selected.". True when removed.
bool RemoveGroupMember(const std::shared_ptr<db::Database> &database, const QString &product,
                       const QString &release, const QString &group, const std::optional<GroupMember> &member);

// What Add puts into a group: the current defect decides first (already a member: "The
// defect is already part of the selected group." and nothing is added); then the marked
// defects join, or the current one alone when none is marked.
struct GroupAddition {
  DefectKey current;
  QList<DefectKey> marked;
  // The current defect is the editor's new one, not stored before its first save.
  bool currentUnsaved = false;
};

// Add: puts each defect (of the group's release) into the group under its own key, in
// one transaction, leaving out those already members and those no longer stored.
// Returns how many were added. None added says why: "The defect is already part of the
// selected group." when members were left out, that the defect could not be found when
// it was deleted, and that the group is gone when another station deleted it.
int AddDefectsToGroup(const std::shared_ptr<db::Database> &database, const QString &product,
                      const QString &release, const QString &group, const GroupAddition &addition);

// Gives the defect's release a group header for each group the defect is a member of
// and the release lacks, so that a membership copied or moved there names a group of
// its own release. Inside the caller's transaction.
void AddMissingGroupHeaders(const std::shared_ptr<db::Database> &database, const DefectKey &defect);
// The same for one group, with GroupHdr open in `headers` (for callers that add many).
void EnsureGroupHeader(db::Table &headers, const QString &product, const QString &release, const QString &group);
