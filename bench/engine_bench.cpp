// The defect list of a large release: MakeSQL's defect statement opened through a
// Query and every value of every row read, beside the same join written by hand
// against the SQLite C API, in the same run on the same data directory. Prints both
// times, their ratio (goal: at most 1.3) and the memory the open query takes; then the
// same for the list through a view with three criteria (status, severities, priority
// range) and its own sort.
//
//   engine_bench [DEFECTS] [ROUNDS]      (100000 defects, 5 rounds)

#include "bench_release.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/view_filter.h"
#include "data/working_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

using bench::Product;
using bench::Release;

// What reading a value costs an application: text as QString, numbers as numbers.
double consume(const QVariant &value) {
  switch (value.metaType().id()) {
  case QMetaType::QString: return value.toString().size();
  case QMetaType::LongLong: return double(value.toLongLong());
  case QMetaType::Double: return value.toDouble();
  case QMetaType::QDate: return value.toDate().day();
  case QMetaType::QTime: return value.toTime().minute();
  case QMetaType::Bool: return value.toBool() ? 1 : 0;
  default: return 0;
  }
}

struct Result {
  double seconds = 0;
  int rows = 0;
  double checksum = 0;
};

Result throughQuery(const std::shared_ptr<db::Database> &database, const QString &statement) {
  QElapsedTimer timer;
  timer.start();
  db::Query query(database, statement);
  query.open();
  Result result;
  const int columns = int(query.fieldNames().size());
  for (; !query.eof(); query.next()) {
    for (int column = 0; column < columns; ++column)
      result.checksum += consume(query.value(column));
    ++result.rows;
  }
  result.seconds = timer.nsecsElapsed() / 1e9;
  return result;
}

const char *const HandWrittenJoin =
    "SELECT Defect.*, Origin.\"Report Date\", Origin.Technician, Correct.Programmer, Correct.Tester, "
    "Correct.\"Testing Date\", Program.Status, SevOrder.SevSort "
    "FROM Defect, Origin, Correct, Program, SevOrder "
    "WHERE Defect.Product = ?1 AND Defect.Release = ?2 "
    "AND Defect.Product = Origin.Product AND Defect.Release = Origin.Release "
    "AND Defect.Program = Origin.Program AND Defect.Defect = Origin.Defect "
    "AND Defect.Product = Correct.Product AND Defect.Release = Correct.Release "
    "AND Defect.Program = Correct.Program AND Defect.Defect = Correct.Defect "
    "AND Defect.Product = Program.Product AND Defect.Release = Program.Release AND Defect.Program = Program.Program "
    "AND Defect.Product = SevOrder.Product AND Defect.Release = SevOrder.Release "
    "AND Defect.Severity = SevOrder.Severity ";
const char *const DefaultOrder = "ORDER BY Defect.Defect ASC";

// The view: open defects of the two highest severities with priority 1 to 500, by
// severity rank, then number.
const char *const ViewConditions = "AND Defect.Status IN ('Open') AND Defect.Severity IN ('Critical','High') "
                                   "AND Defect.Priority >= 1 AND Defect.Priority <= 500 ";
const char *const ViewOrder = "ORDER BY SevOrder.SevSort, Defect.Defect";
ViewFilter BenchView() {
  ViewFilter view;
  view.defectStatus = {{QStringLiteral("Open")}, {QStringLiteral("Closed")}};
  view.severity = {{QStringLiteral("Critical"), QStringLiteral("High")}, {QStringLiteral("Medium"), QStringLiteral("Low")}};
  view.maxPriority = 500;
  view.sort[0] = {QStringLiteral("Severity"), false};
  view.sort[1] = {QStringLiteral("Defect Number"), false};
  return view;
}

// The engine's page cache, so that the two differ only in what the engine adds.
const char *const CacheSizePragma = "PRAGMA cache_size=-32768";

Result handWritten(const QString &databaseFile, const QByteArray &sql) {
  QElapsedTimer timer;
  timer.start();
  sqlite3 *connection = nullptr;
  bench::Check(sqlite3_open_v2(databaseFile.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr),
               connection, "open");
  bench::Exec(connection, CacheSizePragma);
  sqlite3_stmt *statement = nullptr;
  bench::Check(sqlite3_prepare_v2(connection, sql.constData(), -1, &statement, nullptr), connection, "prepare");
  sqlite3_bind_text(statement, 1, Product, -1, SQLITE_STATIC);
  sqlite3_bind_text(statement, 2, Release, -1, SQLITE_STATIC);
  Result result;
  const int columns = sqlite3_column_count(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) {
      switch (sqlite3_column_type(statement, column)) {
      case SQLITE_INTEGER: result.checksum += consume(QVariant::fromValue(qlonglong(sqlite3_column_int64(statement, column)))); break;
      case SQLITE_FLOAT: result.checksum += consume(sqlite3_column_double(statement, column)); break;
      case SQLITE_TEXT:
        result.checksum += consume(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                                     sqlite3_column_bytes(statement, column)));
        break;
      default: break;
      }
    }
    ++result.rows;
  }
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  result.seconds = timer.nsecsElapsed() / 1e9;
  return result;
}

// Kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:").
long statusKb(const char *key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
  return -1;
}

void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const int defects = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  QTemporaryDir folder;
  std::shared_ptr<db::Database> database = db::Database::create(folder.path());
  const QString databaseFile = bench::DatabaseFile(folder.path());
  const double fillSeconds = bench::FillRelease(databaseFile, defects);
  std::printf("data directory: %d defects in %d programs of one release, with Origin, Correct, Program and SevOrder "
              "rows (filled in %.1f s)\n",
              defects, bench::Programs, fillSeconds);

  WorkingContextValues context;
  context.product = QString::fromLatin1(Product);
  context.release = QString::fromLatin1(Release);
  context.showByRelease = true;
  FixedWorkingContext fixed(context);
  const QString statement =
      MakeSQL(database, ListKind::Defect, context.product, context.release, QString(), QString());

  const QByteArray plainJoin = QByteArray(HandWrittenJoin) + DefaultOrder;
  // Warm the file cache and check that both read the same rows.
  const Result firstQuery = throughQuery(database, statement);
  const Result firstHand = handWritten(databaseFile, plainJoin);
  if (firstQuery.rows != firstHand.rows || firstQuery.rows != defects)
    std::printf("WARNING: rows differ: query %d, hand-written %d, defects %d\n", firstQuery.rows, firstHand.rows,
                defects);

  // The medians of the statement through the engine and of the join by hand, run in turn.
  const auto timedInTurn = [&](const QString &throughEngine, const QByteArray &byHand) {
    std::vector<double> engineTimes, handTimes;
    for (int round = 0; round < rounds; ++round) {
      engineTimes.push_back(throughQuery(database, throughEngine).seconds);
      handTimes.push_back(handWritten(databaseFile, byHand).seconds);
    }
    return std::pair{bench::Median(engineTimes), bench::Median(handTimes)};
  };
  const auto [query, hand] = timedInTurn(statement, plainJoin);
  std::printf("rows read: %d, every value of every row\n", firstQuery.rows);
  std::printf("Query over MakeSQL's defect statement: %.3f s (median of %d)\n", query, rounds);
  std::printf("hand-written join, SQLite C API:       %.3f s (median of %d)\n", hand, rounds);
  std::printf("ratio: %.2f (goal: at most 1.30)\n", query / hand);

  // The memory of the open query: the process's peak while it opens and is walked,
  // over what the process held before.
  const long before = statusKb("VmRSS:");
  resetPeak();
  {
    db::Query open(database, statement);
    open.open();
    double checksum = 0;
    for (; !open.eof(); open.next())
      checksum += consume(open.value(0));
    const long held = statusKb("VmRSS:");
    const long peak = statusKb("VmHWM:");
    std::printf("memory of the open query: %.1f MB held, %.1f MB at the peak (process: %.1f MB before, %.1f MB peak)\n",
                (held - before) / 1024.0, (peak - before) / 1024.0, before / 1024.0, peak / 1024.0);
    if (checksum < 0)
      std::printf("%f\n", checksum);
  }

  // Through a view: the statement MakeSQL builds with the view active.
  {
    db::Table views(database, QStringLiteral("filters.DB"));
    views.open();
    views.insert();
    views.setValue(QStringLiteral("Product"), context.product);
    views.setValue(QStringLiteral("Release"), context.release);
    views.setValue(QStringLiteral("Filter Name"), QStringLiteral("Open and severe"));
    WriteViewFilter(views, BenchView());
    views.post();
  }
  fixed.values.viewFilter = QStringLiteral("Open and severe");
  const QString viewStatement =
      MakeSQL(database, ListKind::Defect, context.product, context.release, QString(), QString());
  const QByteArray viewJoin = QByteArray(HandWrittenJoin) + ViewConditions + ViewOrder;
  const Result viewQuery = throughQuery(database, viewStatement);
  const Result viewHand = handWritten(databaseFile, viewJoin);
  if (viewQuery.rows != viewHand.rows)
    std::printf("WARNING: the view's rows differ: query %d, hand-written %d\n", viewQuery.rows, viewHand.rows);
  const auto [viewTimed, viewHandTimed] = timedInTurn(viewStatement, viewJoin);
  std::printf("through a view of three criteria: %d rows\n", viewQuery.rows);
  std::printf("Query over MakeSQL's statement with the view: %.3f s (median of %d)\n", viewTimed, rounds);
  std::printf("hand-written join with the same conditions:   %.3f s (median of %d)\n", viewHandTimed, rounds);
  std::printf("ratio: %.2f (goal: at most 1.30)\n", viewTimed / viewHandTimed);
  return 0;
}
