#pragma once
// A real SMTP server for the tests (python3-aiosmtpd, from Debian) on a free port of
// 127.0.0.1, started by the fixture and stopped with it, and the mails it received.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct Received {
  QString mailFrom;
  QStringList recipients;
  QByteArray raw;
  // A header's value, its folded lines joined by CR LF; empty when there is none.
  QByteArray header(const QByteArray &name) const;
  bool hasHeaderLine(const QByteArray &name) const;
  // The first text part's body, quoted-printable decoded.
  QByteArray text() const;
};

class SmtpRecorder {
public:
  // Options of the server script: --refuse ADDRESS, --auth USER:PASSWORD, --tls CERT KEY,
  // --delay SECONDS (before it answers a message's data).
  explicit SmtpRecorder(const QStringList &options = {});
  ~SmtpRecorder();
  int port() const { return port_; }
  QList<Received> received() const;

private:
  QTemporaryDir folder_;
  QProcess server_;
  int port_ = 0;
};
