/*
 * Reads typed dates with the user's short date pattern, first strictly and then in a looser or ISO
 * form, and folds short years into a hundred-year window around the current year. Dates are
 * written for statements as M/d/yyyy. Times are read by trying several patterns in the user's
 * locale and then in the C locale. The two file-level patterns are set and restored only by
 * FixedUserFormats, and every date and time routine reads them.
 */
#include "data/dates.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "data/conversion_errors.h"
#include "data/engine.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <optional>
#include <vector>

namespace {

// Empty: the system locale's pattern.
QString fixedShortDate;
QString fixedShortTime;

// A run of three or more d or M letters is a name; y of any length is the year.
enum class DateField { Day, Month, MonthName, DayName, Year };

// A short date pattern read as its fields in order; the text between two fields is
// their separator.
struct DatePattern {
  std::vector<DateField> fields;
  // Always one fewer than the fields, since a separator is stored only when a field follows
  // another field.
  QStringList separators;  // separators[i] stands before fields[i + 1]
};

// For "ddd, d MMM yyyy" this gives DayName, Day, MonthName and Year, with separators ", ", " " and
// " ". Text before the first field and after the last is dropped, and quote characters are
// dropped.
DatePattern ReadPattern(const QString &pattern) {
  DatePattern result;
  QString separator;
  for (int i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    if (c == u'd' || c == u'M' || c == u'y') {
      int run = 1;
      while (i + run < pattern.size() && pattern[i + run] == c)
        ++run;
      DateField field = c == u'y' ? DateField::Year
                        : c == u'M' ? (run > 2 ? DateField::MonthName : DateField::Month)
                                    : (run > 2 ? DateField::DayName : DateField::Day);
      if (!result.fields.empty())
        result.separators << separator;
      separator.clear();
      result.fields.push_back(field);
      i += run;
    } else {
      if (c != u'\'')
        separator += c;
      ++i;
    }
  }
  return result;
}

struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
  // Set by number() when the year is read, or 4 for an ISO date; it is what TranslateDate folds by
  // on the general path.
  int yearDigits = 0;
};

// Strict: the separators must be the pattern's. Loose: one of / - . , or blanks.
enum class SeparatorRule { Strict, Loose };

// A cursor over the text; it keeps a reference, so the text must outlive the scanner.
class DateScanner {
public:
  explicit DateScanner(const QString &text) : text_(text) {}

  bool atEnd() {
    skipBlanks();
    return pos_ == text_.size();
  }

  // Blanks are skipped around any separator, and a pattern separator of blanks only demands
  // nothing but blanks or a boundary. "3 4" and "3Apr" pass with no separator, but "34" does not.
  bool separator(const QString &patternSeparator, SeparatorRule rule) {
    const int start = pos_;
    skipBlanks();
    if (rule == SeparatorRule::Loose) {
      if (pos_ < text_.size() && QStringLiteral("/-.,").contains(text_[pos_])) {
        ++pos_;
        skipBlanks();
      }
      return pos_ > start || boundary();
    }
    const QString wanted = patternSeparator.trimmed();
    if (!wanted.isEmpty()) {
      if (!QStringView(text_).mid(pos_).startsWith(wanted))
        return false;
      pos_ += wanted.size();
      skipBlanks();
    }
    return pos_ > start || boundary();
  }

  // A number that more digits follow is refused, not split: "0304" against a two-digit day fails
  // rather than reading 03. The count is written only on success.
  std::optional<int> number(int maxDigits, int *digits = nullptr) {
    int count = 0;
    int value = 0;
    while (pos_ < text_.size() && count < maxDigits && text_[pos_].isDigit()) {
      value = value * 10 + text_[pos_].digitValue();
      ++pos_;
      ++count;
    }
    if (count == 0 || (pos_ < text_.size() && text_[pos_].isDigit()))
      return std::nullopt;
    if (digits)
      *digits = count;
    return value;
  }

  // Letters only; it gives empty text when the next character is no letter.
  QString word() {
    const int start = pos_;
    while (pos_ < text_.size() && text_[pos_].isLetter())
      ++pos_;
    return text_.mid(start, pos_ - start);
  }

  bool nextIsDigit() const { return pos_ < text_.size() && text_[pos_].isDigit(); }

private:
  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_].isSpace())
      ++pos_;
  }
  // Two fields may touch where a number meets a name ("3Apr2001").
  bool boundary() const {
    return pos_ > 0 && pos_ < text_.size() && text_[pos_ - 1].isDigit() != text_[pos_].isDigit();
  }

  const QString &text_;
  int pos_ = 0;
};

// Matched against the system locale's long and short, format and standalone names, ignoring letter
// case; empty text is no month.
std::optional<int> MonthFromName(const QString &name) {
  if (name.isEmpty())
    return std::nullopt;
  const QLocale locale = QLocale::system();
  for (int month = 1; month <= 12; ++month)
    for (QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat})
      if (name.compare(locale.monthName(month, format), Qt::CaseInsensitive) == 0 ||
          name.compare(locale.standaloneMonthName(month, format), Qt::CaseInsensitive) == 0)
        return month;
  return std::nullopt;
}

// A Month field also takes a name and a MonthName field also takes digits, while a DayName field
// takes any word unchecked. Day, month and year must all be found and nothing but blanks may
// follow: "3/4/01" against d/M/yyyy gives 3, 4 and 1 with two year digits.
std::optional<DateParts> ScanDate(const QString &text, const DatePattern &pattern, SeparatorRule rule) {
  DateScanner scanner(text);
  DateParts parts;
  bool haveDay = false, haveMonth = false, haveYear = false;
  for (size_t i = 0; i < pattern.fields.size(); ++i) {
    if (i > 0 && !scanner.separator(pattern.separators[int(i) - 1], rule))
      return std::nullopt;
    switch (pattern.fields[i]) {
    case DateField::Day: {
      auto day = scanner.number(2);
      if (!day)
        return std::nullopt;
      parts.day = *day;
      haveDay = true;
      break;
    }
    case DateField::Month:
    case DateField::MonthName: {
      auto month = scanner.nextIsDigit() ? scanner.number(2) : MonthFromName(scanner.word());
      if (!month)
        return std::nullopt;
      parts.month = *month;
      haveMonth = true;
      break;
    }
    case DateField::DayName:
      if (scanner.word().isEmpty())
        return std::nullopt;
      break;
    case DateField::Year: {
      auto year = scanner.number(4, &parts.yearDigits);
      if (!year)
        return std::nullopt;
      parts.year = *year;
      haveYear = true;
      break;
    }
    }
  }
  if (!haveDay || !haveMonth || !haveYear || !scanner.atEnd())
    return std::nullopt;
  return parts;
}

// The general form: ISO yyyy-mm-dd (a time after it is ignored), or the user's order
// with loose separators.
std::optional<DateParts> ScanGeneralDate(const QString &text, const DatePattern &pattern) {
  // Compiled once; the ISO form also takes one-digit months and days and an optional time, and is
  // tried before the user's order.
  static const QRegularExpression iso(
      QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
  const auto match = iso.match(text);
  if (match.hasMatch())
    return DateParts{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), 4};
  return ScanDate(text, pattern, SeparatorRule::Loose);
}

// The year of the window [current year - 49, current year + 50] that ends in the two
// digits typed, whichever century a first reading gave them.
int FoldTwoDigitYear(int year) {
  // The +100 and the final %100 keep the remainder from going negative. If the window's first year
  // ends in 76, a typed 01 gives first + ((1 - 76) % 100 + 100) % 100, the first year plus 25.
  const int first = CurrentDate().year() - 49;
  return first + ((year % 100 - first % 100) % 100 + 100) % 100;
}

// Years of three or four digits are kept as typed, and only those of at most two digits are
// folded.
QDate DateFromParts(DateParts parts, int yearLength) {
  if (yearLength <= 2)
    parts.year = FoldTwoDigitYear(parts.year);
  return QDate(parts.year, parts.month, parts.day);  // invalid for 2/30 and the like
}

}  // namespace

// replace changes every "yy", so "M/d/yy" becomes "M/d/yyyy", while a pattern that already has
// "yyyy" is left alone.
QString ShortDateFormat() {
  TRACE_ROUTINE("bugsubs", "ShortDateFormat");
  QString pattern = fixedShortDate.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat) : fixedShortDate;
  if (!pattern.contains(QLatin1String("yyyy")))
    pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return pattern;
}

QString ShortTimeFormat() {
  TRACE_ROUTINE("bugsubs", "ShortTimeFormat");
  return fixedShortTime.isEmpty() ? QLocale::system().timeFormat(QLocale::ShortFormat) : fixedShortTime;
}

// Because each instance saves what was in force before it, nested instances restore correctly only
// when they end in reverse order.
FixedUserFormats::FixedUserFormats(const QString &shortDate, const QString &shortTime)
    : previousDate_(fixedShortDate), previousTime_(fixedShortTime) {
  fixedShortDate = shortDate;
  fixedShortTime = shortTime;
}

FixedUserFormats::~FixedUserFormats() {
  fixedShortDate = previousDate_;
  fixedShortTime = previousTime_;
}

// Blank text gives an invalid QDate without throwing. On the strict path the year length is
// counted from the raw text by DateYearLength, not taken from the scanned year, and the error
// names the text as typed, before trimming.
QDate TranslateDate(const QString &typed) {
  TRACE_ROUTINE("bugsubs", "TranslateDate");
  const QString text = typed.trimmed();
  if (text.isEmpty())
    return {};
  const DatePattern pattern = ReadPattern(ShortDateFormat());
  QDate date;
  if (auto parts = ScanDate(text, pattern, SeparatorRule::Strict))
    date = DateFromParts(*parts, DateYearLength(text));
  // The general form says itself how many digits its year has (an ISO date begins
  // with its year whatever the user's pattern).
  if (!date.isValid())
    if (auto parts = ScanGeneralDate(text, pattern))
      date = DateFromParts(*parts, parts->yearDigits);
  // Either a scan that failed or a day the month lacks brings this on.
  if (!date.isValid())
    throw ConversionError(typed + QStringLiteral(" is not a valid date."));
  return date;
}

// Only the first character of the pattern is checked: with "d MMMM yyyy", "3 April 01" gives the
// two digits at the end.
int DateYearLength(const QString &text) {
  TRACE_ROUTINE("bugsubs", "DateYearLength");
  int digits = 0;
  if (ShortDateFormat().startsWith(u'y')) {
    while (digits < text.size() && text[digits].isDigit())
      ++digits;
  } else {
    while (digits < text.size() && text[text.size() - 1 - digits].isDigit())
      ++digits;
  }
  return digits;
}

// Only exactly empty text returns here; blank text still comes to empty, because TranslateDate
// gives an invalid date for it.
QString MakeSQLDate(const QString &text) {
  TRACE_ROUTINE("bugsubs", "MakeSQLDate");
  if (text.isEmpty())
    return {};
  return MakeSQLDate(TranslateDate(text));
}

QString MakeSQLDate(const QDate &date) {
  // Month, day and a four-digit year with no leading zeros, so day 3 of month 4 is written with 4
  // first, then 3.
  return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

void SetDateField(db::Table &table, const QString &field, const QString &text) {
  TRACE_ROUTINE("bugsubs", "SetDateField");
  if (text.trimmed().isEmpty())
    table.setValue(field, QVariant());
  else
    table.setValue(field, TranslateDate(text));
}

QString ShortTimeText(const QTime &time) {
  return time.toString(ShortTimeFormat());
}

QString LongTimeText(const QTime &time) {
  // Every 't', the time zone part, is removed, and the blank it leaves is trimmed.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QLocale::system().toString(time, format.trimmed());
}

QTime ReadUserTime(const QString &typed) {
  TRACE_ROUTINE("bugsubs", "ReadUserTime");
  const QString text = typed.trimmed();
  // QLocale() is the default locale, which may differ from the system locale.
  const QLocale user = QLocale();
  const QStringList patterns{ShortTimeFormat(), user.timeFormat(QLocale::LongFormat),
                             QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                             QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP")};
  // The first pattern that reads a valid time wins, taking every pattern in the user's locale
  // before the C locale with its AM and PM; empty text matches none and so throws.
  for (const QLocale &locale : {user, QLocale::c()})
    for (const QString &pattern : patterns) {
      const QTime time = locale.toTime(text, pattern);
      if (time.isValid())
        return time;
    }
  throw OperationAborted();
}

QString ToShortTime(const QString &typed) {
  TRACE_ROUTINE("bugsubs", "ToShortTime");
  // Blank text is caught here, because ReadUserTime would throw on it.
  if (typed.trimmed().isEmpty())
    return {};
  return ShortTimeText(ReadUserTime(typed));
}
