/*
 * Runs invariant checks over a soak run's data directory and collects them in order in the
 * result's invariants. Most checks are SQL queries on a read-only SQLite connection, where each
 * returned row is one fault. Expect turns a list of fault rows into an Invariant that passes only
 * when the list is empty. The lock check alone opens the database through the engine instead. The
 * reservation check compares against the number of kills, and the counter check compares against
 * each station's committed values from the inputs.
 */
#include "soak_checks.h"

#include "bench_release.h"
#include "data/engine.h"
#include "soak_station.h"

#include <sqlite3.h>

namespace soak {

namespace {

// At most this many fault rows are listed per invariant; with 8 faults, 5 rows are shown, followed
// by "... 8 in all".
constexpr int FaultsShown = 5;

// The rows of a statement, each as texts.
QList<QStringList> Rows(sqlite3 *connection, const QString &sql) {
  sqlite3_stmt *statement = nullptr;
  bench::Check(sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr), connection,
               "check");
  QList<QStringList> rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    QStringList row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
      row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    rows << row;
  }
  sqlite3_finalize(statement);
  return rows;
}

// Joins each shown row with spaces, drops carriage returns and turns line feeds into '|', so a
// multi-line memo such as "a\r\nb" shows as "a|b" on one line.
Invariant Expect(const QString &what, const QList<QStringList> &faultRows) {
  Invariant invariant{what, faultRows.isEmpty(), {}};
  for (const QStringList &row : faultRows.mid(0, FaultsShown))
    invariant.faults << row.join(QLatin1Char(' ')).replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char('|'));
  if (faultRows.size() > FaultsShown)
    invariant.faults << QStringLiteral("... %1 in all").arg(faultRows.size());
  return invariant;
}

// Builds the four-column key join between two aliases; SameDefect("s", "h") gives "s.Product =
// h.Product AND s.Release = h.Release AND ...".
QString SameDefect(const QString &a, const QString &b) {
  return QStringLiteral("%1.Product = %2.Product AND %1.Release = %2.Release AND %1.Program = %2.Program AND "
                        "%1.Defect = %2.Defect")
      .arg(a, b);
}

// The logged changes of one field of every defect form an unbroken chain that ends in
// the stored value: a change that never committed, or one committed without its
// history, breaks it.
Invariant HistoryChain(sqlite3 *connection, const QString &field, const QString &table, const QString &column) {
  // Orders by key, then update time, then UniqueID, so one defect's changes are adjacent and in
  // the order logged. The LEFT JOIN with coalesce yields '' when the stored record is missing.
  const QList<QStringList> rows = Rows(
      connection, QStringLiteral("SELECT h.Product, h.Release, h.Program, h.Defect, h.OriginalValue, "
                                 "h.CurrentValue, coalesce(s.\"%1\", '') FROM DefChgs h LEFT JOIN %2 s ON %3 "
                                 "WHERE h.FieldChanged = '%4' AND h.ChangeType = 'Modified' "
                                 "ORDER BY h.Product, h.Release, h.Program, h.Defect, h.UpdateTime, h.UniqueID")
                      .arg(column, table, SameDefect(QStringLiteral("s"), QStringLiteral("h")), field));
  QList<QStringList> faults;
  for (int i = 0; i < rows.size(); ++i) {
    const QStringList &row = rows[i];
    const bool sameAsPrevious = i > 0 && rows[i - 1].mid(0, 4) == row.mid(0, 4);
    // Each change must start from the previous change's new value. Open→Fixed then Fixed→Closed
    // passes; Open→Fixed then Open→Closed is flagged.
    if (sameAsPrevious && rows[i - 1][5] != row[4])
      faults << (row.mid(0, 4) << QStringLiteral("changed from \"%1\", logged before as \"%2\"")
                                          .arg(row[4], rows[i - 1][5]));
    // On a defect's last logged change, the new value must equal what the table stores now (column
    // 6).
    const bool last = i + 1 == rows.size() || rows[i + 1].mid(0, 4) != row.mid(0, 4);
    if (last && row[5] != row[6])
      faults << (row.mid(0, 4) << QStringLiteral("stored \"%1\", last logged \"%2\"").arg(row[6], row[5]));
  }
  return Expect(QStringLiteral("no history row of a save that did not commit (%1)").arg(field), faults);
}

// Checks that the shared program holds exactly SharedDefects defects. For each of those defects
// and each station, the counter that CounterIn reads from the Workarnd notes must be one of the
// values the inputs allow.
Invariant Counters(sqlite3 *connection, const CheckInputs &inputs) {
  const QList<QStringList> shared = Rows(
      connection, QStringLiteral("SELECT d.Defect, coalesce(w.Notes, '') FROM Defect d LEFT JOIN Workarnd w ON %1 "
                                 "WHERE d.Product = '%2' AND d.Release = '%3' AND d.Program = '%4'")
                      .arg(SameDefect(QStringLiteral("w"), QStringLiteral("d")), QString::fromLatin1(Product),
                           QString::fromLatin1(Release), QString::fromLatin1(SharedProgram)));
  QList<QStringList> faults;
  if (shared.size() != SharedDefects)
    faults << QStringList{QStringLiteral("%1 shared defects instead of %2").arg(shared.size()).arg(SharedDefects)};
  for (const QStringList &row : shared) {
    const qint64 defect = row[0].toLongLong();
    for (int station = 0; station < inputs.stations; ++station) {
      // With no entry for a defect and station, only 0 is allowed: a station that committed
      // nothing there must leave its counter at zero.
      const QList<qint64> allowed = inputs.counters.value({defect, station}, {0});
      const qint64 stored = CounterIn(row[1], station);
      // The fault reports the first allowed value as the one committed.
      if (!allowed.contains(stored))
        faults << QStringList{QStringLiteral("defect %1 station %2: stored %3, committed %4")
                                  .arg(defect)
                                  .arg(station)
                                  .arg(stored)
                                  .arg(allowed.first())};
    }
  }
  return Expect(QStringLiteral("no lost update (each station's last committed counter is stored)"), faults);
}

// Counts the engine's record locks per table, then takes a write transaction to show that the
// database lock is free too. An engine error becomes a fault carrying its text instead of
// escaping.
Invariant NoLocksLeft(const QString &dataDirectory) {
  QList<QStringList> faults;
  try {
    const std::shared_ptr<db::Database> database = db::Database::open(dataDirectory);
    for (const QString &table : database->tableNames())
      if (const int held = database->recordLockCount(table))
        faults << QStringList{QStringLiteral("%1 record locks on %2").arg(held).arg(table)};
    db::Database::Transaction writeLock(*database);  // the database's own lock is free too
  } catch (const db::EngineError &error) {
    faults << QStringList{error.text()};
  }
  return Expect(QStringLiteral("no lock left by a dead process"), faults);
}

}  // namespace

CheckResult CheckDataDirectory(const CheckInputs &inputs) {
  CheckResult result;
  sqlite3 *connection = nullptr;
  // The connection is opened read-only, so the checks change nothing in the data directory.
  bench::Check(sqlite3_open_v2(bench::DatabaseFile(inputs.dataDirectory).toUtf8().constData(), &connection,
                               SQLITE_OPEN_READONLY, nullptr),
               connection, "open for the checks");
  // Waits up to 10 s for a lock still held elsewhere instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(connection, 10000);
  QList<Invariant> &checks = result.invariants;

  // Groups by defect number alone, so a number used twice in any product or release counts,
  // including reservation records.
  checks << Expect(QStringLiteral("no duplicate defect number in the numbering scope (all defects)"),
                   Rows(connection, QStringLiteral("SELECT Defect, COUNT(*) || ' times' FROM Defect GROUP BY Defect "
                                                   "HAVING COUNT(*) > 1")));

  // Builds a list of " OR NOT EXISTS" clauses; the "(0" placed before them lets every clause begin
  // with OR.
  QString missing;
  for (const char *table : {"Origin", "Workarnd", "Correct"})
    missing += QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM %1 x WHERE %2)")
                   .arg(QLatin1String(table), SameDefect(QStringLiteral("x"), QStringLiteral("d")));
  // Reservation records under an empty product are skipped, since they have no child records yet.
  checks << Expect(QStringLiteral("every Defect with its Origin, Workarnd and Correct"),
                   Rows(connection, QStringLiteral("SELECT Product, Release, Program, Defect FROM Defect d "
                                                   "WHERE Product <> '' AND (0") +
                                        missing + QLatin1Char(')')));

  // A new defect's number is held by a record under an empty product until its first
  // save; a station killed meanwhile leaves it, never more than one per kill.
  result.reservationsLeft = Rows(connection, QStringLiteral("SELECT 1 FROM Defect WHERE Product = ''")).size();
  // Passes while reservations do not outnumber kills; 4 reservations after 3 kills is a fault.
  checks << Expect(QStringLiteral("no number reservation left but by a killed station"),
                   result.reservationsLeft <= inputs.kills
                       ? QList<QStringList>{}
                       : QList<QStringList>{{QStringLiteral("%1 reservations after %2 kills")
                                                 .arg(result.reservationsLeft)
                                                 .arg(inputs.kills)}});

  checks << HistoryChain(connection, QStringLiteral("Defect: Status"), QStringLiteral("Defect"),
                         QStringLiteral("Status"));
  checks << HistoryChain(connection, QStringLiteral("Workarnd: Notes"), QStringLiteral("Workarnd"),
                         QStringLiteral("Notes"));
  // n is the correlated count of Created history rows, so a defect with none or with two or more
  // is flagged.
  checks << Expect(QStringLiteral("every defect's history begins once, with its creation"),
                   Rows(connection, QStringLiteral("SELECT d.Product, d.Release, d.Program, d.Defect, "
                                                   "(SELECT COUNT(*) FROM DefChgs h WHERE %1 AND "
                                                   "h.ChangeType = 'Created') AS n FROM Defect d "
                                                   "WHERE d.Product <> '' AND n <> 1")
                                        .arg(SameDefect(QStringLiteral("h"), QStringLiteral("d")))));

  QList<QStringList> orphans;
  // "Groups" is quoted because GROUPS is an SQL keyword.
  for (const char *table : {"Origin", "Workarnd", "Correct", "Attach", "\"Groups\"", "CustDef", "DefChgs"})
    orphans << Rows(connection, QStringLiteral("SELECT '%1', Product, Release, Program, Defect FROM %1 x WHERE "
                                               "NOT EXISTS (SELECT 1 FROM Defect d WHERE %2)")
                                    .arg(QLatin1String(table), SameDefect(QStringLiteral("d"), QStringLiteral("x"))));
  // Orphans of all three levels are pooled into one invariant: child rows without their defect,
  // defects other than reservations without their program, and programs without their release.
  orphans << Rows(connection, QStringLiteral("SELECT 'Defect', Product, Release, Program, Defect FROM Defect d "
                                             "WHERE Product <> '' AND NOT EXISTS (SELECT 1 FROM Program p WHERE "
                                             "p.Product = d.Product AND p.Release = d.Release AND "
                                             "p.Program = d.Program)"));
  orphans << Rows(connection, QStringLiteral("SELECT 'Program', Product, Release, Program FROM Program p WHERE "
                                             "NOT EXISTS (SELECT 1 FROM Release r WHERE r.Product = p.Product AND "
                                             "r.Release = p.Release)"));
  checks << Expect(QStringLiteral("no orphan row below a deleted program or defect"), orphans);

  checks << Counters(connection, inputs);
  checks << NoLocksLeft(inputs.dataDirectory);

  // The integrity check returns the single row "ok" when sound; anything else is shown as the
  // faults.
  const QList<QStringList> integrity = Rows(connection, QStringLiteral("PRAGMA integrity_check"));
  checks << Expect(QStringLiteral("PRAGMA integrity_check ok"),
                   integrity == QList<QStringList>{{QStringLiteral("ok")}} ? QList<QStringList>{} : integrity);
  sqlite3_close(connection);
  return result;
}

}  // namespace soak
