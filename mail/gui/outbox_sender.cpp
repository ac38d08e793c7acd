#include "mail/gui/outbox_sender.h"

#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/debug_log.h"
#include "mail/mail_session.h"
#include "mail/outbox.h"
#include "mail/smtp_transport.h"

#include <QThread>

#include <memory>

namespace {

OutboxSender *runSender = nullptr;
constexpr int CheckIntervalMs = 60 * 1000;

}  // namespace

OutboxSender::OutboxSender(QObject *parent) : QObject(parent) {
  runSender = this;
  timer_.setInterval(CheckIntervalMs);
  connect(&timer_, &QTimer::timeout, this, [this] { sendNow(); });
  timer_.start();
  // What an earlier run left is tried at once, whatever its next try says.
  QTimer::singleShot(0, this, [this] { sendNow(true); });
}

OutboxSender::~OutboxSender() {
  if (runSender == this)
    runSender = nullptr;
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
  // What the last saves left is stored on the disk before the program ends.
  try {
    Outbox().composeJobs();
  } catch (const std::exception &error) {
    DebugLog(QStringLiteral("Notices left to compose: ") + QString::fromLocal8Bit(error.what()));
  }
}

void OutboxSender::setWaiting(int count) {
  if (count == waiting_)
    return;
  waiting_ = count;
  emit waitingChanged(count);
}

void OutboxSender::sendNow(bool all) {
  TRACE_ROUTINE("mail", "OutboxSender.sendNow");
  // Read here, on the sender's own rounds: a save's notice never waits for the settings
  // or the secret store. With nothing to send the keyring is not asked (at start too).
  server_.reset();
  try {
    if (MAPIEnabled() && !Outbox().empty())
      server_ = StationMailServer();
  } catch (const SettingsError &error) {
    DebugLog(QStringLiteral("The outbox waits: ") + error.text());
  }
  if (server_ && !server_->available())
    server_.reset();
  startRound(all);
}

void OutboxSender::startRound(bool all) {
  if (worker_) {
    again_ = again_.value_or(false) || all;
    return;
  }
  auto waiting = std::make_shared<int>(0);
  worker_ = QThread::create([server = server_, all, waiting] {
    // Nothing may leave the thread: what fails waits for the next round.
    try {
      Outbox outbox;
      if (server)
        outbox.send(*server, all);  // composes the jobs first
      else
        outbox.composeJobs();
      *waiting = outbox.count();
    } catch (const std::exception &error) {
      DebugLog(QStringLiteral("The outbox waits: ") + QString::fromLocal8Bit(error.what()));
    }
  });
  connect(worker_, &QThread::finished, this, [this, waiting] {
    worker_->deleteLater();
    worker_ = nullptr;
    setWaiting(*waiting);
    if (const std::optional<bool> again = std::exchange(again_, std::nullopt))
      startRound(*again);
  });
  // Below the window's thread: composing and sending never take its turn.
  worker_->start(QThread::IdlePriority);
}

void WakeOutboxSender() {
  if (runSender)
    runSender->sendNow();
}

std::optional<QString> QueueSaveNotice(const NoticeJob &job) {
  TRACE_ROUTINE("mail", "QueueSaveNotice");
  QString error;
  if (!Outbox().putJob(job, &error))
    return error;
  // The server as last read; read once now when no round has needed it yet.
  if (runSender && runSender->knowsServer())
    runSender->startRound(false);
  else if (runSender)
    runSender->sendNow();
  return std::nullopt;
}
