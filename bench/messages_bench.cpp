// Messages between users under load: station processes on one data directory, each
// polling for its messages every second as the main window's timer does, while they
// send messages to one another spread over the run. At the end: whether every message
// arrived exactly once and, from each sender to each recipient, in the order sent; the
// empty poll's median, 99th percentile and worst time; the poll that fetched messages;
// and the longest wait of a sender.
//
//   messages_bench [--stations N] [--seconds S] [--messages M]     (20, 60, 1000)

#include "data/engine.h"
#include "mail/user_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString StationUser(int station) {
  return QStringLiteral("station%1").arg(station, 2, 10, QLatin1Char('0'));
}

double Millis(qint64 nanoseconds) {
  return nanoseconds / 1e6;
}

// One station: polls every second from a random offset; sends its share of the messages
// evenly over the first four fifths of the run, each to a random other station; prints
// "R SENDER SEQ" per message received in order, "E ns waits" per empty poll (and the
// times it waited for another's commit), "F ns" per poll
// that fetched, "S ns" per send.
int RunStation(const QString &directory, int station, int stations, int seconds, int toSend) {
  const auto database = db::Database::open(directory);
  db::Table messages(database, QStringLiteral("messages.db"));
  messages.open();
  const QString user = StationUser(station);
  QRandomGenerator random(quint32(station) * 7919u + 1u);
  const qint64 runMs = qint64(seconds) * 1000;
  const qint64 sendSpanMs = runMs * 4 / 5;
  qint64 nextPoll = random.bounded(1000);
  int sent = 0;
  QElapsedTimer clock;
  clock.start();
  QStringList out;
  while (true) {
    const qint64 nextSend = sent < toSend ? sendSpanMs * sent / toSend + station * 37 % 1000 : runMs * 10;
    const qint64 next = std::min(nextPoll, nextSend);
    if (next > runMs)
      break;
    if (const qint64 now = clock.elapsed(); next > now)
      QThread::msleep(quint64(next - now));
    QElapsedTimer took;
    took.start();
    if (next == nextSend) {
      int recipient = random.bounded(stations - 1);
      if (recipient >= station)
        ++recipient;
      SendNewMessage(messages, user, {StationUser(recipient)}, {QString::number(sent)});
      out << QStringLiteral("S %1").arg(took.nsecsElapsed());
      ++sent;
      continue;
    }
    nextPoll += 1000;
    const quint64 waitsBefore = db::BusyWaitCount();
    if (!PendingMessages(messages, user)) {
      out << QStringLiteral("E %1 %2").arg(took.nsecsElapsed()).arg(db::BusyWaitCount() - waitsBefore);
      continue;
    }
    QStringList received;
    while (const std::optional<TUserMessage> message = GetNextMessage(messages, user))
      received << QStringLiteral("R %1 %2").arg(message->sender, message->message);
    out << QStringLiteral("F %1").arg(took.nsecsElapsed()) << received;
  }
  std::fputs(qPrintable(out.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
  return 0;
}

struct Figures {
  std::vector<qint64> empty, fetch, send;
  int emptyThatWaited = 0;
};

double Percentile(std::vector<qint64> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return Millis(values[std::min(values.size() - 1, size_t(share * double(values.size())))]);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.value(1) == QLatin1String("--station"))
    return RunStation(args.value(2), args.value(3).toInt(), args.value(4).toInt(), args.value(5).toInt(),
                      args.value(6).toInt());
  int stations = 20, seconds = 60, total = 1000;
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--stations"))
      stations = std::max(2, args[i + 1].toInt());
    else if (args[i] == QLatin1String("--seconds"))
      seconds = std::max(3, args[i + 1].toInt());
    else if (args[i] == QLatin1String("--messages"))
      total = std::max(1, args[i + 1].toInt());
  }
  QTemporaryDir folder;
  db::Database::create(folder.path());
  std::printf("%d stations polling every second for %d s, %d messages sent among them\n", stations, seconds, total);
  std::fflush(stdout);

  std::vector<std::unique_ptr<QProcess>> processes;
  QMap<QString, int> sentBy;
  for (int station = 0; station < stations; ++station) {
    const int share = total / stations + (station < total % stations ? 1 : 0);
    sentBy[StationUser(station)] = share;
    processes.push_back(std::make_unique<QProcess>());
    processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processes.back()->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--station"), folder.path(), QString::number(station),
                             QString::number(stations), QString::number(seconds), QString::number(share)});
  }
  Figures figures;
  QSet<QString> delivered;
  int duplicates = 0, outOfOrder = 0, failedStations = 0;
  for (int station = 0; station < stations; ++station) {
    QProcess &process = *processes[station];
    process.waitForFinished(seconds * 1000 + 60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
      ++failedStations;
    QMap<QString, int> lastFrom;  // the last sequence number from each sender
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      const QStringList words = line.split(QLatin1Char(' '));
      if (words.value(0) == QLatin1String("R")) {
        const int sequence = words.value(2).toInt();
        if (delivered.contains(words[1] + QLatin1Char(' ') + words[2]))
          ++duplicates;
        delivered.insert(words[1] + QLatin1Char(' ') + words[2]);
        if (sequence <= lastFrom.value(words[1], -1))
          ++outOfOrder;
        lastFrom[words[1]] = sequence;
      } else if (words.value(0) == QLatin1String("E")) {
        figures.empty.push_back(words.value(1).toLongLong());
        if (words.value(2).toInt() > 0)
          ++figures.emptyThatWaited;
      } else if (words.value(0) == QLatin1String("F")) {
        figures.fetch.push_back(words.value(1).toLongLong());
      } else if (words.value(0) == QLatin1String("S")) {
        figures.send.push_back(words.value(1).toLongLong());
      }
    }
  }
  const int sent = int(figures.send.size());
  const int missing = total - int(delivered.size());
  std::printf("messages sent %d of %d, delivered %d, missing %d, delivered twice %d, out of order %d, "
              "stations failed %d\n",
              sent, total, int(delivered.size()), missing, duplicates, outOfOrder, failedStations);
  std::printf("empty poll (%zu): median %.3f ms, 99th percentile %.3f ms, worst %.3f ms; %d waited for another's "
              "commit\n",
              figures.empty.size(), Percentile(figures.empty, 0.5), Percentile(figures.empty, 0.99),
              Percentile(figures.empty, 1.0), figures.emptyThatWaited);
  std::printf("poll that fetched (%zu): median %.3f ms, worst %.3f ms\n", figures.fetch.size(),
              Percentile(figures.fetch, 0.5), Percentile(figures.fetch, 1.0));
  std::printf("send (%d): median %.3f ms, longest %.3f ms\n", sent, Percentile(figures.send, 0.5),
              Percentile(figures.send, 1.0));
  const bool whole = sent == total && missing == 0 && duplicates == 0 && outOfOrder == 0 && failedStations == 0;
  std::printf("%s\n", whole ? "every message arrived exactly once, in order" : "MESSAGES WERE LOST OR REPEATED");
  return whole ? 0 : 1;
}
