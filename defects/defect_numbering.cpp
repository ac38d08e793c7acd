#include "defects/defect_numbering.h"

#include "base/call_trace.h"
#include "app/settings.h"
#include "data/data_access.h"
#include "data/engine.h"
#include "data/statements.h"
#include "defects/attachments.h"

namespace {

// A key violation means another record took the number between our read and insert,
// which the write transaction rules out on one database; a bound keeps a fault in the
// scope from looping for ever.
constexpr int MaxReservationAttempts = 100;

// The next number of the scope, refused when it has more than nine digits.
qint64 NextNumberInRange(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering,
                         const QString &product, const QString &release, const QString &program) {
  const qint64 number = GetNextDefect(database, numbering, product, release, program);
  if (number > MaxDefectNumber)
    throw db::EngineError(db::ErrInvalidValue,
                          QStringLiteral("No new defect number is free: the next one, %1, has more than nine "
                                         "digits. Renumber or remove defects with the highest numbers first.")
                              .arg(number));
  return number;
}

// Writes the reservation's Defect record when its number is still the next of the scope,
// in one write transaction; false when another station took the number meanwhile.
bool WriteReservation(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering,
                      const QString &product, const QString &release, const QString &program,
                      const DefectKey &reservation) {
  db::Database::Transaction transaction(*database);
  if (GetNextDefect(database, numbering, product, release, program) != reservation.defect)
    return false;
  db::Table defects(database, QStringLiteral("Defect"));
  defects.open();
  defects.insert();
  try {
    SetDefectKey(defects, reservation);
    defects.post();
  } catch (...) {
    defects.cancel();
    throw;
  }
  transaction.commit();
  return true;
}

// Deletes the reservations of the scope that no process holds: Defect records with
// nothing written in them yet and without their Origin, Workarnd and Correct records,
// with the rows given to them before a first save that never came.
void ClearAbandonedReservations(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering,
                                const QString &product, const QString &release, const QString &program) {
  TRACE_ROUTINE("bugdef", "ClearAbandonedReservations");
  const DefectKey scope = ReservationKey(numbering, product, release, program, 0);
  QString sql = QStringLiteral("Select Product, Release, Program, Defect from Defect where Product = '") +
                FixQuote(scope.product) + QStringLiteral("' and Release = '") + FixQuote(scope.release) +
                QStringLiteral("' and Program = '") + FixQuote(scope.program) +
                QStringLiteral("' and (Summary is null or Summary = '')");
  for (const char *table : {"Origin", "Workarnd", "Correct"}) {
    const QString t = QLatin1String(table);
    sql += QStringLiteral(" and not exists (Select * from ") + t + QStringLiteral(" where ") + t +
           QStringLiteral(".Product = Defect.Product and ") + t + QStringLiteral(".Release = Defect.Release and ") + t +
           QStringLiteral(".Program = Defect.Program and ") + t + QStringLiteral(".Defect = Defect.Defect)");
  }
  db::Query found(database, sql);
  found.open();
  // Held by nobody, this process included: its station has ended.
  db::LockSet held(*database);
  QList<DefectKey> abandoned;
  for (; !found.eof(); found.next()) {
    const DefectKey key{found.asString(QStringLiteral("Product")), found.asString(QStringLiteral("Release")),
                        found.asString(QStringLiteral("Program")), found.asInteger(QStringLiteral("Defect"))};
    if (held.addUnheldRecord(QStringLiteral("Defect"), KeyValues(key)))
      abandoned << key;
  }
  if (abandoned.isEmpty())
    return;
  QStringList storageFiles;
  db::Database::Transaction transaction(*database);
  for (const DefectKey &key : abandoned) {
    storageFiles << DeleteRowsGivenBeforeSave(database, key);
    DiscardReservation(database, key);
  }
  transaction.commit();
  RemoveUnusedStorageFiles(database, AttachmentStoreOfRun().directory, storageFiles);
}

}  // namespace

DefectNumbering NumberingFromPreferences() {
  TRACE_ROUTINE("bugdef", "NumberingFromPreferences");
  // The scope belongs to the data directory, and an administrator may change it while
  // stations run: read afresh, so that no station numbers in a scope left behind.
  Preferences now = Prefs();
  if (!DataDirectory().isEmpty())
    ReadSharedOptions(DataDirectory(), now);
  return {now.newDefectIncrement, now.minimumNewDefectNumber.toLongLong()};
}

qint64 GetNextDefect(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering, const QString &product,
                     const QString &release, const QString &program) {
  TRACE_ROUTINE("bugdef", "GetNextDefect");
  QString sql = QStringLiteral("Select Max(Defect) as Highest from Defect");
  if (numbering.scope >= 1)
    sql += QStringLiteral(" where Product = '") + FixQuote(product) + QLatin1Char('\'');
  if (numbering.scope >= 2)
    sql += QStringLiteral(" and Release = '") + FixQuote(release) + QLatin1Char('\'');
  if (numbering.scope >= 3)
    sql += QStringLiteral(" and Program = '") + FixQuote(program) + QLatin1Char('\'');
  db::Query highest(database, sql);
  highest.open();
  const qint64 next = highest.asInteger(QStringLiteral("Highest")) + 1;
  return std::max(next, numbering.minimum);
}

bool DefectExists(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugdef", "DefectExists");
  db::Table defects(database, QStringLiteral("Defect"));
  defects.setReadOnly(true);
  defects.open();
  return defects.findKey({key.product, key.release, key.program, key.defect});
}

DefectKey ReservationKey(const DefectNumbering &numbering, const QString &product, const QString &release,
                         const QString &program, qint64 number) {
  TRACE_ROUTINE("bugdef", "ReservationKey");
  return {numbering.scope >= 1 ? product : QString(), numbering.scope >= 2 ? release : QString(),
          numbering.scope >= 3 ? program : QString(), number};
}

qint64 ReserveDefectNumber(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering, const QString &product,
                           const QString &release, const QString &program,
                           const std::function<void(qint64 number)> &insertUnder) {
  TRACE_ROUTINE("bugdef", "ReserveDefectNumber");
  for (int attempt = 1;; ++attempt) {
    db::Database::Transaction transaction(*database);
    const qint64 number = NextNumberInRange(database, numbering, product, release, program);
    try {
      insertUnder(number);
    } catch (const db::EngineError &error) {
      if (error.code() != db::ErrKeyViolation || attempt == MaxReservationAttempts)
        throw;
      continue;  // the transaction rolls back; count again
    }
    transaction.commit();
    return number;
  }
}

NewDefectReservation ReserveNewDefect(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering,
                                      const QString &product, const QString &release, const QString &program) {
  TRACE_ROUTINE("bugdef", "ReserveNewDefect");
  ClearAbandonedReservations(database, numbering, product, release, program);
  for (int attempt = 1;; ++attempt) {
    const qint64 number = NextNumberInRange(database, numbering, product, release, program);
    NewDefectReservation reserved{ReservationKey(numbering, product, release, program, number),
                                  std::make_unique<db::LockSet>(*database)};
    // Locked before it is written (locks are taken outside transactions), so that it is
    // never without its lock while this station runs.
    if (reserved.hold->tryAddRecord(QStringLiteral("Defect"), KeyValues(reserved.key)) &&
        WriteReservation(database, numbering, product, release, program, reserved.key))
      return reserved;
    if (attempt == MaxReservationAttempts)
      throw db::EngineError(db::ErrRecordLocked,
                            QStringLiteral("No new defect number could be reserved: other users are taking numbers "
                                           "at the same time. Try again."));
    // Another station is taking this number: let it finish before counting again.
    database->letWaitingIn();
  }
}

QStringList DeleteRowsGivenBeforeSave(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("bugdef", "DeleteRowsGivenBeforeSave");
  const QStringList storageFiles = DeleteAttachments(database, key);
  for (const char *table : {"Groups", "CustDef"})
    database->execute(QStringLiteral("DELETE From ") + QLatin1String(table) + DefectCondition(key));
  return storageFiles;
}

void DiscardReservation(const std::shared_ptr<db::Database> &database, const DefectKey &reservation) {
  TRACE_ROUTINE("bugdef", "DiscardReservation");
  db::Table defects(database, QStringLiteral("Defect"));
  defects.open();
  if (defects.findKey({reservation.product, reservation.release, reservation.program, reservation.defect}))
    defects.deleteRecord();
}
