// Several stations on one data directory, each a process of its own working through the
// program's routines (the defect editor's save, the copy and delete cascades, the defect
// listing), one of them killed with SIGKILL at random moments and started again; beside
// them one station that copies a program of several thousand defects whole and deletes
// the copy, again and again, and a hostile one that plants links and FIFOs in Attach/.
// At the end the data directory is checked and the figures printed, among them the
// longest write wait of the other stations during each kind of operation; the exit
// status is 1 when an invariant failed.
//
//   stations_soak [--stations N] [--seconds S] [--kills K] [--seed X] [--keep DIR]
//       the soak (8 stations, 60 s, kills without limit)
//   stations_soak --check --keep DIR [--stations N] [--kills K]
//       the checks again on the data directory and journals a kept soak left
//   stations_soak --figures [--seconds S] [--listing-defects D]
//       saves per second with 1, 2, 4 and 8 stations (S seconds each, default 20), the
//       longest wait for the write lock, and the defect listing of a release of D
//       defects (100000) read while 7 stations write

#include "bench_release.h"
#include "soak_checks.h"
#include "soak_station.h"

#include "app/data_directory.h"
#include "app/settings.h"
#include "data/engine.h"
#include "data/statements.h"
#include "data/working_context.h"
#include "defects/defect_edit.h"
#include "defects/defect_numbering.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

// Command line settings; seconds stays unset so that the soak and the figures can each apply their
// own default, 60 and 20.
struct Options {
  int stations = 8;
  std::optional<int> seconds;
  int kills = -1;  // no limit
  quint32 seed = 0;
  QString keep;
  bool figures = false;
  bool checkOnly = false;
  int listingDefects = 100000;
};

// Walks the arguments after the program name. --figures and --check stand alone, and every other
// name takes the next argument as its value. An unknown name, a missing value or a number that
// does not parse gives nullopt, which main answers with the usage text.
std::optional<Options> ParseOptions(const QStringList &arguments) {
  Options options;
  // Without --seed, the seed is the current time in milliseconds cut to 32 bits; RunSoak prints
  // it, so a run can be repeated.
  options.seed = quint32(QDateTime::currentMSecsSinceEpoch());
  for (int i = 1; i < arguments.size(); ++i) {
    const QString &name = arguments[i];
    if (name == QLatin1String("--figures")) {
      options.figures = true;
      continue;
    }
    if (name == QLatin1String("--check")) {
      options.checkOnly = true;
      continue;
    }
    if (i + 1 >= arguments.size())
      return std::nullopt;
    const QString value = arguments[++i];
    bool number = true;
    if (name == QLatin1String("--stations"))
      options.stations = value.toInt(&number);
    else if (name == QLatin1String("--seconds"))
      options.seconds = value.toInt(&number);
    else if (name == QLatin1String("--kills"))
      options.kills = value.toInt(&number);
    else if (name == QLatin1String("--seed"))
      options.seed = value.toUInt(&number);
    else if (name == QLatin1String("--listing-defects"))
      options.listingDefects = value.toInt(&number);
    else if (name == QLatin1String("--keep"))
      options.keep = value;
    else
      return std::nullopt;
    if (!number)
      return std::nullopt;
  }
  // Requires at least one station, a positive number of seconds when given, and --keep along with
  // --check, since the checks need a kept directory.
  if (options.stations < 1 || options.seconds.value_or(1) < 1 || (options.checkOnly && options.keep.isEmpty()))
    return std::nullopt;
  return options;
}

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// The bulk program: its record and BulkDefects defects numbered after every other,
// each whole (its four records and the history row of its creation).
void AddBulkProgram(const QString &directory) {
  sqlite3 *connection = nullptr;
  bench::Check(sqlite3_open(bench::DatabaseFile(directory).toUtf8().constData(), &connection), connection, "open");
  // The recursive query yields the numbers after the current highest defect: with a highest of 6
  // and BulkDefects of 3000, it gives 7 to 3006.
  const QString numbers = QStringLiteral("WITH RECURSIVE n(d) AS (SELECT (SELECT max(Defect) FROM Defect) + 1 "
                                         "UNION ALL SELECT d + 1 FROM n WHERE d < (SELECT max(Defect) FROM Defect) + %1) ")
                              .arg(soak::BulkDefects);
  const QString key = QStringLiteral("'%1', '%2', '%3'")
                          .arg(QLatin1String(soak::Product), QLatin1String(soak::Release), QLatin1String(soak::BulkProgram));
  // Every statement runs between one BEGIN and COMMIT, so the bulk rows are added in one
  // transaction.
  QStringList statements{
      QStringLiteral("BEGIN"),
      QStringLiteral("INSERT INTO Program (Product, Release, Program, Description) VALUES (%1, 'Bulk')").arg(key),
      numbers + QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Status, Severity, Summary) "
                               "SELECT %1, d, 'Open', 'High', 'Bulk defect' FROM n")
                    .arg(key)};
  // The three companion tables get one row per bulk defect, keyed like the defect and otherwise
  // left at their defaults.
  for (const char *table : {"Origin", "Workarnd", "Correct"})
    statements << QStringLiteral("INSERT INTO %1 (Product, Release, Program, Defect) SELECT Product, Release, "
                                 "Program, Defect FROM Defect WHERE Program = '%2'")
                      .arg(QLatin1String(table), QLatin1String(soak::BulkProgram));
  // One creation row per defect in the change history; UniqueID is taken from the defect number,
  // so each row's is distinct.
  statements << QStringLiteral("INSERT INTO DefChgs (Product, Release, Program, Defect, TransactionID, UniqueID, "
                               "ChangeType) SELECT Product, Release, Program, Defect, 'bulk', Defect, 'Created' "
                               "FROM Defect WHERE Program = '%1'")
                    .arg(QLatin1String(soak::BulkProgram))
             << QStringLiteral("COMMIT");
  for (const QString &statement : statements)
    bench::Exec(connection, statement.toUtf8().constData());
  sqlite3_close(connection);
}

// A data directory with the release of the benchmarks (`defects` defects), an empty
// release to copy into, and the shared defects every station edits, made through the
// editor's save.
void PrepareDataDirectory(const QString &directory, int defects) {
  // The releases are written directly with SQLite; only the shared defects go through the editor.
  bench::FillDataDirectory(directory, defects);
  sqlite3 *connection = nullptr;
  bench::Check(sqlite3_open(bench::DatabaseFile(directory).toUtf8().constData(), &connection), connection, "open");
  // Copies every existing release row under the name CopyRelease, with its lists and colours, and
  // the severity order with it, so defects copied into it find the same lists.
  const QByteArray copies =
      QStringLiteral("INSERT INTO Release (Product, Release, Description, StatusList, StatusColor, NatureList, "
                     "NatureColor, SeverityList, SeverityColor, ProgStatusList, ProgColor, Hidden) SELECT Product, "
                     "'%1', 'Copies of the soak', StatusList, StatusColor, NatureList, NatureColor, SeverityList, "
                     "SeverityColor, ProgStatusList, ProgColor, Hidden FROM Release; "
                     "INSERT INTO SevOrder (Product, Release, Severity, SevSort) SELECT Product, '%1', Severity, "
                     "SevSort FROM SevOrder")
          .arg(QLatin1String(soak::CopyRelease))
          .toUtf8();
  bench::Exec(connection, copies.constData());
  sqlite3_close(connection);

  // The data directory is set before the editor is used, as in RunStation.
  SetDataDirectory(directory);
  const std::shared_ptr<db::Database> database = db::Database::open(directory);
  DefectEditInputs inputs;
  inputs.hasRight = [](int) { return true; };
  inputs.userId = QStringLiteral("soak");
  inputs.logChanges = true;
  const QString product = QString::fromLatin1(soak::Product), release = QString::fromLatin1(soak::Release),
                program = QString::fromLatin1(soak::SharedProgram);
  for (int i = 0; i < soak::SharedDefects; ++i) {
    // Each shared defect is reserved and saved through the editor; a failed save stops the
    // preparation with an exception.
    const auto [reserved, reservedHold] = ReserveNewDefect(database, DefectNumbering{}, product, release, program);
    const DefectKey key{product, release, program, reserved.defect};
    DefectEdit edit(database, key, reserved, inputs);
    edit.setControlText(QStringLiteral("Summary"), QStringLiteral("Shared by every station"));
    if (!edit.save({product, release, program, QString::number(key.defect)}).saved)
      throw std::runtime_error("a shared defect was not saved");
  }
  // The bulk program comes last, so its numbers follow those of the shared defects.
  AddBulkProgram(directory);
}

// Starts and tracks the station processes, one slot per index; a restarted index gets a new
// process in the same slot. setWork records a work for its one index; every other index falls back
// to the default work.
class Stations {
public:
  Stations(QString directory, QString journals, quint32 seed, soak::StationWork work)
      : directory_(std::move(directory)), journals_(std::move(journals)), seed_(seed), work_(work) {}
  // The works of stations from `index` on, other than the one given above.
  void setWork(int index, soak::StationWork work) { works_[index] = work; }
  // Any station still running when the object goes away is killed and waited for.
  ~Stations() {
    for (auto &process : processes_)
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
  }

  QString directory() const { return directory_; }
  QString journal(int index) const { return QDir(journals_).filePath(QStringLiteral("station%1.journal").arg(index)); }

  // Starts this same executable in station mode with the arguments main expects, in order: data
  // directory, index, deadline, seed, work word and journal path. The station's output is
  // forwarded to the coordinator's own.
  void start(int index, qint64 deadlineMs) {
    if (index >= int(processes_.size()))
      processes_.resize(index + 1);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--station"), directory_, QString::number(index), QString::number(deadlineMs),
                    QString::number(seed_ + quint32(index) * 7919u + quint32(starts_++) * 104729u),
                    soak::WorkName(works_.value(index, work_)),
                    journal(index)});
    process->waitForStarted();
    // Replaces the slot; RunSoak kills and waits for the previous process first.
    processes_[index] = std::move(process);
  }

  // SIGKILL, as a crash or a power cut would end it.
  void kill(int index) {
    // The index must already have been started.
    processes_[index]->kill();
    processes_[index]->waitForFinished();
  }

  // Waits for every station; the number that did not end normally.
  int waitAll(int timeoutMs) {
    int failed = 0;
    for (auto &process : processes_) {
      // The timeout applies to each process in turn, not to all together; a station past it is
      // killed and so counts as failed.
      if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
      }
      // A crash, a kill or a nonzero exit code each count as one failure. Only the latest process
      // of each index is checked, so the victim's earlier kills do not count.
      if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        ++failed;
    }
    return failed;
  }

private:
  QString directory_, journals_;
  quint32 seed_;
  soak::StationWork work_;
  QMap<int, soak::StationWork> works_;
  int starts_ = 0;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// What the journals say the stations did.
struct Tally {
  // A wait for the write lock as journalled: its length and the moment it ended.
  struct Wait {
    int station;
    qint64 ms, endMs;
  };
  struct Span {
    int station;
    QString kind;
    qint64 startMs, endMs;
  };
  int saves = 0;
  int refused = 0;
  int listings = 0;
  qint64 longestWaitMs = 0;
  QStringList errors;
  soak::CounterExpectations counters;
  std::vector<Wait> waits;
  std::vector<Span> spans;
};

// Reads each station's journal; a restarted station appends, so the file holds the lines of every
// run of that index in order. A missing journal is skipped.
Tally ReadJournals(const Stations &stations, int count) {
  Tally tally;
  for (int index = 0; index < count; ++index) {
    QFile file(stations.journal(index));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    QMap<qint64, qint64> committed, pending;
    // Splitting on newlines leaves an empty last piece; its only word is empty and matches no
    // kind.
    for (const QByteArray &raw : file.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw);
      const QStringList words = line.split(QLatin1Char(' '));
      const QString &kind = words[0];
      if (kind == QLatin1String("saved")) {
        ++tally.saves;
      } else if (kind == QLatin1String("refused")) {
        ++tally.refused;
      } else if (kind == QLatin1String("read")) {
        ++tally.listings;
      } else if (kind == QLatin1String("wait")) {
        tally.longestWaitMs = std::max(tally.longestWaitMs, words.value(1).toLongLong());
        tally.waits.push_back({index, words.value(1).toLongLong(), words.value(2).toLongLong()});
      } else if (kind == QLatin1String("span")) {
        tally.spans.push_back({index, words.value(1), words.value(2).toLongLong(), words.value(3).toLongLong()});
      } else if (kind == QLatin1String("error")) {
        // mid(6) drops the word error and the space after it.
        tally.errors << QStringLiteral("station %1: %2").arg(index).arg(line.mid(6));
      } else if (kind == QLatin1String("try") || kind == QLatin1String("ok") || kind == QLatin1String("fail")) {
        const qint64 defect = words.value(1).toLongLong(), value = words.value(2).toLongLong();
        // A try makes a value pending. The following ok or fail settles it, and only ok records
        // the value as committed and counts a save.
        if (kind == QLatin1String("try")) {
          pending[defect] = value;
        } else {
          pending.remove(defect);
          if (kind == QLatin1String("ok")) {
            committed[defect] = value;
            ++tally.saves;
          }
        }
      }
    }
    // A defect can appear in both key lists; it then gets the same entry twice.
    QList<qint64> defects = committed.keys() + pending.keys();
    for (const qint64 defect : defects) {
      // The committed value, 0 when none, is always allowed. For example, try 5 3, ok 5 3, try 5 4
      // and then a kill allow 3 or 4 for defect 5.
      QList<qint64> allowed{committed.value(defect, 0)};
      if (pending.contains(defect))
        allowed << pending[defect];  // cut short by a kill: committed or not
      tally.counters[{defect, index}] = allowed;
    }
  }
  return tally;
}

int CheckAndPrint(const Stations &stations, int count, int kills, int failedStations, double elapsed,
                  const QList<soak::Invariant> &more = {});

// The user's own file the hostile station's links point to, with contents of its own.
QByteArray WritePrivateFile(const QString &directory, quint32 seed) {
  // Writes the file beside the data directory, creating its folder, with contents that include the
  // seed; the returned bytes are what PrivateFileUntouched compares against.
  const QString path = soak::PrivateFile(directory);
  QDir().mkpath(QFileInfo(path).path());
  const QByteArray contents = QStringLiteral("PRIVATE KEY %1 of a user of the data directory\n").arg(seed).toUtf8();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
    throw std::runtime_error("the private file cannot be written");
  return contents;
}

// The private file is whole, and no stored file of Attach/ holds its contents.
soak::Invariant PrivateFileUntouched(const QString &directory, const QByteArray &contents) {
  QStringList faults;
  QFile file(soak::PrivateFile(directory));
  if (!file.open(QIODevice::ReadOnly) || file.readAll() != contents)
    faults << QStringLiteral("the private file was changed or removed");
  int planted = 0;
  const QDir attach(QDir(directory).filePath(QStringLiteral("Attach")));
  // System and hidden entries are listed too, so FIFOs and dangling links are counted among the
  // planted entries.
  for (const QFileInfo &entry : attach.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
    if (entry.fileName().startsWith(QLatin1String("planted-")))
      ++planted;
    // Only regular files of exactly the private file's size are read, so links, FIFOs and files of
    // other sizes are never opened.
    if (entry.isSymLink() || !entry.isFile() || entry.size() != contents.size())
      continue;
    QFile stored(entry.filePath());
    if (stored.open(QIODevice::ReadOnly) && stored.readAll() == contents)
      faults << QStringLiteral("%1 holds the private file's contents").arg(entry.fileName());
  }
  std::printf("links and FIFOs planted in Attach/ and still there: %d\n", planted);
  return {QStringLiteral("the planted links and FIFOs read, copied and removed nothing of the user's own"),
          faults.isEmpty(), faults};
}

int RunSoak(const Options &options, const QString &folder) {
  // The soak starts from a data directory with no benchmark defects, only the shared defects and
  // the bulk program.
  const int seconds = options.seconds.value_or(60);
  const QString directory = QDir(folder).filePath(QStringLiteral("data"));
  PrepareDataDirectory(directory, 0);
  std::mt19937 random(options.seed);
  std::printf("stations: %d, seconds: %d, seed: %u, data directory: %s\n", options.stations, seconds, options.seed,
              qPrintable(directory));
  std::fflush(stdout);

  const QByteArray secret = WritePrivateFile(directory, options.seed);
  Stations stations(directory, folder, options.seed, soak::StationWork::Mix);
  // After the mixed stations: one copying and deleting the bulk program, one hostile.
  const int count = options.stations + 2;
  // The two extra stations take the indexes right after the mixed ones, hence count is stations +
  // 2.
  stations.setWork(options.stations, soak::StationWork::Programs);
  stations.setWork(options.stations + 1, soak::StationWork::Hostile);
  // Every station gets the same deadline, and a restarted victim keeps it.
  const qint64 started = Now(), deadline = started + seconds * 1000LL;
  for (int index = 0; index < count; ++index)
    stations.start(index, deadline);

  // One station is killed again and again, at random moments, and started again.
  const int victim = std::uniform_int_distribution<int>(0, options.stations - 1)(random);
  // The longest gap between kills is a quarter of the run, held between 400 ms and 4 s: a 60 s run
  // gives 4000 ms, so gaps fall between 1000 and 4000 ms.
  const int longestGapMs = std::clamp(seconds * 1000 / 4, 400, 4000);
  std::uniform_int_distribution<int> gap(longestGapMs / 4, longestGapMs);
  int kills = 0;
  qint64 nextKill = started + gap(random);
  while (Now() < deadline) {
    QThread::msleep(20);
    // No kill in the last 300 ms before the deadline, so the restarted victim has time to start; a
    // negative kill limit means no limit.
    if (Now() >= nextKill && (options.kills < 0 || kills < options.kills) && Now() < deadline - 300) {
      stations.kill(victim);
      ++kills;
      stations.start(victim, deadline);
      nextKill = Now() + gap(random);
    }
  }
  // Each station gets up to two minutes to end.
  const int failedStations = stations.waitAll(120000);
  const double elapsed = (Now() - started) / 1000.0;
  std::printf("killed stations: %d (station %d, started again each time)\n", kills, victim);
  // The private-file invariant is added to the directory checks.
  return CheckAndPrint(stations, count, kills, failedStations, elapsed, {PrivateFileUntouched(directory, secret)});
}

// For each kind of operation: how many ran, and the longest wait for the write lock of
// another station that one of them ran through from start to end (a wait it may have
// caused: whatever held the database ran for the whole wait).
void PrintWaitsPerOperation(const Tally &tally) {
  std::map<QString, std::pair<int, qint64>> kinds;  // count, longest wait of others
  for (const Tally::Span &span : tally.spans) {
    auto &[count, longest] = kinds[span.kind];
    ++count;
    // A wait counts for a span when it began at or after the span's start and ended at or before
    // its end: for a span from 1000 to 1500 ms, a 200 ms wait ending at 1400 counts, but one
    // ending at 1600 does not. A station's own waits are left out.
    for (const Tally::Wait &wait : tally.waits)
      if (wait.station != span.station && span.startMs <= wait.endMs - wait.ms && wait.endMs <= span.endMs)
        longest = std::max(longest, wait.ms);
  }
  std::printf("longest write wait of the other stations within one operation, by kind:\n");
  for (const auto &[kind, figures] : kinds)
    std::printf("  %-30s %6d runs, %5lld ms\n", qPrintable(kind), figures.first,
                static_cast<long long>(figures.second));
}

int CheckAndPrint(const Stations &stations, int count, int kills, int failedStations, double elapsed,
                  const QList<soak::Invariant> &more) {
  const QString directory = stations.directory();
  // The counter expectations from the journals go into the directory checks, with the station
  // count and the number of kills.
  const Tally tally = ReadJournals(stations, count);
  soak::CheckInputs inputs{directory, count, tally.counters, kills};
  soak::CheckResult checked = soak::CheckDataDirectory(inputs);
  checked.invariants << more;
  // The stations' own invariant goes first in the printout; its faults are at most five errors,
  // then the number of abnormal ends.
  checked.invariants.prepend({QStringLiteral("every station ran to its end without an engine error"),
                              failedStations == 0 && tally.errors.isEmpty(),
                              tally.errors.mid(0, 5) + (failedStations ? QStringList{QStringLiteral(
                                                                             "%1 stations ended abnormally")
                                                                             .arg(failedStations)}
                                                                       : QStringList{})});

  // A check-only run passes elapsed 0 and so prints no rate.
  if (elapsed > 0)
    std::printf("saves: %d in %.1f s, %.1f per second overall\n", tally.saves, elapsed, tally.saves / elapsed);
  std::printf("refused edits (a record or program held by another station): %d\n", tally.refused);
  std::printf("defect listings read: %d\n", tally.listings);
  std::printf("number reservations left by killed stations: %d\n", checked.reservationsLeft);
  std::printf("longest wait of any station for the write lock: %lld ms\n",
              static_cast<long long>(tally.longestWaitMs));
  PrintWaitsPerOperation(tally);
  bool held = true;
  std::printf("invariants:\n");
  for (const soak::Invariant &invariant : checked.invariants) {
    std::printf("  %-6s %s\n", invariant.held ? "ok" : "FAILED", qPrintable(invariant.what));
    for (const QString &fault : invariant.faults)
      std::printf("           %s\n", qPrintable(fault));
    held = held && invariant.held;
  }
  // Exit status 1 when any invariant failed.
  return held ? 0 : 1;
}

// Saves per second and the longest wait for the write lock with `count` stations.
void SavesWith(int count, int seconds, quint32 seed, const QString &folder) {
  // Each station count gets a fresh data directory, which also holds the journals, so runs do not
  // see each other's saves.
  const QString directory = QDir(folder).filePath(QStringLiteral("saves%1").arg(count));
  PrepareDataDirectory(directory, 0);
  Stations stations(directory, directory, seed, soak::StationWork::Saves);
  const qint64 started = Now();
  for (int index = 0; index < count; ++index)
    stations.start(index, started + seconds * 1000LL);
  stations.waitAll(120000);
  const double elapsed = (Now() - started) / 1000.0;
  const Tally tally = ReadJournals(stations, count);
  std::printf("%d station%s: %.1f saves per second (%d saves), longest wait for the write lock %lld ms, "
              "refused %d, errors %lld\n",
              count, count == 1 ? " " : "s", tally.saves / elapsed, tally.saves,
              static_cast<long long>(tally.longestWaitMs), tally.refused, static_cast<long long>(tally.errors.size()));
  std::fflush(stdout);
}

// Seconds to read the defect listing of the release whole.
double ReadListing(const std::shared_ptr<db::Database> &database, int &rows) {
  QElapsedTimer timer;
  timer.start();
  WorkingContextValues values;
  values.product = QString::fromLatin1(soak::Product);
  values.release = QString::fromLatin1(soak::Release);
  values.showByRelease = true;
  FixedWorkingContext context(values);
  db::Query listing(database, MakeSQL(database, ListKind::Defect, values.product, values.release, {}, {}));
  listing.open();
  const int columns = int(listing.fieldNames().size());
  rows = 0;
  // Every column of every row is fetched, so the time covers reading the values and not only
  // stepping through rows.
  for (; !listing.eof(); listing.next(), ++rows)
    for (int column = 0; column < columns; ++column)
      listing.value(column);
  // The time also includes building and opening the statement.
  return timer.nsecsElapsed() / 1e9;
}

void ListingWhileWriting(int defects, int seconds, quint32 seed, const QString &folder) {
  const QString directory = QDir(folder).filePath(QStringLiteral("listing"));
  PrepareDataDirectory(directory, defects);
  const std::shared_ptr<db::Database> database = db::Database::open(directory);
  int rows = 0;
  std::vector<double> quiet;
  // Five reads with no writers give the quiet median; rows keeps the count from the last read.
  for (int round = 0; round < 5; ++round)
    quiet.push_back(ReadListing(database, rows));
  std::printf("defect listing of %d rows, nobody writing: %.3f s (median of 5)\n", rows, bench::Median(quiet));

  Stations stations(directory, directory, seed, soak::StationWork::Saves);
  const qint64 started = Now(), deadline = started + seconds * 1000LL;
  // Seven Saves stations write while the listing is read.
  for (int index = 0; index < 7; ++index)
    stations.start(index, deadline);
  // A one-second head start lets the writers get going before the busy reads begin.
  QThread::msleep(1000);
  std::vector<double> busy;
  // Reads stop 500 ms before the deadline, so that they do not run past the writers' end.
  while (Now() < deadline - 500)
    busy.push_back(ReadListing(database, rows));
  stations.waitAll(120000);
  const double elapsed = (Now() - started) / 1000.0;
  const Tally tally = ReadJournals(stations, 7);
  std::printf("defect listing while 7 stations write: %.3f s (median of %zu), longest %.3f s; the writers saved "
              "%.1f per second meanwhile, longest wait for the write lock %lld ms\n",
              busy.empty() ? 0.0 : bench::Median(busy), busy.size(),
              busy.empty() ? 0.0 : *std::max_element(busy.begin(), busy.end()), tally.saves / elapsed,
              static_cast<long long>(tally.longestWaitMs));
}

int RunFigures(const Options &options, const QString &folder) {
  const int seconds = options.seconds.value_or(20);
  std::printf("saves per second, new defects and counter edits through the editor's save (%d s each):\n", seconds);
  std::fflush(stdout);
  for (int count : {1, 2, 4, 8})
    SavesWith(count, seconds, options.seed, folder);
  ListingWhileWriting(options.listingDefects, seconds, options.seed, folder);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  // Station mode takes exactly seven arguments after the program name, in the order
  // Stations::start passes them.
  if (arguments.value(1) == QLatin1String("--station") && arguments.size() == 8) {
    soak::StationRun run{arguments[2], arguments[3].toInt(), arguments[4].toLongLong(), arguments[5].toUInt(),
                         soak::WorkNamed(arguments[6]),
                         arguments[7]};
    return soak::RunStation(run);
  }
  const std::optional<Options> options = ParseOptions(arguments);
  if (!options) {
    std::fprintf(stderr, "usage: stations_soak [--stations N] [--seconds S] [--kills K] [--seed X] [--keep DIR]\n"
                         "       stations_soak --check --keep DIR [--stations N] [--kills K]\n"
                         "       stations_soak --figures [--seconds S] [--listing-defects D] [--keep DIR]\n");
    return 2;
  }
  QTemporaryDir temporary;
  // Without --keep, everything goes into a temporary directory that is removed when main returns.
  const QString folder = options->keep.isEmpty() ? temporary.path() : options->keep;
  QDir().mkpath(folder);
  bench::UseOwnSettings(folder);
  try {
    if (options->checkOnly) {
      // No processes are started; the object only supplies the data directory and journal paths of
      // the kept soak.
      const Stations kept(QDir(folder).filePath(QStringLiteral("data")), folder, 0, soak::StationWork::Mix);
      // A kill count of -1, meaning no limit, is passed as 0.
      return CheckAndPrint(kept, options->stations + 2, std::max(options->kills, 0), 0, 0);
    }
    return options->figures ? RunFigures(*options, folder) : RunSoak(*options, folder);
  } catch (const db::EngineError &error) {
    std::fprintf(stderr, "engine error %d: %s\n", error.code(), qPrintable(error.text()));
    return 1;
  }
}
