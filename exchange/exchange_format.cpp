/*
 * Writes and reads exchange-file lines, along with the date and time texts they carry. Writing
 * escapes each field and then wraps it in quotes. ParseExchangeLine splits a line at commas that
 * lie outside quotes, strips one quote from each end of every piece, and decodes the escapes
 * through Decoded. Dates and times are written in the C locale. Reading dates takes two steps:
 * ExchangeDateOrder settles month-first or day-first once for the whole file, and then
 * ReadExchangeDate reads each date in that order.
 */
#include "exchange/exchange_format.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>


namespace {

// Returns -1 for anything that is not a hex digit, so Decoded keeps such an "=" as a literal
// character.
int HexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9')
    return u - '0';
  if (u >= 'A' && u <= 'F')
    return u - 'A' + 10;
  if (u >= 'a' && u <= 'f')
    return u - 'a' + 10;
  return -1;
}

// The field's escapes decoded; none when one stands for a NUL.
std::optional<QString> Decoded(const QString &text) {
  QString value;
  value.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // An escape needs two more characters after the "=". A "=4" at the end of a field is therefore
    // kept as it stands.
    if (text[i] == u'=' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // Two hex digits give at most 255, so only Latin-1 characters can come out of an escape.
        const int code = high * 16 + low;
        if (code == 0)
          return std::nullopt;
        value += QChar(code);
        i += 2;
        continue;
      }
    }
    value += text[i];
  }
  return value;
}

}  // namespace

QString EncodeExchangeField(const QString &value) {
  QString text = value;
  // "=" is replaced first, so the "=" that starts each later escape is not escaped again. For
  // example, "a=b" plus a line feed becomes "a=3Db=0A".
  text.replace(u'=', QLatin1String("=3D"));
  text.replace(u'\n', QLatin1String("=0A"));
  text.replace(u'\r', QLatin1String("=0D"));
  text.replace(u'"', QLatin1String("=22"));
  return u'"' + text + u'"';
}

QString ExchangeRecordLine(const QString &type, const QStringList &fields) {
  QString line = EncodeExchangeField(type);
  for (const QString &field : fields)
    line += u',' + EncodeExchangeField(field);
  return line;
}

std::optional<ExchangeRecord> ParseExchangeLine(const QString &line, QString *why) {
  QStringList pieces;
  QString piece;
  bool inside = false;
  // Each quote toggles the inside state and stays in the piece. Commas between quotes stay in the
  // field.
  for (const QChar c : line) {
    if (c == u'"')
      inside = !inside;
    if (c == u',' && !inside) {
      pieces << piece;
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (inside) {
    if (why)
      *why = QStringLiteral("a quotation mark is not closed");
    return std::nullopt;
  }
  pieces << piece;
  ExchangeRecord record;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // Trimmed, then at most one quote is removed from each end; an unquoted piece is read as it
    // stands.
    QString text = pieces[i].trimmed();
    if (text.startsWith(u'"'))
      text.remove(0, 1);
    if (text.endsWith(u'"'))
      text.chop(1);
    const std::optional<QString> value = Decoded(text);
    if (!value) {
      if (why)
        *why = QStringLiteral("field %1 holds \"=00\", a character no record may hold").arg(i + 1);
      return std::nullopt;
    }
    // The type is trimmed and upper-cased, so "release" matches "RELEASE".
    if (i == 0)
      record.type = value->trimmed().toUpper();
    else
      record.fields << *value;
  }
  return record;
}

QString ExchangeDateText(const QDate &date) {
  return date.isValid() ? QLocale::c().toString(date, QStringLiteral("M/d/yyyy")) : QString();
}

QString ExchangeTimeText(const QTime &time) {
  return time.isValid() ? QLocale::c().toString(time, QStringLiteral("h:mm:ss AP")) : QString();
}

namespace {

// A date text's three numbers in the order written, as text; none when it is no date.
std::optional<QStringList> DateParts(const QString &text) {
  // One to four digits, one to two digits, then one to four digits. Each separator may be "/",
  // ".", "-" or a space, and the two separators need not match.
  static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,4})[/.\- ](\d{1,2})[/.\- ](\d{1,4})\s*$)"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch())
    return std::nullopt;
  return QStringList{match.captured(1), match.captured(2), match.captured(3)};
}

// A year of at most two digits falls in the hundred years from 49 before to 50 after this one.
int FullYear(const QString &year) {
  if (year.size() > 2)
    return year.toInt();
  const int now = QDate::currentDate().year();
  // If the current year is C+30, "85" gives C+85. That is more than 50 years ahead, so it becomes
  // C-15; "10" stays C+10.
  int full = now - now % 100 + year.toInt();
  if (full > now + 50)
    full -= 100;
  else if (full < now - 49)
    full += 100;
  return full;
}

QDate DateIn(const QString &text, DateOrder order) {
  const std::optional<QStringList> parts = DateParts(text);
  if (!parts)
    return {};
  const QStringList &p = *parts;
  // A first part of three or four digits is read as year, month, day whatever order was asked for.
  if (p[0].size() > 2)  // the year first
    return QDate(p[0].toInt(), p[1].toInt(), p[2].toInt());
  const int year = FullYear(p[2]);
  // An impossible month or day yields an invalid QDate. Text such as 13/5/… is invalid month-first
  // but valid day-first.
  return order == DateOrder::MonthFirst ? QDate(year, p[0].toInt(), p[1].toInt())
                                        : QDate(year, p[1].toInt(), p[0].toInt());
}

}  // namespace

// Blank dates are skipped, so a file with only blank dates keeps both orders possible and returns
// preferred. If one date starts with 13, month-first fails for the whole file.
DateOrder ExchangeDateOrder(const QStringList &dates, DateOrder preferred) {
  bool monthFirst = true, dayFirst = true;
  for (const QString &date : dates) {
    if (date.trimmed().isEmpty())
      continue;
    monthFirst = monthFirst && DateIn(date, DateOrder::MonthFirst).isValid();
    dayFirst = dayFirst && DateIn(date, DateOrder::DayFirst).isValid();
  }
  if (monthFirst && !dayFirst)
    return DateOrder::MonthFirst;
  if (dayFirst && !monthFirst)
    return DateOrder::DayFirst;
  return preferred;
}

QDate ReadExchangeDate(const QString &text, DateOrder order) {
  return DateIn(text, order);
}

QTime ReadExchangeTime(const QString &text) {
  const QString trimmed = text.trimmed();
  // Patterns are tried in order and the first valid time wins. "2:05:00 PM" matches the first
  // pattern, while "14:05" fails both AP patterns and matches "H:mm".
  for (const char *pattern : {"h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm", "h:mm:ssAP", "h:mm:ss ap"}) {
    const QTime time = QLocale::c().toTime(trimmed, QLatin1String(pattern));
    if (time.isValid())
      return time;
  }
  return {};
}
