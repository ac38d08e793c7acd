// A release of many defects with their history copied into another release as Copy
// Programs does (every program locked first, committed defect by defect), beside a
// hand-written INSERT ... SELECT of the same rows through the SQLite C API in the same
// run; meanwhile a second process writes one row every 100 ms and reports the longest
// it waited. Prints the figures with their goals.
//
//   release_copy_bench [DEFECTS]      (100000 defects)

#include "bench_release.h"
#include "app/base/ui_services.h"
#include "data/engine.h"
#include "structure/copy_cascade.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace {

const QString Product = QString::fromLatin1(bench::Product);
const QString Source = QString::fromLatin1(bench::Release);
const QString Copied = QStringLiteral("6.0");      // by the copy routines
const QString HandCopied = QStringLiteral("7.0");  // by INSERT ... SELECT

// The second station: writes a row every 100 ms until its standard input closes, then
// prints the longest write in milliseconds.
int RunWriter(const QString &directory) {
  std::shared_ptr<db::Database> database = db::Database::open(directory);
  QThread *reader = QThread::create([] {
    std::string line;
    std::getline(std::cin, line);
  });
  reader->start();
  double longest = 0;
  for (int n = 0; !reader->isFinished(); ++n) {
    QElapsedTimer timer;
    timer.start();
    database->execute(QStringLiteral("INSERT INTO Resource (ResourceName) VALUES ('writer %1')").arg(n));
    longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    QThread::msleep(100);
  }
  reader->wait();
  std::printf("%.1f\n", longest);
  return 0;
}

// Every row of the defects' tables and programs of the source release, as one
// statement a table, into `release`.
void HandCopy(const QString &databaseFile, const QString &release) {
  sqlite3 *connection = nullptr;
  bench::Check(sqlite3_open(databaseFile.toUtf8().constData(), &connection), connection, "open");
  bench::Exec(connection, "BEGIN IMMEDIATE");
  for (const char *table : {"Program", "Defect", "Origin", "Workarnd", "Correct", "DefChgs"}) {
    QStringList columns;
    sqlite3_stmt *info = nullptr;
    const QByteArray pragma = QByteArray("PRAGMA table_info(\"") + table + "\")";
    bench::Check(sqlite3_prepare_v2(connection, pragma.constData(), -1, &info, nullptr), connection, "pragma");
    while (sqlite3_step(info) == SQLITE_ROW) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
      if (name != QLatin1String("Product") && name != QLatin1String("Release") && name != QLatin1String("UniqueID"))
        columns << QLatin1Char('"') + name + QLatin1Char('"');
    }
    sqlite3_finalize(info);
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (Product, Release, %2) SELECT '%3', '%4', %2 FROM \"%1\" "
                                       "WHERE Product = '%3' AND Release = '%5'")
                            .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), Product, release, Source);
    bench::Exec(connection, sql.toUtf8().constData());
  }
  bench::Exec(connection, "COMMIT");
  sqlite3_close(connection);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--writer")
    return RunWriter(QString::fromLocal8Bit(argv[2]));
  const int defects = argc > 1 ? std::atoi(argv[1]) : 100000;
  SilentUiServices silent;
  InstallUiServices(&silent);

  QTemporaryDir folder;
  std::shared_ptr<db::Database> database = db::Database::create(folder.path());
  const QString databaseFile = bench::DatabaseFile(folder.path());
  const double fillSeconds = bench::FillRelease(databaseFile, defects);
  {
    sqlite3 *connection = nullptr;
    bench::Check(sqlite3_open(databaseFile.toUtf8().constData(), &connection), connection, "open");
    for (const char *transaction : {"T1", "T2"})
      bench::Exec(connection,
                  QStringLiteral("INSERT INTO DefChgs (Product, Release, Program, Defect, TransactionID, FieldChanged, "
                                 "ChangeType, OriginalValue, CurrentValue, UserID) SELECT Product, Release, Program, "
                                 "Defect, '%1', 'Status', 'Modified', 'Open', 'Closed', 'bench' FROM Defect")
                      .arg(QLatin1String(transaction))
                      .toUtf8()
                      .constData());
    for (const QString &release : {Copied, HandCopied})
      bench::Exec(connection, QStringLiteral("INSERT INTO Release (Product, Release) VALUES ('%1', '%2')")
                                  .arg(Product, release)
                                  .toUtf8()
                                  .constData());
    sqlite3_close(connection);
  }
  std::printf("data directory: %d defects in %d programs, each with Origin, Correct and two history rows (filled in "
              "%.1f s)\n",
              defects, bench::Programs, fillSeconds);

  QElapsedTimer handTimer;
  handTimer.start();
  HandCopy(databaseFile, HandCopied);
  const double handSeconds = handTimer.nsecsElapsed() / 1e9;

  QProcess writer;
  writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), folder.path()});
  writer.waitForStarted();
  QThread::msleep(300);
  DefectCopyRules rules;
  rules.store.directory = QDir(folder.path()).filePath(QStringLiteral("Attach"));
  QElapsedTimer copyTimer;
  copyTimer.start();
  int lastShown = 0;
  const CopyResult result = CopyPrograms(database, {Product, Source}, {Product, Copied}, true, rules,
                                         [&](int done, int total) {
                                           if (done - lastShown >= total / 10 || done == total) {
                                             std::fprintf(stderr, "  %d of %d defects\n", done, total);
                                             lastShown = done;
                                           }
                                           return true;
                                         });
  const double copySeconds = copyTimer.nsecsElapsed() / 1e9;
  writer.closeWriteChannel();
  writer.waitForFinished(60000);
  const QString reported = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
  if (reported.isEmpty()) {
    std::fprintf(stderr, "the writing station failed: %s\n", writer.readAllStandardError().constData());
    return 1;
  }
  const double longestWaitMs = reported.toDouble();

  std::printf("copy routines (Copy Programs, with defects): %.2f s%s\n", copySeconds,
              result == CopyResult::Copied ? "" : "  (NOT COPIED)");
  std::printf("hand-written INSERT ... SELECT of the same rows: %.2f s\n", handSeconds);
  std::printf("ratio: %.1fx (goal at most 2x)%s\n", copySeconds / handSeconds,
              copySeconds <= 2 * handSeconds ? "" : "  GOAL MISSED");
  std::printf("longest wait of a second process writing every 100 ms: %.0f ms (goal < 2000 ms)%s\n", longestWaitMs,
              longestWaitMs < 2000 ? "" : "  GOAL MISSED");
  return 0;
}
