#pragma once
// Programs and releases with everything below them, deleted or moved, each defect whole
// or not at all. Each command first takes the program or release scope as one lock set,
// held until it ends, so another station's edit anywhere below it stops the command
// before it writes; the stored attachment files let go are removed after each commit.

#include "data/defect_key.h"
#include "structure/program_setup.h"

#include <QList>
#include <QString>

#include <memory>

namespace db {
class Database;
}

// The delete statements on one program's or one release's rows of a table.
void DeleteProgramRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                 const ProgramKey &program);
void DeleteReleaseRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                 const QString &product, const QString &release);

// Deletes the program with every defect below it and its notification rules; the
// defects' CallHdr rows stay. The defects go in runs, each whole in a transaction of its
// own, so that other stations are kept waiting only briefly; the program's record and
// rules go last, once no defect is left. A lock held elsewhere changes nothing; a later
// engine error, or a stop part-way, leaves every defect whole or gone, and deleting
// again finishes the work. A failure shows the engine's message and the warning that
// the program will not be deleted. True when the program went.
bool DeleteProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &program);

// Deletes the release record with its programs, defects, reports and notification
// rules (the rules last) as DeleteProgram does; its Filters, GroupHdr, ReqdFlds and
// SevOrder rows stay for a release of the same name later.
bool DeleteRelease(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release);

// Moves every defect of the program `from` under the program `to` (which must exist),
// each with its number, walking the numbers as they were when it started, under the
// caller's lock set holding both programs. Numbers the target lacks move by statement
// in runs, each run whole in a transaction of its own; the others one at a time with
// the overwrite question. A defect that does not move (an overwrite declined, an engine
// error of its own) stays whole under `from`; an engine error in a run stops the move,
// the runs before it moved. Answers the numbers that stayed.
QList<qint64> MoveDetail(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to);

// Moves or renames a program with its defects, asking what the user decides: the move
// itself, and an existing target program's overwrite (Yes: it takes the source's record
// and rules; No: it keeps its own and the defects join it). The target program is made
// or kept first; the source program and its rules go only when no defect is left under
// it. Both programs are held for the whole command. True when every defect moved.
bool MoveProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to);

// Moves the given defects (of the current release) into release (product, release),
// each under its own program, which is made there from the source's record and rules
// when it is missing. A defect that does not move stays whole where it was. True when
// every one moved.
bool MoveDefects(const std::shared_ptr<db::Database> &database, const QList<DefectKey> &defects,
                 const QString &product, const QString &release);
