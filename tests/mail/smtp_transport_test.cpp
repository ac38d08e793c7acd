// Mail as a real SMTP server receives it: the subject cut and encoded, the body ended as
// every body is and arriving whole, Bcc only in the envelope, no header or recipient
// slipped in through an entry, and every failure reported as one.

#include "mail/outgoing_mail.h"
#include "mail/smtp_transport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Received {
  QString mailFrom;
  QStringList recipients;
  QByteArray raw;
  QByteArray header(const QByteArray &name) const {
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = raw.left(end).split('\n');
    QByteArray value;
    bool inHeader = false;
    for (QByteArray line : lines) {
      line = line.endsWith('\r') ? line.chopped(1) : line;
      if (inHeader && (line.startsWith(' ') || line.startsWith('\t'))) {
        value += "\r\n" + line;
        continue;
      }
      inHeader = line.toLower().startsWith(name.toLower() + ":");
      if (inHeader)
        value = line.mid(name.size() + 1).trimmed();
    }
    return value;
  }
  bool hasHeaderLine(const QByteArray &name) const {
    const qsizetype end = raw.indexOf("\r\n\r\n");
    for (const QByteArray &line : raw.left(end).split('\n'))
      if (line.toLower().startsWith(name.toLower() + ":"))
        return true;
    return false;
  }
  // The first text part's body, quoted-printable decoded.
  QByteArray text() const {
    const qsizetype start = raw.indexOf("quoted-printable");
    const qsizetype bodyStart = raw.indexOf("\r\n\r\n", start) + 4;
    const qsizetype bodyEnd = raw.indexOf("\r\n--", bodyStart);
    const QByteArray encoded = raw.mid(bodyStart, bodyEnd - bodyStart);
    QByteArray decoded;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '=' && encoded.mid(i + 1, 2) == "\r\n") {
        i += 2;
      } else if (encoded[i] == '=' && i + 2 < encoded.size()) {
        decoded += char(encoded.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
      } else {
        decoded += encoded[i];
      }
    }
    return decoded;
  }
};

// A real SMTP server on a free port of 127.0.0.1, stopped with the fixture.
class SmtpRecorder {
public:
  explicit SmtpRecorder(const QStringList &options = {}) {
    server_.start(QStringLiteral("/usr/bin/python3"), QStringList{FB_SMTP_RECORDER, folder_.path()} + options);
    while (server_.waitForReadyRead(10000)) {
      const QByteArray line = server_.readLine().trimmed();
      if (line.startsWith("PORT ")) {
        port_ = line.mid(5).toInt();
        break;
      }
    }
    EXPECT_GT(port_, 0) << server_.readAllStandardError().toStdString();
  }
  ~SmtpRecorder() {
    server_.closeWriteChannel();
    if (!server_.waitForFinished(5000))
      server_.kill();
  }
  int port() const { return port_; }
  QList<Received> received() const {
    QList<Received> all;
    for (int n = 1;; ++n) {
      QFile meta(folder_.filePath(QStringLiteral("%1.json").arg(n)));
      if (!meta.open(QIODevice::ReadOnly))
        return all;
      const QJsonObject envelope = QJsonDocument::fromJson(meta.readAll()).object();
      QFile raw(folder_.filePath(QStringLiteral("%1.eml").arg(n)));
      raw.open(QIODevice::ReadOnly);
      Received message{envelope.value("mail_from").toString(), {}, raw.readAll()};
      for (const auto &recipient : envelope.value("rcpt_tos").toArray())
        message.recipients << recipient.toString();
      all << message;
    }
  }

private:
  QTemporaryDir folder_;
  QProcess server_;
  int port_ = 0;
};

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
