/*
 * Reads, checks and writes the station's mail settings. The outgoing server comes from the station
 * settings without its password, every other entry from a single setting, and the two passwords
 * from the secret store. WriteMailSettings needs the settings as they were read, to tell which
 * passwords changed, and writes the ordinary settings in one change before touching the secret
 * store.
 */
#include "mail/mail_settings.h"

#include "app/registry.h"
#include "app/secret_store.h"
#include "app/settings.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "mail/outgoing_mail.h"

MailSettings ReadMailSettings(QString *secretProblem) {
  TRACE_ROUTINE("mail", "ReadMailSettings");
  MailSettings settings;
  settings.smtp = StationMailServerWithoutPassword();
  settings.supportAddress = ReadSetting(reg::SupportAddress);
  settings.inboxProtocol = ReadSetting(reg::InboxProtocol);
  settings.inboxHost = ReadSetting(reg::InboxHost);
  settings.inboxPort = ReadSetting(reg::InboxPort);
  settings.inboxSecurity = ReadSetting(reg::InboxSecurity);
  settings.inboxUser = ReadSetting(reg::InboxUser);
  settings.inboxFolder = ReadSetting(reg::InboxFolder);
  // Both passwords share one try: when the SMTP password cannot be read, the inbox password is not
  // read either and both stay empty. With a null secretProblem the reason is dropped.
  try {
    settings.smtp.password = ReadSecret(QLatin1String(secret::SMTPPassword));
    settings.inboxPassword = ReadSecret(QLatin1String(secret::InboxPassword));
  } catch (const SettingsError &error) {
    if (secretProblem)
      *secretProblem = error.text();
  }
  return settings;
}

QString CheckMailSettings(const MailSettings &settings) {
  TRACE_ROUTINE("mail", "CheckMailSettings");
  QString why;
  const auto badAddress = [&why](const QString &label, const QString &address) {
    // An empty or blank address passes here. CheckedAddress fills why when it refuses an address,
    // and the message below reads it afterwards, so the lambda captures why by reference.
    if (address.trimmed().isEmpty() || CheckedAddress(address, &why))
      return QString();
    return QStringLiteral("The %1 \"%2\" cannot be used: %3.").arg(label, address, why);
  };
  // The From address is checked before the support address, and only the first problem found is
  // returned.
  for (const QString &problem : {badAddress(QStringLiteral("From address"), settings.smtp.fromAddress),
                                 badAddress(QStringLiteral("support address"), settings.supportAddress)})
    if (!problem.isEmpty())
      return problem;
  // A server with no From address is refused, while no server and no From address together are
  // accepted.
  if (!settings.smtp.host.trimmed().isEmpty() && settings.smtp.fromAddress.trimmed().isEmpty())
    return QStringLiteral("Give the From address the mail is sent from, or no server at all.");
  return {};
}

void WriteMailSettings(const MailSettings &s, const MailSettings &loaded) {
  TRACE_ROUTINE("mail", "WriteMailSettings");
  {
    // The Update object groups these writes into one change of the store; it ends at the closing
    // brace, before any password is written.
    RegistryStore::Update update(CurrentUserRegistry());
    WriteSetting(reg::SMTPHost, s.smtp.host.trimmed());
    WriteSetting(reg::SMTPPort, s.smtp.port);
    WriteSetting(reg::SMTPSecurity, int(s.smtp.security));
    WriteSetting(reg::SMTPUser, s.smtp.user.trimmed());
    WriteSetting(reg::MailFromAddress, s.smtp.fromAddress.trimmed());
    WriteSetting(reg::MailFromName, s.smtp.fromName);
    WriteSetting(reg::MailTimeout, s.smtp.timeoutSeconds);
    WriteSetting(reg::MailCAFile, s.smtp.caFile.trimmed());
    WriteSetting(reg::SupportAddress, s.supportAddress.trimmed());
    WriteSetting(reg::InboxProtocol, s.inboxProtocol);
    WriteSetting(reg::InboxHost, s.inboxHost.trimmed());
    WriteSetting(reg::InboxPort, s.inboxPort);
    WriteSetting(reg::InboxSecurity, s.inboxSecurity);
    WriteSetting(reg::InboxUser, s.inboxUser.trimmed());
    WriteSetting(reg::InboxFolder, s.inboxFolder.trimmed());
  }
  // The keyring may ask to be unlocked: with the settings no longer locked.
  if (s.smtp.password != loaded.smtp.password)
    WriteSecret(QLatin1String(secret::SMTPPassword), s.smtp.password);
  // Like the SMTP password, this is written only when it differs from the value read. A password
  // the store could not give was read as empty, so it is not overwritten unless the user enters
  // one.
  if (s.inboxPassword != loaded.inboxPassword)
    WriteSecret(QLatin1String(secret::InboxPassword), s.inboxPassword);
}
