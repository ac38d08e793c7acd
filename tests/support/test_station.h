#pragma once
// A second station: the fb_test_station program, a process of its own on a data
// directory, driven one command line at a time. Commands and replies are described in
// station/fb_test_station.cpp.

#include <QProcess>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <thread>

class TestStation {
public:
  explicit TestStation(const QString &dataDirectory);
  ~TestStation();  // ends the process
  TestStation(const TestStation &) = delete;
  TestStation &operator=(const TestStation &) = delete;

  // Sends one command (its words joined by tabs) and waits for the reply line.
  QString run(const QStringList &command);
  // Sends without waiting, so that several stations can act at the same moment.
  void send(const QStringList &command);
  QString reply();
  // Ends the process at once, as a crash or a power cut would.
  void kill();

private:
  QProcess process_;
};

// Lets a station's "hold" go from a thread of its own once this process has begun to
// wait for the station's write, so that a test proves its call waited on any machine:
//   StationRelease release;
//   station.send({"hold", release.path()}); station.reply();   // "ok"
//   release.onceWaiting();
//   ... the call that must wait ...
//   EXPECT_TRUE(release.waited());
class StationRelease {
public:
  StationRelease();
  ~StationRelease();  // lets the station go, if not yet, and ends the thread
  StationRelease(const StationRelease &) = delete;
  StationRelease &operator=(const StationRelease &) = delete;

  // The file to name in "hold" and "holdinsert".
  QString path() const;
  // From now on: as soon as a connection of this process pauses for another's write,
  // the station is let go.
  void onceWaiting();
  // Whether a connection of this process paused for another's write since onceWaiting.
  bool waited() const;

private:
  void letGo();

  QTemporaryDir directory_;
  quint64 waitsBefore_ = 0;
  std::thread watcher_;
};
