/*
 * Command handlers that send mail through the station's server or leave messages for users,
 * turning every shortfall into a CommandRefused for the calling script. Each mail command passes
 * its MailResult through reported, which either throws or returns the result text as the single
 * output line. Defect mails first check that the defect is in defect.db. OutboxCommand dispatches
 * on its first word to discard, send or a listing of waiting notices.
 */
#include "programs/faultbk-cli/mail_commands.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "mail/defect_mailing.h"
#include "mail/smtp_transport.h"
#include "mail/user_messages.h"
#include "mail/outbox.h"
#include "programs/faultbk-cli/cli_ui_services.h"
#include "app/startup.h"
#include "security/command_refused.h"

namespace {

// A mail that left out a recipient failed too: a script must hear of it.
QStringList reported(const MailResult &result) {
  // A refused or invalid recipient fails the command even when sent is true, so a partial delivery
  // still ends in a refusal with the same text.
  if (!result.sent || !result.refused.isEmpty() || !result.invalid.isEmpty())
    throw CommandRefused(MailResultText(result));
  return {MailResultText(result)};
}

}  // namespace

QStringList MailTestCommand(const QString &address) {
  TRACE_ROUTINE("faultbkcli", "MailTestCommand");
  return reported(SendMailMessage(StationMailServer(), TestMail(address)));
}

namespace {

void RequireDefect(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  // Opened read-only, since only the key lookup is needed.
  db::Table defects(database, QStringLiteral("defect.db"));
  defects.setReadOnly(true);
  defects.open();
  // The key is looked up as product, release, program, defect; a missing defect is refused before
  // any mail is built.
  if (!defects.findKey({key.product, key.release, key.program, key.defect}))
    throw CommandRefused(QStringLiteral("Defect %1 of %2 %3 %4 does not exist.")
                             .arg(key.defect)
                             .arg(key.product, key.release, key.program));
}

}  // namespace

QStringList MailCustomersCommand(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("faultbkcli", "MailCustomersCommand");
  RequireDefect(database, key);
  return reported(MailDefectToCustomers(StationMailServer(), database, key));
}

QStringList MailDefectCommand(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                              const QStringList &to, const QString &subject) {
  TRACE_ROUTINE("faultbkcli", "MailDefectCommand");
  RequireDefect(database, key);
  return reported(MailDefectReport(StationMailServer(), database, key, to, subject));
}

void MessageCommand(const std::shared_ptr<db::Database> &database, const QStringList &to, const QString &text) {
  TRACE_ROUTINE("faultbkcli", "MessageCommand");
  db::Table messages(database, QStringLiteral("messages.db"));
  messages.open();
  // Splitting on newlines makes a multi-line text several message lines, and the sender is the
  // tool's current user.
  SendNewMessage(messages, CurrentUserId(), to, text.split(QLatin1Char('\n')));
}

QStringList OutboxCommand(const QStringList &words) {
  TRACE_ROUTINE("faultbkcli", "OutboxCommand");
  Outbox outbox;
  // With no words, sub is empty and the command falls through to the listing.
  const QString sub = words.value(0);
  if (sub == QLatin1String("discard")) {
    // "discard" without an ID passes empty text, and a false answer is refused.
    if (!outbox.discard(words.value(1)))
      throw CommandRefused(QStringLiteral("No notice \"%1\" waits in the outbox.").arg(words.value(1)));
    return {};
  }
  if (sub == QLatin1String("send")) {
    // Only the last server answer goes into the refusal, along with the sent and waiting counts.
    const OutboxSendResult result = outbox.send(StationMailServer(), true);
    if (!result.answers.isEmpty())
      throw CommandRefused(QStringLiteral("%1 sent, %2 still waiting: %3")
                               .arg(result.sent)
                               .arg(result.waiting)
                               .arg(result.answers.last()));
    return {QStringLiteral("%1 sent, %2 waiting.").arg(result.sent).arg(result.waiting)};
  }
  QStringList lines;
  // One tab-separated line per notice, with the queue time in local ISO form and the last answer
  // flattened to one line.
  for (const OutboxNotice &notice : outbox.notices())
    lines << QStringList{notice.id, notice.queued.toLocalTime().toString(Qt::ISODate),
                         QString::number(notice.attempts), notice.mail.subject, OneLineMessage(notice.lastAnswer)}
                 .join(u'\t');
  return lines;
}
