#include "programs/faultbk-cli/mail_commands.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "mail/defect_mailing.h"
#include "mail/smtp_transport.h"
#include "security/command_refused.h"

namespace {

QStringList reported(const MailResult &result) {
  if (!result.sent)
    throw CommandRefused(MailResultText(result));
  return {MailResultText(result)};
}

}  // namespace

QStringList MailTestCommand(const QString &address) {
  TRACE_ROUTINE("faultbkcli", "MailTestCommand");
  return reported(SendMailMessage(StationMailServer(), TestMail(address)));
}

QStringList MailCustomersCommand(const std::shared_ptr<db::Database> &database, const DefectKey &key) {
  TRACE_ROUTINE("faultbkcli", "MailCustomersCommand");
  db::Table defects(database, QStringLiteral("defect.db"));
  defects.setReadOnly(true);
  defects.open();
  if (!defects.findKey({key.product, key.release, key.program, key.defect}))
    throw CommandRefused(QStringLiteral("Defect %1 of %2 %3 %4 does not exist.")
                             .arg(key.defect)
                             .arg(key.product, key.release, key.program));
  return reported(MailDefectToCustomers(StationMailServer(), database, key));
}
