#pragma once
// The outbox of change notices: a notice is a file of its own in a folder only the user
// may read, written whole or not at all, and removed only once the mail server took it.
// A notice the server did not take stays, with the server's answer, and is tried again
// after a growing pause and at the next start: every notice is delivered at least once
// (a crash between the server's acceptance and the file's removal sends it twice). Two
// programs of the user sending at once never send one notice twice: a notice is locked
// while it is sent.
//
// A save that must not wait leaves a job instead (putJob): a few hundred bytes in the
// user's runtime directory, held in memory by the system, so that the save costs the user
// nothing (a file made on the disk right after the save's own commit would wait for the
// disk's journal); the sender composes each job into its notice, written whole onto the
// disk, at once and before it sends, and the program does so for every job left before
// it ends. A job outlives the program that left it; it is lost only when the machine
// stops in the moment between a save and the sender taking it up.

#include "mail/notification.h"
#include "mail/outgoing_mail.h"
#include "mail/smtp_transport.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct OutboxNotice {
  QString id;  // the file's name
  OutgoingMail mail;
  QDateTime queued;
  int attempts = 0;    // tries the server did not accept
  QDateTime nextTry;   // not tried again before
  QString lastAnswer;  // why the last try failed
};

// "faultbook/outbox" in the user's data directory ($XDG_DATA_HOME, else ~/.local/share).
QString OutboxFolder();
// "faultbook-notice-jobs" in the user's runtime directory ($XDG_RUNTIME_DIR); "jobs" in
// the outbox folder outside a desktop session.
QString NoticeJobFolder();

// The pause after `attempts` failed tries: a minute, doubling, at most an hour.
qint64 RetryDelaySeconds(int attempts);

struct OutboxSendResult {
  int sent = 0;
  int waiting = 0;      // left in the outbox afterwards
  QStringList answers;  // of the tries that failed
};

class Outbox {
public:
  // The user's: notices in OutboxFolder(), jobs in NoticeJobFolder().
  Outbox();
  // Notices in `folder`, jobs in its "jobs" folder.
  explicit Outbox(QString folder);

  // Stores the notice for sending; its id. Empty, with the reason, when it could not be
  // written (the folder cannot be made, the disk is full).
  QString put(const OutgoingMail &mail, QString *error = nullptr);
  // The waiting notices, oldest first.
  QList<OutboxNotice> notices() const;
  int count() const;
  // Nothing waits: no notice and no job.
  bool empty() const;
  // Leaves the job of a save's notice for the sender; false, with the reason, when it
  // could not be written.
  bool putJob(const NoticeJob &job, QString *error = nullptr);
  // Composes every job left into its notice (nothing, when the rules say no notice),
  // each job removed once its notice is stored. Jobs whose data directory cannot be
  // read now stay for the next time. Returns the number of jobs done.
  int composeJobs();
  // Removes a waiting notice unsent; false when there is none of that id.
  bool discard(const QString &id);
  // Sends every notice whose time has come (all of them with `all`): each one the server
  // takes is removed, each other one waits for its next try. The jobs left are composed
  // first, and again before each notice is tried, so that a slow server keeps no job
  // waiting.
  OutboxSendResult send(const MailServer &server, bool all = false,
                        const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
  QString jobs() const;
  QString putAs(const QString &id, const OutgoingMail &mail, QString *error);

  QString folder_;
  QString jobFolder_;
};
