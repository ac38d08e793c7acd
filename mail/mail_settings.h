#pragma once
// The station's mail settings as the "Mail Server" window edits them: the outgoing
// server, the support address, and the inbox remote submission reads. The two passwords
// live in the secret store and are written only when they changed.

#include "mail/smtp_transport.h"

#include <QString>

struct MailSettings {
  MailServer smtp;
  QString supportAddress;
  int inboxProtocol = 0;  // 0 none, 1 IMAP, 2 POP3
  QString inboxHost;
  int inboxPort = 993;
  int inboxSecurity = 2;  // as the server's
  QString inboxUser;
  QString inboxPassword;
  QString inboxFolder = QStringLiteral("INBOX");
};

// SettingsError when the settings cannot be read. A password the secret store cannot give
// stays empty, with the reason in *secretProblem.
MailSettings ReadMailSettings(QString *secretProblem);
// The message of the first entry that cannot be used; empty when all can.
QString CheckMailSettings(const MailSettings &settings);
// Writes the settings in one change of the store, then the passwords that differ from
// `loaded`. SettingsError when a store cannot be written.
void WriteMailSettings(const MailSettings &settings, const MailSettings &loaded);
