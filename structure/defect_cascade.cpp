/*
 * Deletes or moves one defect together with all its rows in the Defect, Origin, Workarnd, Correct,
 * Attach, Groups, CustDef and DefChgs tables, and provides the statement-level pieces for callers
 * that run their own transaction. DeleteDetail and MoveDefect hand a lambda to RunWhole. The
 * lambda builds a LockSet on the defect records, opens a transaction, deletes with
 * DeleteDefectRows (a move then also runs one UPDATE per table of MovedTables), commits, and
 * returns the names of the stored files it released. RunWhole removes those files only after the
 * lambda has returned normally. Every write is a statement built from key conditions, so inside a
 * move the target key is cleared before the source rows are renamed onto it.
 */
#include "structure/defect_cascade.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/attachments.h"
#include "defects/defect_numbering.h"
#include "structure/defect_groups.h"
#include "structure/key_conditions.h"
#include "structure/program_setup.h"

#include <QFileInfo>

#include <functional>

namespace {

const QStringList KeyFields{QStringLiteral("Product"), QStringLiteral("Release"), QStringLiteral("Program"),
                            QStringLiteral("Defect")};
// The rows that follow a moved defect: its calls too.
const QStringList &MovedTables() {
  // Record tables first, then row tables, then CallHdr. CallHdr appears only in this list, so
  // DeleteDefectRows leaves a defect's calls in place while a move carries them along.
  static const QStringList tables = DefectRecordTables() + DefectRowTables() + QStringList{QStringLiteral("CallHdr")};
  return tables;
}


// Rewrites all four key fields of every row of `table` that matches `from`, setting them to the
// values of `to`. The texts pass through FixQuote and the defect number goes in unquoted. Rows
// already at `to` are not touched, so the caller clears them first, or the table would hold both
// sets under one key.
void MoveDetailRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                              const DefectKey &from, const DefectKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveDetailRelatedRecords");
  database->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Product = '") + FixQuote(to.product) +
                    QStringLiteral("', Release = '") + FixQuote(to.release) + QStringLiteral("', Program = '") +
                    FixQuote(to.program) + QStringLiteral("', Defect = ") + QString::number(to.defect) +
                    DefectCondition(from));
}

}  // namespace

void DeleteDetailRelatedRecords(const std::shared_ptr<db::Database> &database, const QString &table,
                                const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteDetailRelatedRecords");
  // The table name is pasted into the statement as it is, so only table names from the code may be
  // passed here.
  database->execute(QStringLiteral("DELETE From ") + table + DefectCondition(key));
}

void DeleteGroupDtl(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteGroupDtl");
  DeleteDetailRelatedRecords(database, QStringLiteral("groups"), key);
}

void DeleteCustDefects(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteCustDefects");
  DeleteDetailRelatedRecords(database, QStringLiteral("custdef"), key);
}

void DeleteHistory(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteHistory");
  DeleteDetailRelatedRecords(database, QStringLiteral("defchgs"), key);
}

// Runs a cascade whole or not at all: `change` takes its locks, writes in one
// transaction that it commits, and returns the stored files it let go, which are
// removed after that. An engine error has undone everything and shows its message.
bool RunWhole(const std::shared_ptr<db::Database> &database, const std::function<QStringList()> &change) {
  // When `change` throws, its local Transaction and LockSet are destroyed by unwinding before this
  // catch runs, so the message is shown with no lock held by this routine.
  TRACE_ROUTINE("bugsubs", "RunWhole");
  QStringList storageFiles;
  try {
    storageFiles = change();
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
  // Runs only after a normal return. When the cascade fails, no file is removed, so a file still
  // named by a rolled-back row stays on disk.
  RemoveUnusedStorageFiles(database, Prefs().attachmentLocation, storageFiles);
  return true;
}

void MoveDefectRows(const std::shared_ptr<db::Database> &database, const ProgramKey &from, const ProgramKey &to,
                    const QList<qint64> &numbers) {
  TRACE_ROUTINE("bugsubs", "MoveDefectRows");
  // Computed once and appended to every statement. The UPDATE sets only Product, Release and
  // Program, so each defect keeps its number; for example, defects 3 and 9 of `from` become
  // defects 3 and 9 of `to`.
  const QString among = DefectsAmong(numbers);
  for (const QString &table : MovedTables())
    database->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Product = '") + FixQuote(to.product) +
                      QStringLiteral("', Release = '") + FixQuote(to.release) + QStringLiteral("', Program = '") +
                      FixQuote(to.program) + u'\'' + ProgramCondition(from) + among);
  // Runs after every table has moved, because AddMissingGroupHeaders reads the Groups rows already
  // at the new key to decide which GroupHdr rows are missing.
  for (const qint64 number : numbers)
    AddMissingGroupHeaders(database, {to.product, to.release, to.program, number});
}

const QStringList &DefectRecordTables() {
  static const QStringList tables{QStringLiteral("Defect"), QStringLiteral("Origin"), QStringLiteral("Workarnd"),
                                  QStringLiteral("Correct")};
  return tables;
}

const QStringList &DefectRowTables() {
  static const QStringList tables{QStringLiteral("Attach"), QStringLiteral("Groups"), QStringLiteral("CustDef"),
                                  QStringLiteral("DefChgs")};
  return tables;
}

// Unites the Defect numbers found in all eight tables. A number that has rows in several tables is
// held once by the set.
DefectNumbersInUse::DefectNumbersInUse(const std::shared_ptr<db::Database> &database, const ProgramKey &program) {
  for (const QString &table : DefectRecordTables() + DefectRowTables()) {
    db::Query numbers(database, QStringLiteral("Select Defect from ") + table + ProgramCondition(program));
    numbers.open();
    for (; !numbers.eof(); numbers.next())
      numbers_.insert(numbers.asInteger(QStringLiteral("Defect")));
  }
}

// Reads only the Defect table. A number that has rows only in the other tables, which
// DefectNumbersInUse would count, is not listed here.
QList<qint64> ProgramDefects(const std::shared_ptr<db::Database> &database, const ProgramKey &program) {
  db::Query numbers(database,
                    QStringLiteral("Select Defect from Defect") + ProgramCondition(program) + QStringLiteral(" Order By Defect"));
  numbers.open();
  QList<qint64> defects;
  for (; !numbers.eof(); numbers.next())
    defects << numbers.asInteger(QStringLiteral("Defect"));
  return defects;
}

// Product and release come from the arguments, not from the rows, so `condition` must restrict the
// query to that release.
QList<DefectKey> DefectsOf(const std::shared_ptr<db::Database> &database, const QString &table,
                           const QString &product, const QString &release, const QString &condition) {
  db::Query query(database, QStringLiteral("Select Program, Defect from ") + table + condition +
                                QStringLiteral(" Order By Program, Defect"));
  query.open();
  QList<DefectKey> defects;
  for (; !query.eof(); query.next()) {
    const DefectKey key{product, release, query.asString(QStringLiteral("Program")),
                        query.asInteger(QStringLiteral("Defect"))};
    // Compares only with the last key kept, which removes duplicates because Order By puts equal
    // keys next to each other. Rows (A,1),(A,1),(A,2),(B,1) give (A,1),(A,2),(B,1).
    if (defects.isEmpty() || !(defects.constLast() == key))
      defects << key;
  }
  return defects;
}

QStringList DeleteDefectsWhere(const std::shared_ptr<db::Database> &database, const QString &product,
                               const QString &release, const QString &condition) {
  TRACE_ROUTINE("bugsubs", "DeleteDefectsWhere");
  QStringList storageFiles;
  // Reads the defects with Attach rows before any statement runs, and passes them one by one to
  // DeleteAttachments, collecting the file names it returns.
  for (const DefectKey &key : DefectsOf(database, QStringLiteral("Attach"), product, release, condition))
    storageFiles << DeleteAttachments(database, key);
  for (const QString &table : DefectRecordTables() + DefectRowTables())
    if (table != QLatin1String("Attach"))
      database->execute(QStringLiteral("DELETE From ") + table + condition);
  return storageFiles;
}

void LockDefectRecords(db::LockSet &locks, const DefectKey &key) {
  // Only the four record tables are locked, each by the defect's key values. The row tables are
  // protected through those records, not by locks of their own.
  for (const QString &table : DefectRecordTables())
    locks.addRecord(table, KeyValues(key));
}

QStringList DeleteDefectRows(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteDefectRows");
  // Removes the four records first, then the attachments, group membership, customer links and
  // change history. CallHdr is never touched here.
  for (const QString &table : DefectRecordTables())
    DeleteDetailRelatedRecords(database, table, key);
  QStringList storageFiles = DeleteAttachments(database, key);
  DeleteGroupDtl(database, key);
  DeleteCustDefects(database, key);
  DeleteHistory(database, key);
  return storageFiles;
}

bool DeleteDetail(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugsubs", "DeleteDetail");
  return RunWhole(database, [&] {
    // The LockSet is declared before the Transaction, so the locks are held before any write and
    // are released only after the transaction object is gone.
    db::LockSet locks(*database);
    LockDefectRecords(locks, key);
    db::Database::Transaction transaction(*database);
    const QStringList storageFiles = DeleteDefectRows(database, key);
    transaction.commit();
    return storageFiles;
  });
}

bool MoveDefect(const std::shared_ptr<db::Database> &database, const DefectKey &from, const DefectKey &to) {
  TRACE_ROUTINE("bugsubs", "MoveDefect");
  // Onto its own key the overwrite question would offer to delete the defect itself.
  if (from == to)
    return true;
  if (!ProgramExists(database, to.product, to.release, to.program)) {
    Ui().inform(QStringLiteral("Product \"") + to.product + QStringLiteral("\", Release \"") + to.release +
                QStringLiteral("\", Program \"") + to.program +
                QStringLiteral("\" does not exist.  Defects cannot be moved until a Program entry exists."));
    return false;
  }
  // Decided and asked before any lock is taken, so no other station waits while the user answers.
  const bool overwrite = DefectExists(database, to);
  if (overwrite &&
      Ui().ask(QStringLiteral("Defect #") + QString::number(to.defect) + QStringLiteral(" already exists for Product \"") +
                   to.product + QStringLiteral("\", Release \"") + to.release + QStringLiteral("\", Program \"") +
                   to.program + QStringLiteral("\".  Do you want to overwrite it?"),
               AskYes | AskNo, MessageKind::Warning) != AskYes)
    return false;

  return RunWhole(database, [&] {
    db::LockSet locks(*database);
    // Both keys are in one lock set: the source so that it is not edited during the move, the
    // target so that an overwritten defect cannot change before it is deleted.
    LockDefectRecords(locks, from);
    LockDefectRecords(locks, to);
    // Gone since it was chosen: the overwrite would delete the target for nothing.
    if (!DefectExists(database, from))
      throw db::EngineError(db::ErrNoCurrentRecord, QStringLiteral("Defect #") + QString::number(from.defect) +
                                                        QStringLiteral(" was deleted by another user."));
    // Made by another station since the question: nobody agreed to overwrite it.
    if (!overwrite && DefectExists(database, to))
      throw db::EngineError(db::ErrGeneral, QStringLiteral("Defect #") + QString::number(to.defect) +
                                                QStringLiteral(" was added there by another user meanwhile, and was "
                                                               "not overwritten. Move the defect again to decide."));
    db::Database::Transaction transaction(*database);
    // The overwritten defect goes whole; without one, rows left there of no defect go
    // too, so that none of them joins the moved defect.
    const QStringList storageFiles = DeleteDefectRows(database, to);
    // Each table's rows are renamed from the source key to the target key. After the deletion
    // above, no row at the target key remains to be mixed in with them.
    for (const QString &table : MovedTables())
      MoveDetailRelatedRecords(database, table, from, to);
    // The moved Groups rows may name groups that have no GroupHdr under the target's product and
    // release, so the missing headers are created inside the same transaction.
    AddMissingGroupHeaders(database, to);
    transaction.commit();
    return storageFiles;
  });
}
