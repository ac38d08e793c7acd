// Mail is not part of the program yet: its commands are shown, greyed.

#include "mail/gui/mail_commands.h"

#include "app/gui/command_table.h"

void AddMailCommands(CommandTable &table) {
  const auto text = [](const char *s) { return QString::fromLatin1(s); };
  table.add({.id = text("MessagingItem"), .caption = text("Instant &Messaging"),
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_M), .menu = text("&View"), .menuPosition = 340});
  table.add({.id = text("MailBtn"), .caption = text("&Mail Defect"), .hint = text("Mail Defect"),
             .icon = MainIcon::MailDefect, .menu = text("&Edit"), .menuPosition = 420, .toolbarPosition = 420,
             .enabled = rules::MailDefect});
  table.add({.id = text("MailCustomersItem"), .caption = text("Mail Defect to C&ustomers"), .menu = text("&Edit"),
             .menuPosition = 430, .enabled = rules::MailDefect});
  table.add({.id = text("NotifyBtn"), .caption = text("Email Notifications"), .hint = text("Email Notifications"),
             .icon = MainIcon::EmailNotifications, .toolbarPosition = 440, .enabled = rules::EmailNotifications});
  table.add({.id = text("PopProgNotify"), .caption = text("&Notify..."), .popup = text("ProgramPopup"),
             .popupPosition = 210, .enabled = rules::EmailNotifications});
  table.add({.id = text("PopDefMail"), .caption = text("&Mail"), .popup = text("DefectPopup"), .popupPosition = 210,
             .enabled = rules::PopupMailDefect});
  table.add({.id = text("PopDefMailCustomers"), .caption = text("Mail to C&ustomers"), .popup = text("DefectPopup"),
             .popupPosition = 220, .enabled = rules::PopupMailDefect});
}
