#pragma once
// Copies of defects and programs into another release, each defect whole or not at all.
//
// A copy runs in phases:
//  1. Checks by name (same release, a source that is gone), before anything is locked.
//  2. Locks: the records the copy reads and overwrites are taken into one lock set held
//     until the command ends (a defect's four records, or a whole program when all its
//     defects go). A lock held elsewhere changes nothing and shows the engine's message.
//  3. Writes: each defect family whole or not at all. One defect is one transaction; a
//     program or release copy reads its source first, with no transaction open, then
//     writes whole families in short transactions with pauses as long between them, so
//     that every other station writes in turn and waits well under half a second. Copies that
//     keep their numbers go by statement, a run of them at a time, the target's
//     defects of those numbers deleted whole first; renumbered ones one by one. An
//     engine error rolls that run or defect back and stops the command; those before
//     it stay.
//  4. Files: an attachment copy gets a stored file of its own, copied before the
//     transaction opens (a large file copied inside it would hold every station's
//     writes) and removed if the transaction rolls back; the stored files of an
//     overwritten defect are removed after the commit, under the attachment store's rules.
// Warnings found while a transaction runs are shown after it ended, so that no message
// box keeps the database from other stations.

#include "data/defect_key.h"
#include "defects/attachments.h"
#include "defects/defect_numbering.h"
#include "structure/program_setup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace db {
class Database;
}

// What decides a copied defect's number and where attachment copies are stored.
struct DefectCopyRules {
  bool renumber = false;  // [Options] RenumberOnCopy: copies take new numbers
  DefectNumbering numbering;
  AttachmentStore store;
};

// The rules of this run's preferences.
DefectCopyRules DefectCopyRulesOfRun();

// The steps of a copy, each inside the caller's transaction and under its locks.

// Replaces the notification rules of `program` (empty: the release's own rules) of the
// target release with copies of the source release's.
void CopyNotify(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target,
                const QString &program);

// Replaces the record and notification rules of the program `to` with copies of those
// of `from`, inside the caller's transaction. A `from` without a record leaves `to`
// without one.
void ReplaceProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to);

// The whole commands. Each shows its own messages.

// Copies one defect with everything below it (CallHdr rows excepted) into the target
// release, under `targetProgram` (empty: its own program, whose entry the target
// release gets with the defect when it lacks one). Not renumbering, a defect with the
// same number there is replaced whole. The new defect's number; nullopt when nothing
// was copied.
std::optional<qint64> DuplicateDefect(const std::shared_ptr<db::Database> &database, const DefectKey &source,
                                      const ReleaseKey &target, const DefectCopyRules &rules,
                                      const QString &targetProgram = {});

enum class CopyResult { Copied, Refused, Cancelled };

// Told before each defect (done of total); false stops the copy before that defect.
using CopyProgress = std::function<bool(int done, int total)>;

// Copies the program record and its notification rules, replacing the target's, and
// when asked every defect of the program. The progress is told before each run of
// defects or single defect; a cancel keeps the defects copied so far, each whole.
CopyResult CopyProgram(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                       const ReleaseKey &target, const QString &program, bool withDefects,
                       const DefectCopyRules &rules, const CopyProgress &progress = {});

// Copies every program of the source release in key order as CopyProgram does, all
// their records locked first. The progress counts the defects of the whole release.
CopyResult CopyPrograms(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                        const ReleaseKey &target, bool withDefects, const DefectCopyRules &rules,
                        const CopyProgress &progress = {});

// Copies the marked defects of the current release, each under its own program; a
// program the target release lacks is created (record and rules, without its defects)
// together with the first defect copied into it. Copied when every defect was handled.
CopyResult CopyDefects(const std::shared_ptr<db::Database> &database, const ReleaseKey &current,
                       const ReleaseKey &target, const QList<DefectKey> &marked, const DefectCopyRules &rules);

// Release-wide copies, each in one transaction.

// Whether the release holds any program (and so possibly defects).
bool ReleaseHasPrograms(const std::shared_ptr<db::Database> &database, const ReleaseKey &release);

// The release selector's Copy Setup into an empty target release: the release record's
// contents, the required fields, the release's own notification rules, and the
// severities' sort order rebuilt from the copied severity list, so that defects with
// the copied severities are listed. The target release is locked whole meanwhile.
// True when copied; refusals and engine errors are shown.
bool CopyReleaseSetup(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                      const ReleaseKey &target);
// Steps of the setup copy, inside the caller's transaction.
void CopyReleaseInfo(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                     const ReleaseKey &target);
void CopyReqdFields(const std::shared_ptr<db::Database> &database, const ReleaseKey &source,
                    const ReleaseKey &target);

// Copy Reports and Copy Views: every Reports ("Report Name") or Filters ("Filter Name")
// row of the source release replaces the target's row of the same name. Copy Groups:
// the source's group names, a name the target has already skipped. True when copied.
bool CopyReports(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target);
bool CopyFilters(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target);
bool CopyGroupHdrs(const std::shared_ptr<db::Database> &database, const ReleaseKey &source, const ReleaseKey &target);
