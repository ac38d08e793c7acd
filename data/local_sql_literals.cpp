/*
 * Turns a date, time or timestamp literal as statements write it into the text SQLite stores for
 * the field's type, and refuses one that names no real date or time. ReadDate and ReadTime each
 * accept the written or the stored form and return an invalid value when the text matches neither.
 * StoredTemporalLiteral turns that invalid value into an ErrInvalidValue error naming the literal,
 * the field and the form expected.
 */
#include "data/local_sql_literals.h"

#include "base/call_trace.h"
#include "data/engine.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace db::localsql {

namespace {

// m/d/yyyy as statements write it, or the stored yyyy-mm-dd.
QDate ReadDate(const QString &text) {
  TRACE_ROUTINE("localsql", "ReadDate");
  // Both patterns are anchored, so any surrounding text fails. QDate is invalid for a month or day
  // out of range, as in 2/30/2024.
  static const QRegularExpression written(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
  static const QRegularExpression stored(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
  if (const auto match = written.match(text); match.hasMatch())
    return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
  if (const auto match = stored.match(text); match.hasMatch())
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  return {};
}

// h:mm, h:mm:ss, h:mm:ss.zzz, each optionally followed by AM or PM.
QTime ReadTime(const QString &text) {
  TRACE_ROUTINE("localsql", "ReadTime");
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?(?:\s*([AaPp])[Mm])?$)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch())
    return {};
  int hour = match.captured(1).toInt();
  const QString half = match.captured(5).toUpper();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12)
      return {};
    // This is the twelve-hour clock: 12 AM gives 0, 12 PM stays 12 and 3 PM gives 15. An hour of 0
    // or 13 written with AM or PM is refused.
    hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
  }
  // A fraction is padded on the right, so .5 is 500 milliseconds and .05 is 50.
  const int milliseconds = match.captured(4).isEmpty() ? 0 : match.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
  return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt(), milliseconds);
}

[[noreturn]] void RefuseLiteral(const QString &literal, const FieldDef &field, const char *form) {
  throw EngineError(ErrInvalidValue, QStringLiteral("'%1' is not a valid %2 for the field %3; write it as %4.")
                                         .arg(literal, FieldTypeName(field.type).toLower(), field.name,
                                              QLatin1String(form)));
}

}  // namespace

bool IsTemporal(FieldType type) {
  return type == FieldType::Date || type == FieldType::Time || type == FieldType::Timestamp;
}

QString StoredTemporalLiteral(const QString &literal, const FieldDef &field) {
  TRACE_ROUTINE("localsql", "StoredTemporalLiteral");
  // Only surrounding blanks are dropped before reading; a refusal quotes the literal as it was
  // written.
  const QString text = literal.trimmed();
  switch (field.type) {
  case FieldType::Date: {
    const QDate date = ReadDate(text);
    if (!date.isValid())
      RefuseLiteral(literal, field, "month/day/year, as 1/31/2024");
    return date.toString(QStringLiteral("yyyy-MM-dd"));
  }
  case FieldType::Time: {
    const QTime time = ReadTime(text);
    if (!time.isValid())
      RefuseLiteral(literal, field, "hours:minutes:seconds, as 14:05:00");
    return time.toString(QStringLiteral("HH:mm:ss"));
  }
  case FieldType::Timestamp: {
    // The date ends at the first blank, and without a blank the time is midnight. So 1/31/2024
    // stores as 2024-01-31 00:00:00.000, and 1/31/2024 2:05 PM as 2024-01-31 14:05:00.000.
    const int blank = text.indexOf(QRegularExpression(QStringLiteral(R"(\s)")));
    const QDate date = ReadDate(blank < 0 ? text : text.left(blank));
    const QTime time = blank < 0 ? QTime(0, 0) : ReadTime(text.mid(blank + 1).trimmed());
    if (!date.isValid() || !time.isValid())
      RefuseLiteral(literal, field, "month/day/year hours:minutes:seconds, as 1/31/2024 14:05:00");
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss.zzz"));
  }
  // Any other field type keeps the literal exactly as given, untrimmed.
  default: return literal;
  }
}

}  // namespace db::localsql
