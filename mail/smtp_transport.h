#pragma once
// The one way a mail leaves the program: SMTP to the station's mail server, with TLS
// verified, the password from the secret store, and the server's own answer kept, so
// that a failure is reported as one and never as a success.

#include "mail/outgoing_mail.h"

#include <QString>
#include <QStringList>

enum class MailSecurity { None = 0, StartTls = 1, Tls = 2 };

struct MailServer {
  QString host;
  int port = 587;
  MailSecurity security = MailSecurity::StartTls;
  QString user;      // empty: no log-in
  QString password;  // from the secret store, never a setting
  QString fromAddress;
  QString fromName;
  int timeoutSeconds = 30;
  QString caFile;    // empty: the system's certificates
  // Mail can go out: a host and a From address are set.
  bool available() const;
};

// The station's server as its settings and its secret store hold it. SettingsError when
// the secret store cannot be read.
MailServer StationMailServer();
// The same without asking the secret store for the password.
MailServer StationMailServerWithoutPassword();

struct MailResult {
  bool sent = false;
  QString reply;        // the server's last answer, or why the transfer failed
  QStringList refused;  // recipients the server refused, each with its answer
  QStringList invalid;  // entries refused before sending, each with the reason
};

// Sends the mail: the envelope holds every valid To and Bcc address, the headers only
// the To ones; the body quoted-printable, each attachment base64. Sent when the server
// took the message for at least one recipient; invalid entries and refused recipients
// are reported either way. A mail without any valid recipient is not sent.
MailResult SendMailMessage(const MailServer &server, const OutgoingMail &mail);

// The mail "Send Test Mail" and `faultbk-cli mail-test` send to check the settings.
OutgoingMail TestMail(const QString &address);

// The result as one line for the user: sent with the server's answer, or why not, and
// what was left out.
QString MailResultText(const MailResult &result);
