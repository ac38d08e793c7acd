/*
 * Drives the fb_test_station process through its standard input and output, and times the release
 * of a station's hold against this process's busy waits. TestStation writes tab-joined command
 * lines and reads reply lines, each wait bounded by ReplyTimeoutMs; the constructor requires the
 * "ready" greeting before any command. StationRelease lets a holding station go by creating the
 * file at path(): the thread started by onceWaiting polls db::BusyWaitCount until it passes the
 * count taken at that call, or 30 s pass, then creates the file.
 */
#include "tests/support/test_station.h"

#include "data/engine.h"

#include <QFile>
#include <QThread>

#include <chrono>
#include <stdexcept>

namespace {
constexpr int ReplyTimeoutMs = 30000;
}

TestStation::TestStation(const QString &dataDirectory) {
  // The station's error output goes straight to the test's own, so its messages appear in the test
  // log.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral(FB_TEST_STATION), {dataDirectory});
  if (!process_.waitForStarted(ReplyTimeoutMs))
    throw std::runtime_error("fb_test_station did not start: " + process_.errorString().toStdString());
  const QString greeting = reply();
  if (greeting != QLatin1String("ready"))
    throw std::runtime_error("fb_test_station did not get ready: " + greeting.toStdString());
}

TestStation::~TestStation() {
  kill();
}

void TestStation::send(const QStringList &command) {
  process_.write((command.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
  process_.waitForBytesWritten(ReplyTimeoutMs);
}

QString TestStation::reply() {
  // Gives "no reply" instead of blocking when the process has ended or 30 s pass without a full
  // line.
  while (!process_.canReadLine()) {
    if (process_.state() != QProcess::Running || !process_.waitForReadyRead(ReplyTimeoutMs))
      return QStringLiteral("no reply");
  }
  return QString::fromUtf8(process_.readLine()).trimmed();
}

QString TestStation::run(const QStringList &command) {
  send(command);
  return reply();
}

void TestStation::kill() {
  if (process_.state() == QProcess::NotRunning)
    return;
  process_.kill();
  process_.waitForFinished(ReplyTimeoutMs);
}

StationRelease::StationRelease() = default;

StationRelease::~StationRelease() {
  // The thread is joined before letGo so that both never create the file at once; creating it a
  // second time is harmless.
  if (watcher_.joinable())
    watcher_.join();
  letGo();
}

QString StationRelease::path() const {
  return directory_.filePath(QStringLiteral("release"));
}

void StationRelease::onceWaiting() {
  // Taken before the thread starts, so waited() counts only waits from this point on.
  waitsBefore_ = db::BusyWaitCount();
  watcher_ = std::thread([this] {
    // A call that never waits fails the test's check; the station is let go after the
    // longest wait a writer makes, so that the test still ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!waited() && std::chrono::steady_clock::now() < deadline)
      QThread::msleep(2);
    letGo();
  });
}

bool StationRelease::waited() const {
  return db::BusyWaitCount() > waitsBefore_;
}

void StationRelease::letGo() {
  QFile file(path());
  file.open(QIODevice::WriteOnly);
}
