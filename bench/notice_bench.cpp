// A defect saved through the editor's save with its change notice, beside the same save
// without one: with the mail server running (a real local SMTP server, the notices sent
// by a background sender as the program does) and with it stopped (the notices wait in
// the outbox); and with the sender idle meanwhile, which leaves the save's own part (the
// notice left to the outbox). The save's time is what the user waits for; the goal is
// that the notice adds at most a tenth to it. Prints the medians, the ratios and how
// many notices the server received.
//
//   notice_bench [SAVES]      (300 saves of each kind, in blocks of 10 taken in turn)

#include "data/engine.h"
#include "data/release_lists.h"
#include "defects/defect_edit.h"
#include "mail/notification.h"
#include "mail/outbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int PauseMs = 20;
const DefectKey Key{QStringLiteral("Tracker"), QStringLiteral("2.0"), QStringLiteral("App.exe"), 1};

void Insert(const std::shared_ptr<db::Database> &database, const QString &table,
            std::initializer_list<std::pair<const char *, QVariant>> fields) {
  db::Table records(database, table);
  records.open();
  records.insert();
  for (const auto &[field, value] : fields)
    records.setValue(QLatin1String(field), value);
  records.post();
}

void Seed(const std::shared_ptr<db::Database> &database) {
  Insert(database, QStringLiteral("Release"),
         {{"Product", Key.product}, {"Release", Key.release}, {"StatusList", MemoText({"Open", "Fixed"})}});
  Insert(database, QStringLiteral("Program"),
         {{"Product", Key.product}, {"Release", Key.release}, {"Program", Key.program}});
  for (const char *table : {"Defect", "Origin", "Workarnd", "Correct"})
    Insert(database, QLatin1String(table),
           {{"Product", Key.product}, {"Release", Key.release}, {"Program", Key.program}, {"Defect", Key.defect}});
  Insert(database, QStringLiteral("Resource"), {{"ResourceName", "Rita"}, {"EMailAddr", "rita@example.org"}});
  Insert(database, QStringLiteral("Notify"),
         {{"Product", Key.product}, {"Release", Key.release}, {"Program", ""}, {"Status", "Open"},
          {"Active", true}, {"Recipients", "lead@example.org\r\nRita\r\n"}, {"AssignedTo", true}});
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds of one save, with its notice left to the outbox when `notify`, as the
// editor leaves it.
double TimedSave(const std::shared_ptr<db::Database> &database, const QString &directory, int round, bool notify,
                 const NotifySwitches &switches) {
  DefectEditInputs inputs;
  inputs.hasRight = [](int) { return true; };
  inputs.userId = QStringLiteral("bench");
  inputs.logChanges = true;
  DefectEdit edit(database, Key, inputs);
  edit.setText(QStringLiteral("Defect"), QStringLiteral("Status"), QStringLiteral("Open"));
  edit.setText(QStringLiteral("Defect"), QStringLiteral("Summary"), QStringLiteral("Save %1").arg(round));
  // A user's saves come seconds apart; here a few milliseconds, time enough for the
  // sender to take up the last one.
  QThread::msleep(PauseMs);
  QElapsedTimer timer;
  timer.start();
  const DefectSaveResult result =
      edit.save({Key.product, Key.release, Key.program, QString::number(Key.defect)});
  if (notify)
    Outbox().putJob({directory, {Key, Key, QStringLiteral("Open"), QStringLiteral("Open"), false, result.transactionId},
                     switches, inputs.userId});
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir folder;
  qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("data-home"))));
  // A desktop session's runtime directory is held in memory (/run/user/UID); where this
  // runs without a session, one in /dev/shm stands in for it.
  QTemporaryDir runtime(QStringLiteral("/dev/shm/faultbook-bench-XXXXXX"));
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QCoreApplication application(argc, argv);
  const int saves = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
  const QString directory = folder.filePath(QStringLiteral("Data"));
  QDir().mkpath(directory);
  const std::shared_ptr<db::Database> database = db::Database::create(directory);
  Seed(database);

  QProcess server;
  server.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(FB_SMTP_RECORDER), folder.filePath(QStringLiteral("mail"))});
  QDir().mkpath(folder.filePath(QStringLiteral("mail")));
  if (!server.waitForReadyRead(20000)) {
    std::fprintf(stderr, "The SMTP server did not start.\n");
    return 1;
  }
  const int port = QString::fromUtf8(server.readLine()).section(u' ', 1).trimmed().toInt();

  NotifySwitches switches;
  switches.mailEnabled = true;
  MailServer running;
  running.host = QStringLiteral("127.0.0.1");
  running.port = port;
  running.security = MailSecurity::None;
  running.fromAddress = QStringLiteral("tracker@example.org");
  MailServer stopped = running;
  stopped.port = 1;  // nothing listens there

  // The program's background sender, here a thread that composes the notices the saves
  // left and sends them while the server is meant to be reached.
  std::atomic<const MailServer *> target{nullptr};
  std::atomic<bool> done{false}, paused{false};
  QThread *sender = QThread::create([&] {
    while (!done) {
      if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      Outbox outbox;
      outbox.composeJobs();
      if (const MailServer *server = target.load())
        outbox.send(*server);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  sender->start(QThread::IdlePriority);  // as the program's sender runs

  std::vector<double> off, onRunning, onStopped, onPaused;
  for (int i = 0; i < 10; ++i)
    TimedSave(database, directory, i, false, switches);  // warm-up
  // Short blocks, taken in turn: the records grow with every save, and each kind of save
  // meets them at the same size.
  constexpr int Block = 10;
  int round = 0;
  for (int repeat = 0; repeat < 3 * saves / Block; ++repeat) {
    for (int i = 0; i < Block; ++i)
      off.push_back(TimedSave(database, directory, ++round, false, switches));
    target = &running;
    for (int i = 0; i < Block; ++i)
      onRunning.push_back(TimedSave(database, directory, ++round, true, switches));
    target = &stopped;
    for (int i = 0; i < Block; ++i)
      onStopped.push_back(TimedSave(database, directory, ++round, true, switches));
    target = nullptr;
    // The save's own part alone: the sender waits until the block is done.
    paused = true;
    for (int i = 0; i < Block; ++i)
      onPaused.push_back(TimedSave(database, directory, ++round, true, switches));
    paused = false;
  }
  QThread::msleep(500);  // the last notices composed and sent
  done = true;
  sender->wait();
  delete sender;
  server.closeWriteChannel();
  server.waitForFinished(5000);

  const double base = Median(off);
  std::printf("save without notice: %.3f ms (median of %zu)\n", base, off.size());
  std::printf("save with notice, server running: %.3f ms, %.2fx (goal <= 1.1x)\n", Median(onRunning),
              Median(onRunning) / base);
  std::printf("save with notice, server stopped: %.3f ms, %.2fx (goal <= 1.1x)\n", Median(onStopped),
              Median(onStopped) / base);
  std::printf("save with notice, sender idle meanwhile (the save's own part): %.3f ms, %.2fx\n", Median(onPaused),
              Median(onPaused) / base);
  const int received = int(QDir(folder.filePath(QStringLiteral("mail"))).entryList({QStringLiteral("*.eml")}).size());
  std::printf("notices: %zu saves left one, the server received %d, %d wait in the outbox (none lost: %s)\n",
              onRunning.size() + onStopped.size() + onPaused.size(), received, Outbox().count(),
              size_t(received + Outbox().count()) >= onRunning.size() + onStopped.size() + onPaused.size() ? "yes"
                                                                                                           : "NO");
  return 0;
}
