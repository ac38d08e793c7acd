#include "defects/defect_numbering.h"

#include "base/call_trace.h"
#include "app/settings.h"
#include "data/engine.h"
#include "data/statements.h"

namespace {

// A key violation means another record took the number between our read and insert,
// which the write transaction rules out on one database; a bound keeps a fault in the
// scope from looping for ever.
constexpr int MaxReservationAttempts = 100;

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
    const qint64 number = GetNextDefect(database, numbering, product, release, program);
    if (number > MaxDefectNumber)
      throw db::EngineError(db::ErrInvalidValue,
                            QStringLiteral("No new defect number is free: the next one, %1, has more than nine "
                                           "digits. Renumber or remove defects with the highest numbers first.")
                                .arg(number));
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

DefectKey ReserveNewDefect(const std::shared_ptr<db::Database> &database, const DefectNumbering &numbering, const QString &product,
                           const QString &release, const QString &program) {
  TRACE_ROUTINE("bugdef", "ReserveNewDefect");
  db::Table defects(database, QStringLiteral("Defect"));
  defects.open();
  DefectKey reserved;
  ReserveDefectNumber(database, numbering, product, release, program, [&](qint64 number) {
    reserved = ReservationKey(numbering, product, release, program, number);
    defects.insert();
    try {
      defects.setValue(QStringLiteral("Product"), reserved.product);
      defects.setValue(QStringLiteral("Release"), reserved.release);
      defects.setValue(QStringLiteral("Program"), reserved.program);
      defects.setValue(QStringLiteral("Defect"), reserved.defect);
      defects.post();
    } catch (...) {
      defects.cancel();
      throw;
    }
  });
  return reserved;
}

void DiscardReservation(const std::shared_ptr<db::Database> &database, const DefectKey &reservation) {
  TRACE_ROUTINE("bugdef", "DiscardReservation");
  db::Table defects(database, QStringLiteral("Defect"));
  defects.open();
  if (defects.findKey({reservation.product, reservation.release, reservation.program, reservation.defect}))
    defects.deleteRecord();
}
