/*
 * Starts the recording SMTP server script under python3 with a temporary folder of its own and
 * reads back the mails it stored there. The constructor reads the server's standard output until a
 * "PORT n" line gives the port. received() loads the numbered pairs n.json (envelope) and n.eml
 * (raw message) from 1 upward and stops at the first missing json. Received's helpers look inside
 * one raw message: header values within the block before the first blank line, and the decoded
 * body of the first quoted-printable part.
 */
#include "tests/support/smtp_recorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray Received::header(const QByteArray &name) const {
  const qsizetype end = raw.indexOf("\r\n\r\n");
  QByteArray value;
  bool inHeader = false;
  for (QByteArray line : raw.left(end).split('\n')) {
    line = line.endsWith('\r') ? line.chopped(1) : line;
    // A folded line (leading space or tab) is added only while the last header line seen is the
    // one asked for; a later match replaces the value, so the last occurrence wins, e.g. "Subject:
    // a" then " b" gives "a\r\n b".
    if (inHeader && (line.startsWith(' ') || line.startsWith('\t'))) {
      value += "\r\n" + line;
      continue;
    }
    // The name is matched case-insensitively together with its colon, so "X-Tag" does not match an
    // "X-Tags:" line.
    inHeader = line.toLower().startsWith(name.toLower() + ":");
    if (inHeader)
      value = line.mid(name.size() + 1).trimmed();
  }
  return value;
}

bool Received::hasHeaderLine(const QByteArray &name) const {
  const qsizetype end = raw.indexOf("\r\n\r\n");
  // Lines still end in CR here, which does not matter because only the start of each line is
  // compared; an empty value still counts as present.
  for (const QByteArray &line : raw.left(end).split('\n'))
    if (line.toLower().startsWith(name.toLower() + ":"))
      return true;
  return false;
}

QByteArray Received::text() const {
  // The body begins after the blank line that follows the first "quoted-printable" text and ends
  // at the next CR LF "--" boundary.
  const qsizetype start = raw.indexOf("quoted-printable");
  const qsizetype bodyStart = raw.indexOf("\r\n\r\n", start) + 4;
  const qsizetype bodyEnd = raw.indexOf("\r\n--", bodyStart);
  const QByteArray encoded = raw.mid(bodyStart, bodyEnd - bodyStart);
  QByteArray decoded;
  for (qsizetype i = 0; i < encoded.size(); ++i) {
    // "=" at a line end is a soft break and is dropped; otherwise "=3D" is read as hexadecimal
    // 0x3D and gives "=".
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

SmtpRecorder::SmtpRecorder(const QStringList &options) {
  server_.start(QStringLiteral("/usr/bin/python3"), QStringList{FB_SMTP_RECORDER, folder_.path()} + options);
  // Each wait allows up to 10 s; if no PORT line comes, port_ stays 0 and the expectation fails
  // with the script's error output.
  while (server_.waitForReadyRead(10000)) {
    const QByteArray line = server_.readLine().trimmed();
    if (line.startsWith("PORT ")) {
      port_ = line.mid(5).toInt();
      break;
    }
  }
  EXPECT_GT(port_, 0) << server_.readAllStandardError().toStdString();
}

SmtpRecorder::~SmtpRecorder() {
  // The script gets end of input first and up to 5 s to finish before it is killed.
  server_.closeWriteChannel();
  if (!server_.waitForFinished(5000))
    server_.kill();
}

QList<Received> SmtpRecorder::received() const {
  QList<Received> all;
  for (int n = 1;; ++n) {
    QFile meta(folder_.filePath(QStringLiteral("%1.json").arg(n)));
    if (!meta.open(QIODevice::ReadOnly))
      return all;
    const QJsonObject envelope = QJsonDocument::fromJson(meta.readAll()).object();
    QFile raw(folder_.filePath(QStringLiteral("%1.eml").arg(n)));
    raw.open(QIODevice::ReadOnly);
    // The envelope's "mail_from" and "rcpt_tos" are the sender and recipient list recorded for
    // message n.
    Received message{envelope.value("mail_from").toString(), {}, raw.readAll()};
    for (const auto &recipient : envelope.value("rcpt_tos").toArray())
      message.recipients << recipient.toString();
    all << message;
  }
}
