/*
 * Reads and edits the defect groups of a release. GroupHdr holds one row per group, keyed by
 * product, release and group name. Groups holds one row per member, keyed by the defect's key plus
 * the group name. Query text is built from FixQuote'd values in "in ('…')" conditions, while
 * single look-ups and inserts go through db::Table keys. Adding members is split in two:
 * WriteGroupAddition checks and writes inside one transaction and returns counts, and
 * AddDefectsToGroup shows the messages after it has committed.
 */
#include "structure/defect_groups.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"

#include <algorithm>

namespace {

const QString HeaderTable = QStringLiteral("GroupHdr");
const QString MemberTable = QStringLiteral("Groups");
const QString NameField = QStringLiteral("GroupName");

// The release's rows of a group table; the group's rows when a name is given.
QString InReleaseCondition(const QString &product, const QString &release) {
  // Each "in" list holds a single quoted value, so it selects like an equality on that field.
  return QStringLiteral(" where Product in ('") + FixQuote(product) + QStringLiteral("') and Release in ('") +
         FixQuote(release) + QStringLiteral("')");
}

QString GroupCondition(const QString &product, const QString &release, const QString &group) {
  return InReleaseCondition(product, release) + QStringLiteral(" and GroupName in ('") + FixQuote(group) +
         QStringLiteral("')");
}

bool GroupExists(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                 const QString &group) {
  db::Table headers(database, HeaderTable);
  headers.open();
  // Key order is product, release, group name, as in GroupHdr's key.
  return headers.findKey({product, release, group});
}

}  // namespace

QString GroupListSQL(const QString &product, const QString &release) {
  return QStringLiteral("Select all * from GroupHdr") + InReleaseCondition(product, release);
}

QString GroupMembersSQL(const QString &product, const QString &release, const QString &group) {
  return QStringLiteral("Select all * from Groups") + GroupCondition(product, release, group);
}

QStringList ReadGroupNames(const std::shared_ptr<db::Database> &database, const QString &product,
                           const QString &release) {
  TRACE_ROUTINE("groups", "ReadGroupNames");
  db::Query rows(database, GroupListSQL(product, release));
  rows.open();
  QStringList names;
  for (; !rows.eof(); rows.next())
    names << rows.asString(NameField);
  // Case-insensitive first, with ties broken by a case-sensitive comparison so the order is fixed:
  // "beta", "alpha", "Alpha" sort as "Alpha", "alpha", "beta".
  std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
  });
  return names;
}

QList<GroupMember> ReadGroupMembers(const std::shared_ptr<db::Database> &database, const QString &product,
                                    const QString &release, const QString &group) {
  TRACE_ROUTINE("groups", "ReadGroupMembers");
  // No Order By, so members come in the order the query returns them.
  db::Query rows(database, GroupMembersSQL(product, release, group));
  rows.open();
  QList<GroupMember> members;
  for (; !rows.eof(); rows.next())
    members << GroupMember{rows.asString(QStringLiteral("Program")), rows.asInteger(QStringLiteral("Defect"))};
  return members;
}

std::optional<QString> NewGroup(const std::shared_ptr<db::Database> &database, const QString &product,
                                const QString &release) {
  TRACE_ROUTINE("groupview", "TGroupViewForm.NewBtnClick");
  const std::optional<QString> typed =
      Ui().askText(QStringLiteral("Create New Group"), QStringLiteral("New Group Name:"), QString());
  // No answer from the dialog returns nullopt without any message.
  if (!typed)
    return std::nullopt;
  const QString name = typed->trimmed();
  if (name.isEmpty()) {
    Ui().warn(QStringLiteral("The Group Name cannot be blank."));
    return std::nullopt;
  }
  // Checked after trimming, so surrounding spaces do not count; size() counts UTF-16 code units.
  if (name.size() > GroupNameLength) {
    Ui().warn(QStringLiteral("The Group Name cannot be longer than ") + QString::number(GroupNameLength) +
              QStringLiteral(" characters: \"") + name + QStringLiteral("\" has ") + QString::number(name.size()) +
              QStringLiteral(". Type a shorter name."));
    return std::nullopt;
  }
  // The key decides: a name another station stored a moment ago is refused by it too.
  db::Table headers(database, HeaderTable);
  headers.open();
  headers.insert();
  headers.setValue(QStringLiteral("Product"), product);
  headers.setValue(QStringLiteral("Release"), release);
  headers.setValue(NameField, name);
  // A false result means the key already exists, whether it was stored before the dialog or by
  // another station just now.
  if (!headers.postUnlessKeyTaken()) {
    Ui().inform(QStringLiteral("That group already exists."));
    return std::nullopt;
  }
  return name;
}

bool DeleteGroup(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
                 const QString &group) {
  TRACE_ROUTINE("groupview", "TGroupViewForm.DeleteBtnClick");
  // An empty selection and a group deleted by another user since the list was shown get the same
  // warning.
  if (group.isEmpty() || !GroupExists(database, product, release, group)) {
    Ui().warn(QStringLiteral("A group has not been selected."));
    return false;
  }
  if (Ui().ask(QStringLiteral("Are you sure you want to delete this group?"), AskYes | AskNo) != AskYes)
    return false;
  // By statement, so that members added since the list was shown go with the group.
  db::Database::Transaction transaction(*database);
  // Members are deleted before the header, in one transaction, so neither delete is kept without
  // the other.
  database->execute(QStringLiteral("DELETE From Groups") + GroupCondition(product, release, group));
  database->execute(QStringLiteral("DELETE From GroupHdr") + GroupCondition(product, release, group));
  transaction.commit();
  return true;
}

bool RemoveGroupMember(const std::shared_ptr<db::Database> &database, const QString &product,
                       const QString &release, const QString &group, const std::optional<GroupMember> &member) {
  TRACE_ROUTINE("groupview", "TGroupViewForm.RemoveBtnClick");
  // Both a group and a member are required. A member row that is no longer found gets the same
  // warning as a missing selection.
  if (!group.isEmpty() && member) {
    db::Table members(database, MemberTable);
    members.open();
    if (members.findKey({product, release, member->program, member->defect, group})) {
      members.deleteRecord();
      return true;
    }
  }
  Ui().warn(QStringLiteral("A defect has not been selected."));
  return false;
}

namespace {

// What adding defects to a group wrote, for the messages after the transaction.
struct GroupAdditionWritten {
  // GroupGone and AlreadyMember stop the addition before anything is written.
  enum class Refusal { None, GroupGone, AlreadyMember } refusal = Refusal::None;
  int added = 0;
  int members = 0;  // already in the group
  // Holds only the last marked defect that was not found. Earlier ones are overwritten.
  std::optional<DefectKey> missing;
};

// The group rows of the addition, in one write transaction: what is looked up stays true
// until the rows are written. Nothing is shown here, so that no station waits on a user.
GroupAdditionWritten WriteGroupAddition(const std::shared_ptr<db::Database> &database, const QString &product,
                                        const QString &release, const QString &group, const GroupAddition &addition) {
  GroupAdditionWritten written;
  db::Database::Transaction transaction(*database);
  // The early returns leave without commit, having written nothing.
  if (!GroupExists(database, product, release, group)) {
    written.refusal = GroupAdditionWritten::Refusal::GroupGone;
    return written;
  }
  db::Table rows(database, MemberTable);
  rows.open();
  const DefectKey &current = addition.current;
  // The current defect is checked first: if it is already a member, the whole addition is refused,
  // even when other marked defects are not members.
  if (rows.findKey({current.product, current.release, current.program, current.defect, group})) {
    written.refusal = GroupAdditionWritten::Refusal::AlreadyMember;
    return written;
  }
  db::Table stored(database, QStringLiteral("Defect"));
  stored.open();
  // With nothing marked, only the current defect is added.
  const QList<DefectKey> defects = addition.marked.isEmpty() ? QList<DefectKey>{current} : addition.marked;
  for (const DefectKey &key : defects) {
    Q_ASSERT(key.product == product && key.release == release);
    // The current defect, when it is not saved yet, has no Defect row to find, so the look-up is
    // skipped for it alone.
    const bool unsaved = addition.currentUnsaved && key == current;
    if (!unsaved && !stored.findKey({key.product, key.release, key.program, key.defect})) {
      written.missing = key;
      continue;
    }
    if (rows.findKey({key.product, key.release, key.program, key.defect, group})) {
      ++written.members;
      continue;
    }
    rows.insert();
    SetDefectKey(rows, key);
    rows.setValue(NameField, group);
    if (rows.postUnlessKeyTaken())
      ++written.added;
    else
      ++written.members;  // stored by someone else a moment ago: a member all the same
  }
  transaction.commit();
  return written;
}

}  // namespace

int AddDefectsToGroup(const std::shared_ptr<db::Database> &database, const QString &product,
                      const QString &release, const QString &group, const GroupAddition &addition) {
  TRACE_ROUTINE("groupadd", "TGroupAddForm.AddDefectToGroup");
  const QString alreadyMember = QStringLiteral("The defect is already part of the selected group.");
  const GroupAdditionWritten written = WriteGroupAddition(database, product, release, group, addition);
  switch (written.refusal) {
  case GroupAdditionWritten::Refusal::GroupGone:
    Ui().warn(QStringLiteral("Group \"") + group +
              QStringLiteral("\" no longer exists: another user has deleted it. Choose another group."));
    return 0;
  case GroupAdditionWritten::Refusal::AlreadyMember:
    Ui().inform(alreadyMember);
    return 0;
  case GroupAdditionWritten::Refusal::None:
    break;
  }
  // Messages are shown only when nothing was added. With three marked defects, one already a
  // member, one missing and one added, the result is 1 and no message is shown. With none added,
  // the "already part" message takes precedence over the missing one.
  if (written.added == 0) {
    if (written.members > 0)
      Ui().inform(alreadyMember);
    else if (written.missing)
      Ui().warn(QStringLiteral("Defect \"") + QString::number(written.missing->defect) +
                QStringLiteral("\" could not be found."));
  }
  return written.added;
}

void AddMissingGroupHeaders(const std::shared_ptr<db::Database> &database, const DefectKey &defect) {
  TRACE_ROUTINE("bugsubs", "AddMissingGroupHeaders");
  // One row per membership of the defect. A name read twice finds its header on the second
  // look-up, so it is inserted only once.
  db::Query groups(database, QStringLiteral("Select GroupName from Groups") + DefectCondition(defect));
  groups.open();
  db::Table headers(database, QStringLiteral("GroupHdr"));
  headers.open();
  for (; !groups.eof(); groups.next())
    EnsureGroupHeader(headers, defect.product, defect.release, groups.asString(NameField));
}

void EnsureGroupHeader(db::Table &headers, const QString &product, const QString &release, const QString &group) {
  // An existing header is left untouched. Otherwise a new one is posted through `headers`, at its
  // current position in the caller's table.
  if (headers.findKey({product, release, group}))
    return;
  headers.insert();
  headers.setValue(QStringLiteral("Product"), product);
  headers.setValue(QStringLiteral("Release"), release);
  headers.setValue(NameField, group);
  headers.post();
}
