/*
 * Prepares the parts of an outgoing mail before the transport sends it: the body gets its fixed
 * ending, a recipient box's text is split into entries, each entry is checked as a single address,
 * and header text becomes RFC 2047 encoded words or is read back from them. The functions share no
 * state; SendMailMessage calls CheckedAddress on each recipient and EncodedHeaderText on the
 * subject and the sender's name.
 */
#include "mail/outgoing_mail.h"

#include "base/call_trace.h"

#include <QRegularExpression>

QString SentBody(const QString &body) {
  return body + QStringLiteral("\r\n     ");
}

QStringList SplitAddressField(const QString &text) {
  QStringList entries;
  // Commas and semicolons count alike: "a@x; b@y,,c@z" gives three entries, and the empty piece
  // between the two commas is dropped.
  for (const QString &entry : text.split(QRegularExpression(QStringLiteral("[,;]"))))
    if (!entry.trimmed().isEmpty())
      entries << entry.trimmed();
  return entries;
}

std::optional<QString> CheckedAddress(const QString &entry, QString *why) {
  TRACE_ROUTINE("mail", "CheckedAddress");
  const QString address = entry.trimmed();
  QString reason;
  // The checks run in order and only the first that fails sets the reason, so a line break is
  // reported as a control character rather than as a blank.
  if (address.isEmpty())
    reason = QStringLiteral("it is empty");
  else if (std::any_of(address.begin(), address.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
    reason = QStringLiteral("it holds a line break or another control character");
  else if (address.contains(QRegularExpression(QStringLiteral("[\\s,;<>\"]"))))
    reason = QStringLiteral("it holds more than one address, or blanks, quotes or brackets");
  else if (address.count(QLatin1Char('@')) != 1 || address.startsWith(QLatin1Char('@')) ||
           address.endsWith(QLatin1Char('@')))
    reason = QStringLiteral("it is not an address of the form name@host");
  // *why is written only on failure, so after a success the caller's earlier text is still there.
  if (!reason.isEmpty()) {
    if (why)
      *why = reason;
    return std::nullopt;
  }
  return address;
}

namespace {

bool plainAscii(const QString &text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

}  // namespace

QByteArray EncodedHeaderText(const QString &text) {
  TRACE_ROUTINE("mail", "EncodedHeaderText");
  if (plainAscii(text))
    return text.toLatin1();
  // Words of at most 45 bytes of whole characters: 60 characters of base64, a word of 72.
  QList<QByteArray> words;
  QByteArray chunk;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is taken as one character, so a character above U+FFFF is never split
    // between two encoded words.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray character = text.mid(i, length).toUtf8();
    i += length - 1;
    // Example: 20 three-byte characters in a row give 15 characters (45 bytes) to the first word,
    // because the 16th would make 48; the last 5 start the second word.
    if (chunk.size() + character.size() > 45) {
      words << chunk;
      chunk.clear();
    }
    chunk += character;
  }
  if (!chunk.isEmpty())
    words << chunk;
  QList<QByteArray> encoded;
  for (const QByteArray &word : words)
    encoded << "=?UTF-8?B?" + word.toBase64() + "?=";
  return encoded.join("\r\n ");
}

QString DecodedHeaderText(const QByteArray &header) {
  // The line break and blanks after a word are consumed with it, so a folded run of words decodes
  // as one text without the fold.
  static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=(?:\\r?\\n?[ \\t]+)?"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QString text = QString::fromLatin1(header);
  QByteArray decoded;
  qsizetype last = 0;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    decoded += text.mid(last, match.capturedStart() - last).toUtf8();
    decoded += QByteArray::fromBase64(match.captured(1).toLatin1());
    last = match.capturedEnd();
  }
  decoded += text.mid(last).toUtf8();
  return QString::fromUtf8(decoded);
}
