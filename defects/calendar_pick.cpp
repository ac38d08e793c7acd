/*
 * Picks the date a calendar opens on (the edit's date, or today when the text is blank or no date)
 * and gives month steps, the month caption and the short date text in the system locale.
 */
#include "defects/calendar_pick.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "data/conversion_errors.h"
#include "data/dates.h"

#include <QLocale>

QDate CalendarStartDate(const QString &editText) {
  TRACE_ROUTINE("calendar", "CalendarStartDate");
  if (editText.trimmed().isEmpty())
    return CurrentDate();
  // A text TranslateDate cannot read, whether it throws or yields an invalid date, opens on today.
  try {
    const QDate typed = TranslateDate(editText.trimmed());
    return typed.isValid() ? typed : CurrentDate();
  } catch (const ConversionError &) {
    return CurrentDate();
  }
}

QDate CalendarStep(const QDate &date, int months) {
  TRACE_ROUTINE("calendar", "CalendarStep");
  // QDate::addMonths keeps the day within the target month: 31 January plus one month gives 29
  // February in a leap year.
  return date.addMonths(months);
}

QString CalendarMonthLabel(const QDate &date) {
  TRACE_ROUTINE("calendar", "CalendarMonthLabel");
  return QLocale::system().standaloneMonthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ') +
         QString::number(date.year());
}

QString CalendarDateText(const QDate &date) {
  TRACE_ROUTINE("calendar", "CalendarDateText");
  return QLocale::system().toString(date, ShortDateFormat());
}
