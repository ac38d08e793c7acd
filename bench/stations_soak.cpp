// Several stations on one data directory, each a process of its own working through the
// program's routines (the defect editor's save, the copy and delete cascades, the defect
// listing), one of them killed with SIGKILL at random moments and started again. At the
// end the data directory is checked and the figures printed; the exit status is 1 when
// an invariant failed.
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
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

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

std::optional<Options> ParseOptions(const QStringList &arguments) {
  Options options;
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
  if (options.stations < 1 || options.seconds.value_or(1) < 1 || (options.checkOnly && options.keep.isEmpty()))
    return std::nullopt;
  return options;
}

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// A data directory with the release of the benchmarks (`defects` defects), an empty
// release to copy into, and the shared defects every station edits, made through the
// editor's save.
void PrepareDataDirectory(const QString &directory, int defects) {
  bench::FillDataDirectory(directory, defects);
  sqlite3 *connection = nullptr;
  bench::Check(sqlite3_open(bench::DatabaseFile(directory).toUtf8().constData(), &connection), connection, "open");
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

  SetDataDirectory(directory);
  const std::shared_ptr<db::Database> database = db::Database::open(directory);
  DefectEditInputs inputs;
  inputs.hasRight = [](int) { return true; };
  inputs.userId = QStringLiteral("soak");
  inputs.logChanges = true;
  const QString product = QString::fromLatin1(soak::Product), release = QString::fromLatin1(soak::Release),
                program = QString::fromLatin1(soak::SharedProgram);
  for (int i = 0; i < soak::SharedDefects; ++i) {
    const auto [reserved, reservedHold] = ReserveNewDefect(database, DefectNumbering{}, product, release, program);
    const DefectKey key{product, release, program, reserved.defect};
    DefectEdit edit(database, key, reserved, inputs);
    edit.setControlText(QStringLiteral("Summary"), QStringLiteral("Shared by every station"));
    if (!edit.save({product, release, program, QString::number(key.defect)}).saved)
      throw std::runtime_error("a shared defect was not saved");
  }
}

class Stations {
public:
  Stations(QString directory, QString journals, quint32 seed, soak::StationWork work)
      : directory_(std::move(directory)), journals_(std::move(journals)), seed_(seed), work_(work) {}
  ~Stations() {
    for (auto &process : processes_)
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
  }

  QString directory() const { return directory_; }
  QString journal(int index) const { return QDir(journals_).filePath(QStringLiteral("station%1.journal").arg(index)); }

  void start(int index, qint64 deadlineMs) {
    if (index >= int(processes_.size()))
      processes_.resize(index + 1);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--station"), directory_, QString::number(index), QString::number(deadlineMs),
                    QString::number(seed_ + quint32(index) * 7919u + quint32(starts_++) * 104729u),
                    work_ == soak::StationWork::Mix ? QStringLiteral("mix") : QStringLiteral("saves"),
                    journal(index)});
    process->waitForStarted();
    processes_[index] = std::move(process);
  }

  // SIGKILL, as a crash or a power cut would end it.
  void kill(int index) {
    processes_[index]->kill();
    processes_[index]->waitForFinished();
  }

  // Waits for every station; the number that did not end normally.
  int waitAll(int timeoutMs) {
    int failed = 0;
    for (auto &process : processes_) {
      if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        process->waitForFinished();
      }
      if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        ++failed;
    }
    return failed;
  }

private:
  QString directory_, journals_;
  quint32 seed_;
  soak::StationWork work_;
  int starts_ = 0;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// What the journals say the stations did.
struct Tally {
  int saves = 0;
  int refused = 0;
  int listings = 0;
  qint64 longestWaitMs = 0;
  QStringList errors;
  soak::CounterExpectations counters;
};

Tally ReadJournals(const Stations &stations, int count) {
  Tally tally;
  for (int index = 0; index < count; ++index) {
    QFile file(stations.journal(index));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    QMap<qint64, qint64> committed, pending;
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
      } else if (kind == QLatin1String("error")) {
        tally.errors << QStringLiteral("station %1: %2").arg(index).arg(line.mid(6));
      } else if (kind == QLatin1String("try") || kind == QLatin1String("ok") || kind == QLatin1String("fail")) {
        const qint64 defect = words.value(1).toLongLong(), value = words.value(2).toLongLong();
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
    QList<qint64> defects = committed.keys() + pending.keys();
    for (const qint64 defect : defects) {
      QList<qint64> allowed{committed.value(defect, 0)};
      if (pending.contains(defect))
        allowed << pending[defect];  // cut short by a kill: committed or not
      tally.counters[{defect, index}] = allowed;
    }
  }
  return tally;
}

int CheckAndPrint(const Stations &stations, int count, int kills, int failedStations, double elapsed);

int RunSoak(const Options &options, const QString &folder) {
  const int seconds = options.seconds.value_or(60);
  const QString directory = QDir(folder).filePath(QStringLiteral("data"));
  PrepareDataDirectory(directory, 0);
  std::mt19937 random(options.seed);
  std::printf("stations: %d, seconds: %d, seed: %u, data directory: %s\n", options.stations, seconds, options.seed,
              qPrintable(directory));
  std::fflush(stdout);

  Stations stations(directory, folder, options.seed, soak::StationWork::Mix);
  const qint64 started = Now(), deadline = started + seconds * 1000LL;
  for (int index = 0; index < options.stations; ++index)
    stations.start(index, deadline);

  // One station is killed again and again, at random moments, and started again.
  const int victim = std::uniform_int_distribution<int>(0, options.stations - 1)(random);
  const int longestGapMs = std::clamp(seconds * 1000 / 4, 400, 4000);
  std::uniform_int_distribution<int> gap(longestGapMs / 4, longestGapMs);
  int kills = 0;
  qint64 nextKill = started + gap(random);
  while (Now() < deadline) {
    QThread::msleep(20);
    if (Now() >= nextKill && (options.kills < 0 || kills < options.kills) && Now() < deadline - 300) {
      stations.kill(victim);
      ++kills;
      stations.start(victim, deadline);
      nextKill = Now() + gap(random);
    }
  }
  const int failedStations = stations.waitAll(120000);
  const double elapsed = (Now() - started) / 1000.0;
  std::printf("killed stations: %d (station %d, started again each time)\n", kills, victim);
  return CheckAndPrint(stations, options.stations, kills, failedStations, elapsed);
}

int CheckAndPrint(const Stations &stations, int count, int kills, int failedStations, double elapsed) {
  const QString directory = stations.directory();
  const Tally tally = ReadJournals(stations, count);
  soak::CheckInputs inputs{directory, count, tally.counters, kills};
  soak::CheckResult checked = soak::CheckDataDirectory(inputs);
  checked.invariants.prepend({QStringLiteral("every station ran to its end without an engine error"),
                              failedStations == 0 && tally.errors.isEmpty(),
                              tally.errors.mid(0, 5) + (failedStations ? QStringList{QStringLiteral(
                                                                             "%1 stations ended abnormally")
                                                                             .arg(failedStations)}
                                                                       : QStringList{})});

  if (elapsed > 0)
    std::printf("saves: %d in %.1f s, %.1f per second overall\n", tally.saves, elapsed, tally.saves / elapsed);
  std::printf("refused edits (a record or program held by another station): %d\n", tally.refused);
  std::printf("defect listings read: %d\n", tally.listings);
  std::printf("number reservations left by killed stations: %d\n", checked.reservationsLeft);
  std::printf("longest wait of any station for the write lock: %lld ms\n",
              static_cast<long long>(tally.longestWaitMs));
  bool held = true;
  std::printf("invariants:\n");
  for (const soak::Invariant &invariant : checked.invariants) {
    std::printf("  %-6s %s\n", invariant.held ? "ok" : "FAILED", qPrintable(invariant.what));
    for (const QString &fault : invariant.faults)
      std::printf("           %s\n", qPrintable(fault));
    held = held && invariant.held;
  }
  return held ? 0 : 1;
}

// Saves per second and the longest wait for the write lock with `count` stations.
void SavesWith(int count, int seconds, quint32 seed, const QString &folder) {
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
  for (; !listing.eof(); listing.next(), ++rows)
    for (int column = 0; column < columns; ++column)
      listing.value(column);
  return timer.nsecsElapsed() / 1e9;
}

void ListingWhileWriting(int defects, int seconds, quint32 seed, const QString &folder) {
  const QString directory = QDir(folder).filePath(QStringLiteral("listing"));
  PrepareDataDirectory(directory, defects);
  const std::shared_ptr<db::Database> database = db::Database::open(directory);
  int rows = 0;
  std::vector<double> quiet;
  for (int round = 0; round < 5; ++round)
    quiet.push_back(ReadListing(database, rows));
  std::printf("defect listing of %d rows, nobody writing: %.3f s (median of 5)\n", rows, bench::Median(quiet));

  Stations stations(directory, directory, seed, soak::StationWork::Saves);
  const qint64 started = Now(), deadline = started + seconds * 1000LL;
  for (int index = 0; index < 7; ++index)
    stations.start(index, deadline);
  QThread::msleep(1000);
  std::vector<double> busy;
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
  if (arguments.value(1) == QLatin1String("--station") && arguments.size() == 8) {
    soak::StationRun run{arguments[2], arguments[3].toInt(), arguments[4].toLongLong(), arguments[5].toUInt(),
                         arguments[6] == QLatin1String("saves") ? soak::StationWork::Saves : soak::StationWork::Mix,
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
  const QString folder = options->keep.isEmpty() ? temporary.path() : options->keep;
  QDir().mkpath(folder);
  bench::UseOwnSettings(folder);
  try {
    if (options->checkOnly) {
      const Stations kept(QDir(folder).filePath(QStringLiteral("data")), folder, 0, soak::StationWork::Mix);
      return CheckAndPrint(kept, options->stations, std::max(options->kills, 0), 0, 0);
    }
    return options->figures ? RunFigures(*options, folder) : RunSoak(*options, folder);
  } catch (const db::EngineError &error) {
    std::fprintf(stderr, "engine error %d: %s\n", error.code(), qPrintable(error.text()));
    return 1;
  }
}
