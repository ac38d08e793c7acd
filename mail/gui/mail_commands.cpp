// The mail commands of the main window. Mailing a defect through the compose window,
// notices and messages are not part of the program yet: their commands are shown, greyed.

#include "mail/gui/mail_commands.h"

#include "app/gui/command_table.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/main_data_sets.h"
#include "mail/defect_mailing.h"

namespace {

// Each marked defect's Detail report to the customers who reported it; what did not go
// out is told once, defect by defect.
void MailCustomersItemClick(CommandContext &c) {
  TRACE_ROUTINE("bugmain", "TMainForm.MailCustomersItemClick");
  const QList<DefectKey> defects = c.MarkedDefects();
  if (defects.isEmpty()) {
    Ui().inform(QStringLiteral("A defect has not been selected."));
    return;
  }
  MailServer server;
  try {
    server = StationMailServer();
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return;
  }
  if (!server.available()) {
    Ui().beep(BeepKind::Asterisk);
    Ui().inform(QStringLiteral("Faultbook could not find a valid MAPI Mail system."));
    return;
  }
  QStringList problems;
  {
    ScopedBusyCursor busy;
    for (const DefectKey &key : defects) {
      const MailResult result = MailDefectToCustomers(server, c.dataSets().database, key);
      if (!result.sent || !result.refused.isEmpty() || !result.invalid.isEmpty())
        problems << QStringLiteral("Defect #%1: %2").arg(key.defect).arg(MailResultText(result));
    }
  }
  if (!problems.isEmpty())
    Ui().warn(problems.join(QLatin1Char('\n')));
  c.FocusGrid();
}

}  // namespace

void AddMailCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("MessagingItem"), .caption = text("Instant &Messaging"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_M), .menu = text("&View"), .menuPosition = 340});
  table.add({.id = text("MailBtn"), .caption = text("&Mail Defect"), .hint = text("Mail Defect"),
             .icon = MainIcon::MailDefect, .menu = text("&Edit"), .menuPosition = 420, .toolbarPosition = 420,
             .enabled = rules::MailDefect});
  table.add({.id = text("MailCustomersItem"), .caption = text("Mail Defect to C&ustomers"), .menu = text("&Edit"),
             .menuPosition = 430, .enabled = rules::MailDefect, .run = MailCustomersItemClick});
  table.add({.id = text("NotifyBtn"), .caption = text("Email Notifications"), .hint = text("Email Notifications"),
             .icon = MainIcon::EmailNotifications, .toolbarPosition = 440, .enabled = rules::EmailNotifications});
  table.add({.id = text("PopProgNotify"), .caption = text("&Notify..."), .popup = text("ProgramPopup"),
             .popupPosition = 210, .enabled = rules::EmailNotifications});
  table.add({.id = text("PopDefMail"), .caption = text("&Mail"), .popup = text("DefectPopup"), .popupPosition = 210,
             .enabled = rules::PopupMailDefect});
  table.add({.id = text("PopDefMailCustomers"), .caption = text("Mail to C&ustomers"), .popup = text("DefectPopup"),
             .popupPosition = 220, .enabled = rules::PopupMailDefect, .run = MailCustomersItemClick});
}
