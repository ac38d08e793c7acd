#pragma once
// One mail as the program sends it, and the rules every send keeps: the subject cut to
// 255 characters, the body ended by a line break and five blanks, and recipients that
// are one address each, with no line break or other control character that could add a
// header or a recipient of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr int MailSubjectLength = 255;

struct OutgoingMail {
  QString subject;
  QString body;
  QStringList to;
  QStringList bcc;          // only in the envelope, never in a header
  QStringList attachments;  // full paths of the files sent along
};

// The body as it is sent: "\r\n" and five blanks after it, an empty body too.
QString SentBody(const QString &body);

// A recipient box's text as entries: parted at commas and semicolons, blanks dropped.
QStringList SplitAddressField(const QString &text);

// One recipient entry, trimmed, when it is one address; otherwise none, with the reason.
std::optional<QString> CheckedAddress(const QString &entry, QString *why);

// A header's text as it may stand in a header: plain ASCII as it is, anything else as
// RFC 2047 encoded words (UTF-8, base64), folded so that no line grows too long.
QByteArray EncodedHeaderText(const QString &text);
// The text back from such a header, for tests and for reading received mail.
QString DecodedHeaderText(const QByteArray &header);
