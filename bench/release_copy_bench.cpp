// A release of many defects with their history copied into another release as Copy
// Programs does (every program locked first, committed in batches of whole defects),
// beside a hand-written INSERT ... SELECT of the same rows through the SQLite C API in
// the same data directory; meanwhile a second process writes one row every 100 ms and
// reports the longest it waited. Each round has a data directory of its own; the
// figures are the rounds' medians, the ratio taken round by round, with their goals.
//
//   release_copy_bench [DEFECTS [ROUNDS]]      (100000 defects, 3 rounds)

#include "bench_release.h"
#include "base/ui_services.h"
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
// Each copy goes into a release whose key sorts after every one there when it runs, so
// both add their rows at the ends of the indexes alike.
const QString HandCopied = QStringLiteral("6.0");  // by INSERT ... SELECT, first
const QString Copied = QStringLiteral("7.0");      // by the copy routines, after it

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

struct Round {
  double handSeconds = 0;
  double copySeconds = 0;
  double longestWaitMs = 0;
  bool copied = false;
};

// One round in a data directory of its own: the hand-written copy, then the copy
// routines while the second station writes.
Round RunRound(int defects, bool first) {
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
  if (first)
    std::printf("data directory: %d defects in %d programs, each with Origin, Correct and two history rows (filled "
                "in %.1f s)\n",
                defects, bench::Programs, fillSeconds);

  Round round;
  QElapsedTimer handTimer;
  handTimer.start();
  HandCopy(databaseFile, HandCopied);
  round.handSeconds = handTimer.nsecsElapsed() / 1e9;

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
  round.copySeconds = copyTimer.nsecsElapsed() / 1e9;
  round.copied = result == CopyResult::Copied;
  writer.closeWriteChannel();
  writer.waitForFinished(60000);
  const QString reported = QString::fromUtf8(writer.readAllStandardOutput()).trimmed();
  if (reported.isEmpty()) {
    std::fprintf(stderr, "the writing station failed: %s\n", writer.readAllStandardError().constData());
    std::exit(1);
  }
  round.longestWaitMs = reported.toDouble();
  return round;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--writer")
    return RunWriter(QString::fromLocal8Bit(argv[2]));
  const int defects = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  SilentUiServices silent;
  InstallUiServices(&silent);

  std::vector<double> hand, copy, ratio, wait;
  bool copied = true;
  for (int n = 0; n < rounds; ++n) {
    const Round round = RunRound(defects, n == 0);
    std::printf("round %d: copy routines %.2f s, hand-written %.2f s, ratio %.2fx, longest wait %.0f ms%s\n", n + 1,
                round.copySeconds, round.handSeconds, round.copySeconds / round.handSeconds, round.longestWaitMs,
                round.copied ? "" : "  (NOT COPIED)");
    hand.push_back(round.handSeconds);
    copy.push_back(round.copySeconds);
    ratio.push_back(round.copySeconds / round.handSeconds);
    wait.push_back(round.longestWaitMs);
    copied = copied && round.copied;
  }
  const double longestWaitMs = *std::max_element(wait.begin(), wait.end());
  std::printf("medians of %d rounds:\n", rounds);
  std::printf("copy routines (Copy Programs, with defects): %.2f s%s\n", bench::Median(copy),
              copied ? "" : "  (NOT COPIED)");
  std::printf("hand-written INSERT ... SELECT of the same rows: %.2f s\n", bench::Median(hand));
  std::printf("ratio, round by round: %.1fx (goal at most 2x)%s\n", bench::Median(ratio),
              bench::Median(ratio) <= 2 ? "" : "  GOAL MISSED");
  std::printf("longest wait of a second process writing every 100 ms, in any round: %.0f ms (goal < 2000 ms)%s\n",
              longestWaitMs, longestWaitMs < 2000 ? "" : "  GOAL MISSED");
  return 0;
}
