/*
 * Tests the date picker's helpers under a clock fixed at 10:00 on 15 March 2002 and a user date
 * format of M/d/yy. It covers the date the calendar opens on, month steps that cut the day to the
 * month's end, and the texts shown for a date and a month.
 */
#include "base/clock.h"
#include "data/dates.h"
#include "defects/calendar_pick.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QDateTime Today(QDate(2002, 3, 15), QTime(10, 0));

// Blank, impossible or unreadable text opens on today. Surrounding spaces are trimmed, and "99" is
// read as 1999.
TEST(CalendarPickTest, StartsOnTheTypedDateOrToday) {
  FixedClock clock(Today);
  FixedUserFormats formats("M/d/yy");
  const struct {
    const char *text;
    QDate expected;
  } cases[] = {
      {"", Today.date()},
      {"   ", Today.date()},
      {"2/30/2002", Today.date()},  // no 30th of February
      {"letters", Today.date()},
      {"7/4/2001", QDate(2001, 7, 4)},
      {" 12/25/99 ", QDate(1999, 12, 25)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CalendarStartDate(c.text), c.expected) << '"' << c.text << '"';
}

// The day is kept unless the target month is shorter. January 31 plus one month gives February 28
// in 2001 and February 29 in 2004, and twelve months from 29 February 2004 gives 28 February 2005.
TEST(CalendarPickTest, StepsKeepTheDayCutToTheMonthsEnd) {
  const struct {
    QDate from;
    int months;
    QDate expected;
  } cases[] = {
      {QDate(2001, 1, 31), 1, QDate(2001, 2, 28)},
      {QDate(2004, 1, 31), 1, QDate(2004, 2, 29)},
      {QDate(2002, 3, 31), -1, QDate(2002, 2, 28)},
      {QDate(2004, 2, 29), 12, QDate(2005, 2, 28)},
      {QDate(2002, 1, 15), -12, QDate(2001, 1, 15)},
      {QDate(2002, 12, 10), 1, QDate(2003, 1, 10)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CalendarStep(c.from, c.months), c.expected) << c.from.toString().toStdString() << " " << c.months;
}

// The date text shows a four-digit year although the format says "yy".
TEST(CalendarPickTest, TextsFollowTheUsersFormatAndTheSystemsMonthNames) {
  FixedUserFormats formats("M/d/yy");
  EXPECT_EQ(CalendarDateText(QDate(2002, 3, 5)), "3/5/2002");
  EXPECT_EQ(CalendarMonthLabel(QDate(2002, 3, 5)),
            QLocale::system().standaloneMonthName(3, QLocale::LongFormat) + " 2002");
}

}  // namespace
