// The mail commands of the main window: mailing defects, the notification rules of the
// current program, and messages between users.

#include "mail/gui/mail_commands.h"

#include "app/gui/command_table.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/main_data_sets.h"
#include "app/settings.h"
#include "mail/defect_mailing.h"
#include "mail/gui/compose_form.h"
#include "mail/gui/notify_form.h"
#include "mail/gui/user_list_form.h"
#include "data/working_context.h"

namespace {

// The defects a mail command acts on; none, the user told so, when no defect is selected.
QList<DefectKey> MarkedDefectsOrSay(CommandContext &c) {
  const QList<DefectKey> defects = c.MarkedDefects();
  if (defects.isEmpty())
    Ui().inform(QStringLiteral("A defect has not been selected."));
  return defects;
}

// The Detail report of the marked defects (or the current one) in the compose window.
void MailBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.MailBtnClick");
  const QList<DefectKey> defects = MarkedDefectsOrSay(c);
  if (defects.isEmpty())
    return;
  if (!AvailableMailServer())
    return;
  QList<std::pair<QString, qint64>> numbers;
  for (const DefectKey &key : defects)
    numbers.append({key.program, key.defect});
  std::optional<DefectReportFile> report;
  {
    ScopedBusyCursor busy;
    report.emplace(c.dataSets().database, defects.first().product, defects.first().release, numbers);
  }
  if (report->path().isEmpty()) {
    Ui().error(report->error());
    return;
  }
  SendMail(c.dataSets().database, QString(), QString::fromLatin1(DefectReportSubject), QString(), report->path(),
           c.parentWindow());
  c.FocusGrid();
}

void SupportMailClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.EMailLKSClick");
  SendMail(c.dataSets().database, ReadSetting(reg::SupportAddress), QStringLiteral("Faultbook Support"), QString(),
           QString(), c.parentWindow());
}

// Each marked defect's Detail report to the customers who reported it; what did not go
// out is told once, defect by defect.
void MailCustomersItemClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.MailCustomersItemClick");
  const QList<DefectKey> defects = MarkedDefectsOrSay(c);
  if (defects.isEmpty())
    return;
  const std::optional<MailServer> server = AvailableMailServer();
  if (!server)
    return;
  QStringList problems;
  {
    ScopedBusyCursor busy;
    for (const DefectKey &key : defects) {
      const MailResult result = MailDefectToCustomers(*server, c.dataSets().database, key);
      if (!result.sent || !result.refused.isEmpty() || !result.invalid.isEmpty())
        problems << QStringLiteral("Defect #%1: %2").arg(key.defect).arg(MailResultText(result));
    }
  }
  if (!problems.isEmpty())
    Ui().warn(problems.join(QLatin1Char('\n')));
  c.FocusGrid();
}

// The rules of the current program.
void NotifyBtnClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.NotifyBtnClick");
  const WorkingContext &context = c.context();
  TNotifyForm form(c.dataSets().database, context.curProduct(), context.curRelease(), context.curProgram(),
                   c.parentWindow());
  form.exec();
  c.FocusGrid();
}

void MessagingItemClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.MessagingItemClick");
  TUserListForm form(c.dataSets().database, c.parentWindow());
  form.exec();
}

}  // namespace

void AddMailCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("MessagingItem"), .caption = text("Instant &Messaging"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_M), .menu = text("&View"), .menuPosition = 340,
             .run = MessagingItemClick});
  table.add({.id = text("MailBtn"), .caption = text("&Mail Defect"), .hint = text("Mail Defect"),
             .icon = MainIcon::MailDefect, .menu = text("&Edit"), .menuPosition = 420, .toolbarPosition = 420,
             .enabled = rules::MailDefect, .run = MailBtnClick});
  table.add({.id = text("MailCustomersItem"), .caption = text("Mail Defect to C&ustomers"), .menu = text("&Edit"),
             .menuPosition = 430, .enabled = rules::MailDefect, .run = MailCustomersItemClick});
  table.add({.id = text("NotifyBtn"), .caption = text("Email Notifications"), .hint = text("Email Notifications"),
             .icon = MainIcon::EmailNotifications, .toolbarPosition = 440, .enabled = rules::EmailNotifications,
             .run = NotifyBtnClick});
  table.add({.id = text("PopProgNotify"), .caption = text("&Notify..."), .popup = text("ProgramPopup"),
             .popupPosition = 210, .enabled = rules::EmailNotifications, .run = NotifyBtnClick});
  table.add({.id = text("PopDefMail"), .caption = text("&Mail"), .popup = text("DefectPopup"), .popupPosition = 210,
             .enabled = rules::PopupMailDefect, .run = MailBtnClick});
  // Mail to the support address of the settings, while mail is on and one is set.
  table.add({.id = text("EMailSupportItem"), .caption = text("&E-Mail LKS..."), .menu = text("&Help"),
             .menuPosition = 130,
             .enabled = [](const ViewRuleInputs &in) {
               try {
                 return in.mapiEnabled && !ReadSetting(reg::SupportAddress).trimmed().isEmpty();
               } catch (const SettingsError &) {
                 return false;  // a value of the wrong type: the item waits for a usable one
               }
             },
             .run = SupportMailClick});
  table.add({.id = text("PopDefMailCustomers"), .caption = text("Mail to C&ustomers"), .popup = text("DefectPopup"),
             .popupPosition = 220, .enabled = rules::PopupMailDefect, .run = MailCustomersItemClick});
}
