/*
 * Sends an OutgoingMail as one libcurl SMTP transfer and reports it as a MailResult. The server
 * comes from the settings, with the password read from the secret store only when a user is set.
 * SendMailMessage checks the recipients and the From address, builds the envelope, the headers and
 * a MIME body, and runs the transfer while onDebug follows the SMTP conversation into a
 * Conversation record. That record supplies the server's last reply and the refused recipients,
 * and MailResultText turns the result into one line for the user.
 */
#include "mail/smtp_transport.h"

#include "app/secret_store.h"
#include "app/settings.h"
#include "base/call_trace.h"
#include "base/debug_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

namespace {

// One deleter serves every libcurl handle type in the file; overloading picks the matching cleanup
// call for each unique_ptr.
struct CurlDeleter {
  void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist *list) const { curl_slist_free_all(list); }
  void operator()(curl_mime *mime) const { curl_mime_free(mime); }
  void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

// A list of strings for libcurl.
class StringList {
public:
  // The list is handed to curl_slist_append, and the head it returns is owned from then on.
  void append(const QByteArray &text) { list_.reset(curl_slist_append(list_.release(), text.constData())); }
  curl_slist *get() const { return list_.get(); }

private:
  std::unique_ptr<curl_slist, CurlDeleter> list_;
};

// What the server answered, read from the conversation: its last reply, and the replies
// to each RCPT command, so a refused recipient can be named.
struct Conversation {
  QString lastReply;
  // Set when an RCPT command goes out and cleared by the next reply, so that reply is paired with
  // that recipient.
  QString pendingRecipient;
  QStringList refused;
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *context) {
  auto &conversation = *static_cast<Conversation *>(context);
  const QString text = QString::fromUtf8(data, qsizetype(size)).trimmed();
  // Example: an outgoing "RCPT TO:<a@x>" leaves "a@x" pending; a following "550 No such user" adds
  // "a@x: 550 No such user" to refused, while a "250 OK" only clears it.
  if (type == CURLINFO_HEADER_OUT && text.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive)) {
    conversation.pendingRecipient = text.mid(8).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed();
  } else if (type == CURLINFO_HEADER_IN && !text.isEmpty()) {
    conversation.lastReply = text;
    if (!conversation.pendingRecipient.isEmpty()) {
      if (text.startsWith(QLatin1Char('4')) || text.startsWith(QLatin1Char('5')))
        conversation.refused << conversation.pendingRecipient + QStringLiteral(": ") + text;
      conversation.pendingRecipient.clear();
    }
  }
  return 0;
}

// Without a name the mailbox is the bare address in angle brackets; a name with any character
// outside printable ASCII becomes encoded words; any other name is quoted, with backslashes and
// quotes escaped first.
QByteArray mailbox(const QString &name, const QString &address) {
  if (name.trimmed().isEmpty())
    return "<" + address.toUtf8() + ">";
  QString quoted = name.trimmed();
  if (!std::all_of(quoted.begin(), quoted.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }))
    return EncodedHeaderText(quoted) + " <" + address.toUtf8() + ">";
  quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
  return "\"" + quoted.toLatin1() + "\" <" + address.toUtf8() + ">";
}

}  // namespace

bool MailServer::available() const {
  return !host.trimmed().isEmpty() && !fromAddress.trimmed().isEmpty();
}

MailServer StationMailServer() {
  TRACE_ROUTINE("mail", "StationMailServer");
  MailServer server = StationMailServerWithoutPassword();
  if (!server.user.isEmpty())
    server.password = ReadSecret(QLatin1String(secret::SMTPPassword));
  return server;
}

MailServer StationMailServerWithoutPassword() {
  MailServer server;
  server.host = ReadSetting(reg::SMTPHost).trimmed();
  server.port = ReadSetting(reg::SMTPPort);
  // A stored value outside 0 to 2 is clamped onto the nearest MailSecurity value: -1 gives None, 5
  // gives Tls.
  server.security = MailSecurity(std::clamp(ReadSetting(reg::SMTPSecurity), 0, 2));
  server.user = ReadSetting(reg::SMTPUser).trimmed();
  server.fromAddress = ReadSetting(reg::MailFromAddress).trimmed();
  server.fromName = ReadSetting(reg::MailFromName);
  server.timeoutSeconds = ReadSetting(reg::MailTimeout);
  server.caFile = ReadSetting(reg::MailCAFile).trimmed();
  return server;
}

MailResult SendMailMessage(const MailServer &server, const OutgoingMail &mail) {
  TRACE_ROUTINE("mail", "SendMAPIMessage");
  DebugLog(QStringLiteral("Entering SendMAPIMessage"));
  MailResult result;
  QString why;
  // Used for both To and Bcc: it keeps each address that passes and adds each failing entry with
  // its reason to result.invalid, so those entries are reported whether or not the mail goes out.
  const auto checked = [&result, &why](const QStringList &entries) {
    QStringList addresses;
    for (const QString &entry : entries) {
      if (entry.trimmed().isEmpty())
        continue;  // empty entries are skipped, as a list of one blank recipient
      if (const auto address = CheckedAddress(entry, &why))
        addresses << *address;
      else
        result.invalid << QStringLiteral("\"%1\": %2").arg(entry, why);
    }
    return addresses;
  };
  const QStringList to = checked(mail.to);
  const QStringList bcc = checked(mail.bcc);
  // The recipients are checked before the server, so result.invalid is already filled on these
  // early returns.
  if (!server.available()) {
    result.reply = QStringLiteral("No mail server is set: give its host and a From address in Setup, Preferences, "
                                  "Messaging, Mail Server.");
    return result;
  }
  const auto from = CheckedAddress(server.fromAddress, &why);
  if (!from) {
    result.reply = QStringLiteral("The From address \"%1\" cannot be used: %2.").arg(server.fromAddress, why);
    return result;
  }
  // Both lists can be empty once invalid entries are dropped; then nothing is sent and sent stays
  // false.
  if (to.isEmpty() && bcc.isEmpty()) {
    result.reply = QStringLiteral("The mail has no recipient with a valid address, so it was not sent.");
    return result;
  }

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  std::unique_ptr<CURLU, CurlDeleter> url(curl_url());
  // Tls uses implicit TLS through the smtps scheme; StartTls uses smtp and demands the upgrade
  // through CURLOPT_USE_SSL below; None uses neither.
  const QByteArray scheme = server.security == MailSecurity::Tls ? "smtps" : "smtp";
  curl_url_set(url.get(), CURLUPART_SCHEME, scheme.constData(), 0);
  // Setting the host through the URL API rejects text that is not a host name before any
  // connection is tried.
  if (curl_url_set(url.get(), CURLUPART_HOST, server.host.toUtf8().constData(), 0) != CURLUE_OK) {
    result.reply = QStringLiteral("The mail server's host \"%1\" is not a host name.").arg(server.host);
    return result;
  }
  curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(server.port).constData(), 0);
  curl_easy_setopt(curl.get(), CURLOPT_CURLU, url.get());
  curl_easy_setopt(curl.get(), CURLOPT_USE_SSL,
                   server.security == MailSecurity::StartTls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
  if (!server.caFile.isEmpty())
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, QFile::encodeName(server.caFile).constData());
  const QByteArray user = server.user.toUtf8();
  const QByteArray password = server.password.toUtf8();
  if (!server.user.isEmpty()) {
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
  }
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
  // A slow link still sends a large attachment; a server that stops answering does not hold the window.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Example: with 30 seconds, the transfer is ended once it moves less than one byte per second
  // for 30 seconds in a row.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
  // Keeps libcurl from using signals for its timeouts, which a program with several threads needs.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);

  const QByteArray mailFrom = "<" + from->toUtf8() + ">";
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, mailFrom.constData());
  StringList recipients;
  // Bcc addresses are added to the envelope here only; the To header below names only the To
  // addresses.
  for (const QString &address : to + bcc)
    recipients.append("<" + address.toUtf8() + ">");
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
  // With this option one refused recipient does not end the transfer while another is accepted;
  // onDebug records the refusals.
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);

  StringList headers;
  headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
  headers.append("From: " + mailbox(server.fromName, *from));
  // A mail with only Bcc recipients gets the undisclosed-recipients group, so it still has a To
  // header.
  headers.append(to.isEmpty() ? QByteArray("To: undisclosed-recipients:;") : "To: " + to.join(QStringLiteral(", ")).toUtf8());
  headers.append("Subject: " + EncodedHeaderText(mail.subject.left(MailSubjectLength)));
  // The Message-ID's domain is the text after the From address's single "@", which CheckedAddress
  // ensures.
  const QByteArray domain = from->section(QLatin1Char('@'), 1).toUtf8();
  headers.append("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain + ">");
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));
  curl_mimepart *text = curl_mime_addpart(mime.get());
  const QByteArray body = SentBody(mail.body).toUtf8();
  curl_mime_data(text, body.constData(), size_t(body.size()));
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const QString &attachment : mail.attachments) {
    if (attachment.trimmed().isEmpty())
      continue;
    curl_mimepart *part = curl_mime_addpart(mime.get());
    // A failing attachment returns before curl_easy_perform, so nothing at all is sent.
    if (curl_mime_filedata(part, QFile::encodeName(attachment).constData()) != CURLE_OK) {
      result.reply = QStringLiteral("The attachment \"%1\" cannot be read.").arg(attachment);
      return result;
    }
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());

  Conversation conversation;
  curl_easy_setopt(curl.get(), CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(curl.get(), CURLOPT_DEBUGDATA, &conversation);
  // libcurl calls the debug function only in verbose mode, so onDebug depends on this line.
  curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 1L);
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);

  DebugLog(QStringLiteral("Sending Mail Now."));
  const CURLcode code = curl_easy_perform(curl.get());
  result.refused = conversation.refused;
  result.sent = code == CURLE_OK;
  if (result.sent) {
    result.reply = conversation.lastReply;
  } else {
    // The error buffer's text is used when libcurl wrote one, otherwise the generic text for the
    // code.
    const QString failure = QString::fromUtf8(*error ? error : curl_easy_strerror(code));
    // The server's last reply is added only when the failure text does not already contain it, so
    // it is never shown twice.
    result.reply = conversation.lastReply.isEmpty() || failure.contains(conversation.lastReply)
                       ? failure
                       : failure + QStringLiteral(" (the server said: ") + conversation.lastReply + QLatin1Char(')');
  }
  return result;
}

OutgoingMail TestMail(const QString &address) {
  OutgoingMail mail;
  mail.subject = QStringLiteral("Faultbook test mail");
  // The host name in the body tells the reader which station sent the test.
  mail.body = QStringLiteral("This test mail was sent by Faultbook on %1 to check the mail server's settings.")
                  .arg(QSysInfo::machineHostName());
  mail.to = {address};
  return mail;
}

// Example: a sent mail with one refused recipient gives "The mail was sent. The server said: 250
// OK The server refused a@x: 550 No such user."
QString MailResultText(const MailResult &result) {
  QStringList parts{result.sent ? QStringLiteral("The mail was sent.")
                                : QStringLiteral("The mail was not sent: ") + result.reply};
  if (result.sent && !result.reply.isEmpty())
    parts << QStringLiteral("The server said: ") + result.reply;
  if (!result.refused.isEmpty())
    parts << QStringLiteral("The server refused ") + result.refused.join(QStringLiteral("; ")) + QLatin1Char('.');
  if (!result.invalid.isEmpty())
    parts << QStringLiteral("Left out: ") + result.invalid.join(QStringLiteral("; ")) + QLatin1Char('.');
  return parts.join(QLatin1Char(' '));
}
