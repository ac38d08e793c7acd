// Mail as a real SMTP server receives it: the subject cut and encoded, the body ended as
// every body is and arriving whole, Bcc only in the envelope, no header or recipient
// slipped in through an entry, and every failure reported as one.

#include "mail/outgoing_mail.h"
#include "mail/smtp_transport.h"
#include "tests/support/smtp_recorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

MailServer plainServer(int port) {
  MailServer server;
  server.host = QStringLiteral("127.0.0.1");
  server.port = port;
  server.security = MailSecurity::None;
  server.fromAddress = QStringLiteral("tracker@example.org");
  server.fromName = QStringLiteral("Faultbook Tracker");
  server.timeoutSeconds = 10;
  return server;
}

TEST(SmtpTransport, SubjectsAndBodiesArriveAsTheRulesSay) {
  SmtpRecorder recorder;
  const QString longLine(5000, QLatin1Char('m'));
  const QString accented = QString(300, QChar(0xe9));  // é, two bytes each
  const struct {
    const char *name;
    QString subject;
    QString body;
    QString expectedSubject;
  } cases[] = {
      {"a subject of 300 characters", QString(300, QLatin1Char('s')), "Hello", QString(255, QLatin1Char('s'))},
      {"a non-ASCII subject of 300", accented, "", accented.left(255)},
      {"a memo line of 5,000 characters", "Memo", longLine, "Memo"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MailResult result = SendMailMessage(plainServer(recorder.port()), {c.subject, c.body, {"ann@example.org"}, {}, {}});
    ASSERT_TRUE(result.sent) << MailResultText(result).toStdString();
    const Received received = recorder.received().last();
    EXPECT_EQ(DecodedHeaderText(received.header("Subject")), c.expectedSubject);
    EXPECT_EQ(received.text(), (c.body + "\r\n     ").toUtf8());
    for (const QByteArray &line : received.raw.split('\n'))
      EXPECT_LE(line.size(), 999) << "a line the server may cut";
  }
}

TEST(SmtpTransport, BccStandsOnlyInTheEnvelopeAndBadEntriesAddNothing) {
  SmtpRecorder recorder;
  OutgoingMail mail{QStringLiteral("Status\r\nBcc: evil@example.net"), QStringLiteral("Body"),
                    {QStringLiteral(" ann@example.org "), QStringLiteral("a@b.org\r\nBcc: x@example.net"),
                     QStringLiteral("one@example.org, two@example.org")},
                    {QStringLiteral("boss@example.org")}, {}};
  const MailResult result = SendMailMessage(plainServer(recorder.port()), mail);
  ASSERT_TRUE(result.sent) << MailResultText(result).toStdString();
  EXPECT_EQ(result.invalid.size(), 2);
  const Received received = recorder.received().last();
  EXPECT_EQ(received.recipients, (QStringList{"ann@example.org", "boss@example.org"}));
  EXPECT_EQ(received.header("To"), "ann@example.org");
  EXPECT_FALSE(received.hasHeaderLine("Bcc"));
  EXPECT_FALSE(received.raw.contains("boss@example.org"));
  EXPECT_FALSE(received.raw.contains("example.net"));
  EXPECT_EQ(DecodedHeaderText(received.header("Subject")), mail.subject);
  EXPECT_EQ(received.mailFrom, "tracker@example.org");
}

TEST(SmtpTransport, OneRefusedRecipientIsNamedAndTheOthersStillGetTheMail) {
  SmtpRecorder recorder({"--refuse", "gone@example.org"});
  const MailResult result = SendMailMessage(plainServer(recorder.port()),
                                            {"Hi", "", {"gone@example.org"}, {"ann@example.org"}, {}});
  ASSERT_TRUE(result.sent) << MailResultText(result).toStdString();
  ASSERT_EQ(result.refused.size(), 1);
  EXPECT_TRUE(result.refused[0].startsWith("gone@example.org: 550")) << result.refused[0].toStdString();
  EXPECT_EQ(recorder.received().last().recipients, QStringList{"ann@example.org"});
}

TEST(SmtpTransport, FailuresAreReportedAsFailures) {
  SmtpRecorder recorder({"--refuse", "ann@example.org", "--auth", "poster:right"});
  const int port = recorder.port();
  MailServer wrongPassword = plainServer(port);
  wrongPassword.user = "poster";
  wrongPassword.password = "wrong";
  MailServer rightPassword = wrongPassword;
  rightPassword.password = "right";
  MailServer needsTls = rightPassword;
  needsTls.security = MailSecurity::StartTls;
  MailServer nobodyListening = plainServer(1);  // a port nothing listens on
  MailServer noServer = plainServer(port);
  noServer.host.clear();
  const struct {
    const char *name;
    MailServer server;
    QStringList to;
    bool sent;
  } cases[] = {
      {"the log-in refused", wrongPassword, {"bob@example.org"}, false},
      {"STARTTLS required but not offered", needsTls, {"bob@example.org"}, false},
      {"every recipient refused", rightPassword, {"ann@example.org"}, false},
      {"no server listening", nobodyListening, {"bob@example.org"}, false},
      {"no server set", noServer, {"bob@example.org"}, false},
      {"no valid recipient", rightPassword, {"not an address"}, false},
      {"all well", rightPassword, {"bob@example.org"}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MailResult result = SendMailMessage(c.server, {"Subject", "Body", c.to, {}, {}});
    EXPECT_EQ(result.sent, c.sent) << MailResultText(result).toStdString();
    if (!c.sent)
      EXPECT_FALSE(result.reply.isEmpty());
  }
  EXPECT_EQ(recorder.received().size(), 1);
}

TEST(SmtpTransport, AttachmentsArriveBase64WithTheirNames) {
  SmtpRecorder recorder;
  QTemporaryDir folder;
  const QString path = folder.filePath("report.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray content("DEFECT DETAIL\r\n\x01\xff binary too");
  file.write(content);
  file.close();
  const MailResult result = SendMailMessage(plainServer(recorder.port()), {"Report", "", {"ann@example.org"}, {}, {path}});
  ASSERT_TRUE(result.sent) << MailResultText(result).toStdString();
  const QByteArray raw = recorder.received().last().raw;
  EXPECT_TRUE(raw.contains("filename=\"report.txt\""));
  EXPECT_TRUE(raw.contains("Content-Transfer-Encoding: base64"));
  EXPECT_TRUE(raw.contains(content.toBase64()));
  EXPECT_FALSE(raw.contains(folder.path().toUtf8()));  // the bare name only
}

TEST(OutgoingMail, AddressEntriesAreOneAddressEach) {
  const struct {
    const char *entry;
    bool valid;
  } cases[] = {{" ann@example.org ", true}, {"a@b.org\r\nBcc: x@y", false}, {"a@b, c@d", false},
               {"a@b;c@d", false},           {"Ann <a@b.org>", false},     {"@example.org", false},
               {"nobody", false},            {"", false}};
  for (const auto &c : cases) {
    QString why;
    EXPECT_EQ(CheckedAddress(QString::fromLatin1(c.entry), &why).has_value(), c.valid) << c.entry;
  }
  EXPECT_EQ(*CheckedAddress(" ann@example.org ", nullptr), "ann@example.org");
}

// STARTTLS with the certificate verified: a server whose certificate the station does not
// trust gets nothing, not even the log-in.
TEST(SmtpTransport, StartTlsIsVerifiedAndRequired) {
  QTemporaryDir folder;
  const QString certificate = folder.filePath("cert.pem");
  const QString key = folder.filePath("key.pem");
  QProcess openssl;
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                            "-days", "1", "-subj", "/CN=localhost", "-addext",
                            "subjectAltName=IP:127.0.0.1,DNS:localhost"});
  ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();
  SmtpRecorder recorder({"--tls", certificate, key, "--auth", "poster:right"});
  MailServer server = plainServer(recorder.port());
  server.security = MailSecurity::StartTls;
  server.user = "poster";
  server.password = "right";

  const MailResult untrusted = SendMailMessage(server, {"Hi", "", {"ann@example.org"}, {}, {}});
  EXPECT_FALSE(untrusted.sent);
  EXPECT_TRUE(recorder.received().isEmpty());

  server.caFile = certificate;
  const MailResult trusted = SendMailMessage(server, {"Hi", "", {"ann@example.org"}, {}, {}});
  EXPECT_TRUE(trusted.sent) << MailResultText(trusted).toStdString();
  EXPECT_EQ(recorder.received().size(), 1);
}

}  // namespace
