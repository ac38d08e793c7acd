#pragma once
// One defect with everything below it, deleted or moved to another key as a whole: its
// Defect, Origin, Workarnd and Correct records, and its Attach, Groups, CustDef and
// DefChgs rows (and, for a move, its CallHdr rows).
//
// DeleteDetail and MoveDefect run in phases:
//  1. Questions (a move only), answered before anything is locked or written.
//  2. Locks: the four records of the defect (and of the defect a move overwrites) are
//     taken into one lock set, so no other station can edit them. A lock held
//     elsewhere changes nothing.
//  3. Writes: all in one transaction, while the locks are held; an engine error rolls
//     every row back.
//  4. Files: once committed, the stored attachment files that no row names any more are
//     removed, and only inside the attachment directory.
// An engine error in 2 or 3 shows the engine's message (a lock is a warning), after the
// locks were let go, and the routine answers false.

#include "data/defect_key.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
class LockSet;
}
struct ProgramKey;

// Deletes one defect and everything below it; its CallHdr rows stay. True when done.
bool DeleteDetail(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// Moves one defect and everything below it, CallHdr rows included, to the key `to`.
// The program of `to` must exist; a defect already at `to` is overwritten (deleted
// whole, in the same transaction) only when the user answers Yes. True when moved; a
// move onto its own key has nothing to do and is true at once.
bool MoveDefect(const std::shared_ptr<db::Database> &database, const DefectKey &from, const DefectKey &to);

// The parts of a defect's deletion, for routines that run them inside a transaction of
// their own and remove the stored files after its commit.

// Moves the defects of the program `from` with the numbers given, everything below
// them with them, to the same numbers under the program `to`: by statement, inside the
// caller's transaction and under its locks. No defect of those numbers may be at `to`.
void MoveDefectRows(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to,
                    const QList<qint64> &numbers);

// A defect's own records (one each at most), and the tables of its rows below them,
// which go with it when it is deleted, moved or copied; its calls (CallHdr) follow
// only a move.
const QStringList &DefectRecordTables();  // Defect, Origin, Workarnd, Correct
const QStringList &DefectRowTables();     // Attach, Groups, CustDef, DefChgs

// The defect numbers of a program with a row in any table of a defect, read once while
// the program is held whole: a number not among them has nothing to replace or collide
// with, which spares a deletion in every table.
class DefectNumbersInUse {
public:
  DefectNumbersInUse(const std::shared_ptr<db::Database> &database, const ProgramKey &program);
  bool has(qint64 defect) const { return numbers_.contains(defect); }
  void add(qint64 defect) { numbers_.insert(defect); }

private:
  QSet<qint64> numbers_;
};

// How many defects a command over a whole program or release writes in one transaction
// of its run: few enough that the transaction is short for other stations, and that a
// cancel is soon seen.
inline constexpr qsizetype DefectsPerRun = 500;

// The numbers of the program's defects, in key order.
QList<qint64> ProgramDefects(const std::shared_ptr<db::Database> &database, const ProgramKey &program);

// The keys of the defects with rows in `table` that `condition` (" Where ...") selects
// in the release, each once, in key order.
QList<DefectKey> DefectsOf(const std::shared_ptr<db::Database> &database, const QString &table,
                           const QString &product, const QString &release, const QString &condition);
// Deletes the defects whose rows `condition` selects in the release whole, by statement,
// inside the caller's transaction and under its locks (their calls stay). The stored
// files their attachments named, for removal after the commit.
QStringList DeleteDefectsWhere(const std::shared_ptr<db::Database> &database, const QString &product,
                               const QString &release, const QString &condition);

// Takes the defect's four records into the lock set.
void LockDefectRecords(db::LockSet &locks, const DefectKey &key);
// Deletes the defect whole, inside the caller's transaction and under its locks: its
// four records and its rows below (its calls stay). The stored files its attachments
// named, for removal after the commit.
QStringList DeleteDefectRows(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// The delete statement on one defect's rows of a table ("groups", "custdef"...).
void DeleteDetailRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                const DefectKey &key);
void DeleteGroupDtl(const std::shared_ptr<db::Database> &database, const DefectKey &key);
void DeleteCustDefects(const std::shared_ptr<db::Database> &database, const DefectKey &key);
void DeleteHistory(const std::shared_ptr<db::Database> &database, const DefectKey &key);

// DeleteAttachments: defects/attachments.h.
