#include "structure/program_cascade.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/attachments.h"
#include "structure/copy_cascade.h"
#include "structure/defect_cascade.h"
#include "structure/key_conditions.h"


#include <functional>

namespace {

// Runs the deletion of a program or a release: the scope locked first and held
// throughout, then `change`. A failure shows the engine's message, then `refusal`.
bool RunScopedDelete(const std::shared_ptr<db::Database> &database, const std::function<void(db::LockSet &)> &lock,
                     const std::function<void()> &change, const QString &refusal) {
  try {
    db::LockSet locks(*database);
    lock(locks);
    change();
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    Ui().warn(refusal);
    return false;
  }
  return true;
}

// Writes `change` in a transaction of its own and removes the stored files it let go
// once it is committed.
void DeleteCommitted(const std::shared_ptr<db::Database> &database, const std::function<QStringList()> &change) {
  db::Database::Transaction transaction(*database);
  const QStringList storageFiles = change();
  transaction.commit();
  RemoveUnusedStorageFiles(database, Prefs().attachmentLocation, storageFiles);
}

// Deletes the program's defects a run at a time, each run whole in a transaction of its
// own with a pause after it, so that no other station waits on one long transaction.
// Stopped anywhere, every defect is whole or gone, and deleting again goes on from there.
void DeleteProgramDefects(const std::shared_ptr<db::Database> &database, const ProgramKey &program) {
  TRACE_ROUTINE("bugsubs", "DeleteProgramDefects");
  const QList<qint64> numbers = ProgramDefects(database, program);
  for (qsizetype next = 0; next < numbers.size(); next += DefectsPerRun) {
    DeleteCommitted(database, [&] {
      return DeleteDefectsWhere(database, program.product, program.release,
                                ProgramCondition(program) + DefectsAmong(numbers.mid(next, DefectsPerRun)));
    });
    database->letWaitingIn();
  }
}

// Deletes the program record and its rules when no defect is left under it.
void RemoveProgramIfEmpty(const std::shared_ptr<db::Database> &database, const ProgramKey &program) {
  TRACE_ROUTINE("bugsubs", "RemoveProgramIfEmpty");
  db::Database::Transaction transaction(*database);
  db::Query left(database, QStringLiteral("Select Defect from Defect") + ProgramCondition(program));
  left.open();
  if (!left.isEmpty())
    return;
  DeleteProgramRelatedRecords(database, QStringLiteral("Program"), program);
  DeleteProgramRelatedRecords(database, QStringLiteral("notify"), program);
  transaction.commit();
}

QString ProgramText(const ProgramKey &program) {
  return QStringLiteral("Product \"") + program.product + QStringLiteral("\", Release \"") + program.release +
         QStringLiteral("\", Program \"") + program.program + QStringLiteral("\"");
}

// Said when defects stayed under their source program.
void WarnDefectsStayed(const QList<qint64> &stayed, const ProgramKey &source) {
  QStringList numbers;
  for (const qint64 number : stayed)
    numbers << QString::number(number);
  Ui().warn(QStringLiteral("Not every defect could be moved.  Defect(s) ") + numbers.join(QStringLiteral(", ")) +
            QStringLiteral(" remain under ") + ProgramText(source) + QStringLiteral("."));
}

}  // namespace

void DeleteProgramRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                 const ProgramKey &program) {
  TRACE_ROUTINE("bugsubs", "DeleteProgramRelatedRecords");
  database->execute(QStringLiteral("DELETE From ") + table + ProgramCondition(program));
}

void DeleteReleaseRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                 const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "DeleteReleaseRelatedRecords");
  database->execute(QStringLiteral("DELETE From ") + table + ReleaseCondition(product, release));
}

bool DeleteProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &program) {
  TRACE_ROUTINE("bugsubs", "DeleteProgram");
  return RunScopedDelete(
      database, [&](db::LockSet &locks) { locks.addProgram(program.product, program.release, program.program); },
      [&] {
        DeleteProgramDefects(database, program);
        DeleteCommitted(database, [&] {
          // Rows of no defect left in its tables go with the program.
          const QStringList storageFiles =
              DeleteDefectsWhere(database, program.product, program.release, ProgramCondition(program));
          DeleteProgramRelatedRecords(database, QStringLiteral("notify"), program);
          DeleteProgramRelatedRecords(database, QStringLiteral("Program"), program);
          return storageFiles;
        });
      },
      QStringLiteral("Faultbook was unable to delete all defects for this program.  Some defects may be locked by "
                     "other users at this time.  This program will not be deleted.  Some defects for this program "
                     "may remain."));
}

bool DeleteRelease(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "DeleteRelease");
  return RunScopedDelete(
      database, [&](db::LockSet &locks) { locks.addRelease(product, release); },
      [&] {
        db::Query programs(database, QStringLiteral("Select Distinct Program from Defect") +
                                         ReleaseCondition(product, release));
        programs.open();
        for (; !programs.eof(); programs.next())
          DeleteProgramDefects(database, {product, release, programs.asString(QStringLiteral("Program"))});
        DeleteCommitted(database, [&] {
          const QStringList storageFiles =
              DeleteDefectsWhere(database, product, release, ReleaseCondition(product, release));
          DeleteReleaseRelatedRecords(database, QStringLiteral("Program"), product, release);
          DeleteReleaseRelatedRecords(database, QStringLiteral("reports"), product, release);
          DeleteReleaseRelatedRecords(database, QStringLiteral("Release"), product, release);
          // The rules last: while anything above failed they were still in force.
          DeleteReleaseRelatedRecords(database, QStringLiteral("notify"), product, release);
          return storageFiles;
        });
      },
      QStringLiteral("Faultbook was unable to delete all programs for this release.  Some programs or defects may be "
                     "locked by other users at this time.  This release will not be deleted.  Some programs for this "
                     "release may remain."));
}

QList<qint64> MoveDetail(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveDetail");
  // Read under the caller's locks, in every table of a defect: a number with any row
  // there moves one by one, with its question, and its rows never join the moved defect.
  const DefectNumbersInUse numbersTaken(database, to);
  // Numbers the target lacks move by statement, a run at a time; the others one by one,
  // each with its question.
  QList<qint64> run;
  const auto moveRun = [&] {
    if (run.isEmpty())
      return;
    db::Database::Transaction transaction(*database);
    MoveDefectRows(database, from, to, run);
    transaction.commit();
    run.clear();
    database->letWaitingIn();
  };
  // The numbers as they are now, walked once: a defect that stays is not met again.
  QList<qint64> stayed;
  for (const DefectKey &defect :
       DefectsOf(database, QStringLiteral("Defect"), from.product, from.release, ProgramCondition(from))) {
    if (!numbersTaken.has(defect.defect)) {
      run << defect.defect;
      if (run.size() == DefectsPerRun)
        moveRun();
      continue;
    }
    moveRun();
    if (!MoveDefect(database, defect, {to.product, to.release, to.program, defect.defect}))
      stayed << defect.defect;
  }
  moveRun();
  return stayed;
}

bool MoveProgram(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveProgram");
  if (from == to) {
    Ui().warn(QStringLiteral("The source and target program are the same."));
    return false;
  }
  if (!ReleaseExists(database, to.product, to.release)) {
    Ui().warn(QStringLiteral("Product \"") + to.product + QStringLiteral("\", Release \"") + to.release +
              QStringLiteral("\" does not exist.  Programs can be moved only to existing Releases."));
    return false;
  }
  if (Ui().ask(QStringLiteral("Move this program and all its associated defects?"), AskYes | AskNo,
               MessageKind::Warning) != AskYes)
    return false;
  bool replaceTarget = true;
  const bool targetExisted = ProgramExists(database, to.product, to.release, to.program);
  if (targetExisted) {
    const int answer = Ui().ask(QStringLiteral("Program \"") + to.program + QStringLiteral("\" already exists in Product \"") +
                                    to.product + QStringLiteral("\", Release \"") + to.release +
                                    QStringLiteral("\".  Do you want to overwrite it?"),
                                AskYes | AskNo | AskCancel, MessageKind::Warning);
    if (answer == AskCancel)
      return false;
    replaceTarget = answer == AskYes;
  }

  QList<qint64> stayed;
  try {
    db::LockSet locks(*database);
    locks.addProgram(from.product, from.release, from.program);
    locks.addProgram(to.product, to.release, to.program);
    if (!ProgramExists(database, from.product, from.release, from.program))
      throw db::EngineError(db::ErrNoCurrentRecord,
                            QStringLiteral("Unable to locate program \"") + from.program + QStringLiteral("\"."));
    // A target another station made since the question is kept: nobody was asked about it.
    if (!targetExisted && ProgramExists(database, to.product, to.release, to.program))
      replaceTarget = false;
    if (replaceTarget) {
      db::Database::Transaction transaction(*database);
      ReplaceProgram(database, from, to);
      transaction.commit();
    }
    stayed = MoveDetail(database, from, to);
    if (stayed.isEmpty())
      RemoveProgramIfEmpty(database, from);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
  if (!stayed.isEmpty()) {
    WarnDefectsStayed(stayed, from);
    return false;
  }
  Ui().inform(QStringLiteral("Defects associated with this program have been moved."));
  return true;
}

bool MoveDefects(const std::shared_ptr<db::Database> &database, const QList<DefectKey> &defects,
                 const QString &product, const QString &release) {
  TRACE_ROUTINE("bugsubs", "MoveDefects");
  bool allMoved = true;
  // Program records are made there: never under a release that went meanwhile.
  if (!ReleaseExists(database, product, release)) {
    Ui().warn(QStringLiteral("Product \"") + product + QStringLiteral("\", Release \"") + release +
              QStringLiteral("\" does not exist.  Programs can be moved only to existing Releases."));
    return false;
  }
  for (const DefectKey &defect : defects) {
    if (defect.product == product && defect.release == release) {
      Ui().warn(QStringLiteral("The source release and the target release cannot be the same."));
      return false;
    }
  }
  for (const DefectKey &defect : defects) {
    const ProgramKey from{defect.product, defect.release, defect.program};
    const ProgramKey to{product, release, defect.program};
    if (!ProgramExists(database, to.product, to.release, to.program)) {
      try {
        db::LockSet locks(*database);
        locks.addRecord(QStringLiteral("Program"), {to.product, to.release, to.program});
        // Asked again under the lock: a program another station made meanwhile keeps
        // its own record and rules.
        if (!ProgramExists(database, to.product, to.release, to.program)) {
          db::Database::Transaction transaction(*database);
          ReplaceProgram(database, from, to);
          transaction.commit();
        }
      } catch (const db::EngineError &error) {
        db::ShowEngineError(error);
        return false;
      }
    }
    allMoved = MoveDefect(database, defect, {product, release, defect.program, defect.defect}) && allMoved;
  }
  return allMoved;
}
