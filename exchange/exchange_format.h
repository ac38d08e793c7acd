#pragma once
// The defect exchange file's lines: a record is a list of fields, each in double
// quotation marks, parted by commas, the first one the record's type. Inside a field the
// equals sign, line feed, carriage return and quotation mark are written "=3D", "=0A",
// "=0D" and "=22" (the equals sign first, so the escapes stay unambiguous). Reading
// decodes only "=" followed by two hexadecimal digits, keeps anything else as it stands,
// and refuses "=00": a file never puts a NUL into a record.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The header line every exchange file begins with.
inline constexpr char ExchangeHeader[] = "FAULTBOOK_DEFECT_DATA";

// One field as it is written, quotation marks included.
QString EncodeExchangeField(const QString &value);
// A record's line, without its line break: "TYPE","value",...
QString ExchangeRecordLine(const QString &type, const QStringList &fields);

struct ExchangeRecord {
  QString type;        // upper case
  QStringList fields;  // after the type, decoded
};

// A line read into its record. None, with the reason, when a quotation mark is left open
// or a field holds "=00".
std::optional<ExchangeRecord> ParseExchangeLine(const QString &line, QString *why = nullptr);

// Dates and times as the file writes them: M/d/yyyy and h:mm:ss AP, whatever the
// station's locale.
QString ExchangeDateText(const QDate &date);
QString ExchangeTimeText(const QTime &time);

// Files from other stations wrote their own short date form, month or day first, with any
// of the separators / - . and a year of two or four digits.
enum class DateOrder { MonthFirst, DayFirst };
// The order of a file's dates, decided once for the file: month first when every date
// reads so, day first when every date reads so, else `preferred` (the user's own).
DateOrder ExchangeDateOrder(const QStringList &dates, DateOrder preferred);
// A date in that order; invalid when blank or no date.
QDate ReadExchangeDate(const QString &text, DateOrder order);
// A time written as h:mm:ss AP or in 24-hour form, seconds optional; invalid when none.
QTime ReadExchangeTime(const QString &text);
