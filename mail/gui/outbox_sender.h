#pragma once
// Composes and sends the outbox of change notices in the background, so that no save
// waits for its notice or for the mail server: at once when a save leaves its notice, at
// start for what an earlier run left, and every minute for the notices whose next try
// has come. Whoever shows the number of notices waiting listens to waitingChanged.

#include "mail/notification.h"
#include "mail/smtp_transport.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QThread;

class OutboxSender : public QObject {
  Q_OBJECT
public:
  // The run's sender while it lives; it sends what waits once the event loop runs.
  explicit OutboxSender(QObject *parent = nullptr);
  ~OutboxSender() override;  // waits for a send in progress to end

  // In the background: the notices left by saves composed, and every notice due sent
  // (every one with `all`) while mail is on; one more round after it when one is running.
  // The mail server is read from the settings first.
  void sendNow(bool all = false);
  // The same with the server as the last round read it: what a save's notice starts.
  void startRound(bool all);
  bool sending() const { return worker_ != nullptr; }
  bool knowsServer() const { return server_.has_value(); }

signals:
  void waitingChanged(int count);

private:
  void setWaiting(int count);

  std::optional<MailServer> server_;  // as the last sendNow read it; none while mail is off
  QTimer timer_;
  QThread *worker_ = nullptr;
  std::optional<bool> again_;  // one more send after this one; true: of every notice
  int waiting_ = -1;
};

// Leaves the save's notice to the outbox and wakes the run's sender. The reason when it
// could not be stored.
std::optional<QString> QueueSaveNotice(const NoticeJob &job);

// Has the run's sender count (and send) again after the outbox was changed by hand.
void WakeOutboxSender();
