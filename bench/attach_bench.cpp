// Attaching a large file with its stored copy made (exclusive name, copy, fsync of the
// copy and of the directory, the row), beside cp of the same file run as a child process
// in the same run, and beside cp followed by an fsync of its copy (what the copy's
// durability costs on its own). Prints medians and the ratios; the goal is attach at
// most 1.3 times cp.
//
//   attach_bench [MEGABYTES] [ROUNDS] [DIRECTORY]      (200 MB, 5 rounds, the current directory)

#include "data/engine.h"
#include "defects/attachments.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

void SyncFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  const int megabytes = args.size() > 1 ? args[1].toInt() : 200;
  const int rounds = args.size() > 2 ? args[2].toInt() : 5;
  const QString where = args.size() > 3 ? args[3] : QDir::currentPath();

  QTemporaryDir folder(QDir(where).filePath(QStringLiteral("attach-bench-XXXXXX")));
  if (!folder.isValid()) {
    std::fprintf(stderr, "No folder could be made in %s\n", qPrintable(where));
    return 1;
  }
  const QString dataDir = folder.filePath(QStringLiteral("Data"));
  QDir().mkpath(dataDir);
  const auto database = db::Database::create(dataDir);
  const AttachmentStore store{dataDir + QStringLiteral("/Attach"), true, false};
  QDir().mkpath(store.directory);

  const QString source = folder.filePath(QStringLiteral("large report.bin"));
  {
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    std::vector<quint32> block(1 << 18);  // 1 MB
    for (int i = 0; i < megabytes; ++i) {
      QRandomGenerator::global()->fillRange(block.data(), block.size());
      file.write(reinterpret_cast<const char *>(block.data()), qint64(block.size() * sizeof(quint32)));
    }
  }
  SyncFile(source);
  const QString copyTarget = folder.filePath(QStringLiteral("cp-copy.bin"));

  std::vector<double> attachTimes, cpTimes, cpSyncTimes;
  for (int round = 0; round < rounds; ++round) {
    const DefectKey key{QStringLiteral("Bench"), QStringLiteral("1.0"), QStringLiteral("bench"), round + 1};
    QElapsedTimer timer;
    timer.start();
    if (AttachFileToDefect(database, key, source, store) != AttachOutcome::Attached) {
      std::fprintf(stderr, "The attach failed.\n");
      return 1;
    }
    attachTimes.push_back(Seconds(timer));
    RemoveUnusedStorageFiles(database, store.directory, DeleteAttachments(database, key));

    timer.restart();
    if (QProcess::execute(QStringLiteral("cp"), {source, copyTarget}) != 0) {
      std::fprintf(stderr, "cp failed.\n");
      return 1;
    }
    cpTimes.push_back(Seconds(timer));
    SyncFile(copyTarget);
    QFile::remove(copyTarget);

    timer.restart();
    QProcess::execute(QStringLiteral("cp"), {source, copyTarget});
    SyncFile(copyTarget);
    cpSyncTimes.push_back(Seconds(timer));
    QFile::remove(copyTarget);
  }
  const double attach = Median(attachTimes), cp = Median(cpTimes), cpSync = Median(cpSyncTimes);
  std::printf("Attaching a %d MB file in %s (median of %d)\n", megabytes, qPrintable(where), rounds);
  std::printf("  attach with its stored copy: %8.1f ms (%.0f MB/s)\n", attach * 1000, megabytes / attach);
  std::printf("  cp:                          %8.1f ms (%.0f MB/s)\n", cp * 1000, megabytes / cp);
  std::printf("  cp, then fsync of the copy:  %8.1f ms\n", cpSync * 1000);
  std::printf("  attach / cp:         %.2fx (goal at most 1.3x)%s\n", attach / cp, attach / cp <= 1.3 ? "" : "  GOAL MISSED");
  std::printf("  attach / (cp+fsync): %.2fx\n", attach / cpSync);
  return 0;
}
