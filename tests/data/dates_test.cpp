// Typed dates and times: the user's pattern, the two-digit-year window, the m/d/yyyy
// form of statements.

#include "base/clock.h"
#include "data/conversion_errors.h"
#include "data/dates.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// With today fixed at 15 June 2024, a year of one or two digits lands in 1975 to 2074, today's
// year minus 49 to plus 50: 75 gives 1975, 74 gives 2074, 50 gives 2050, and a lone 0 gives 2000.
TEST(TranslateDate, TwoDigitYearsFallInTheHundredYearsAroundToday) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats monthFirst("M/d/yy");
  const struct {
    const char *typed;
    QDate expected;
  } cases[] = {
      {"3/4/99", QDate(1999, 3, 4)},  {"3/4/50", QDate(2050, 3, 4)},   {"3/4/75", QDate(1975, 3, 4)},
      {"3/4/74", QDate(2074, 3, 4)},  {"3/4/24", QDate(2024, 3, 4)},   {"3/4/0", QDate(2000, 3, 4)},
      {"2/29/00", QDate(2000, 2, 29)},
      // A four-digit year is never moved.
      {"3/4/1950", QDate(1950, 3, 4)}, {"3/4/2099", QDate(2099, 3, 4)}, {"12/31/1899", QDate(1899, 12, 31)},
      {" 03/04/2001 ", QDate(2001, 3, 4)},
  };
  // Each case is tagged with its typed text, so a failure names the input that broke.
  for (const auto &c : cases)
    EXPECT_EQ(TranslateDate(c.typed), c.expected) << c.typed;
}

// With today at 1 January 2090 the window is 2041 to 2140: 41 reads as 2041, and 40, one below the
// window's start, reads as 2140.
TEST(TranslateDate, TheWindowMovesWithToday) {
  FixedUserFormats monthFirst("M/d/yy");
  FixedClock clock(QDateTime(QDate(2090, 1, 1), QTime(0, 0)));
  EXPECT_EQ(TranslateDate("1/1/40"), QDate(2140, 1, 1));
  EXPECT_EQ(TranslateDate("1/1/41"), QDate(2041, 1, 1));
}

TEST(TranslateDate, FollowsTheOrderOfTheUsersPattern) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  const struct {
    const char *pattern;
    const char *typed;
    QDate expected;
  } cases[] = {
      {"dd.MM.yy", "4.3.01", QDate(2001, 3, 4)},
      {"dd/MM/yyyy", "04/03/2001", QDate(2001, 3, 4)},
      {"yyyy/MM/dd", "01/3/4", QDate(2001, 3, 4)},
      {"yyyy-MM-dd", "1999-12-31", QDate(1999, 12, 31)},
      {"M-d-yyyy", "3-4-2001", QDate(2001, 3, 4)},
  };
  // Each pattern is fixed only for one pass of the loop. The yyyy/MM/dd case shows that a short
  // year under a four-digit pattern still goes through the window, so 01 gives 2001.
  for (const auto &c : cases) {
    FixedUserFormats formats(c.pattern);
    EXPECT_EQ(TranslateDate(c.typed), c.expected) << c.pattern << " " << c.typed;
  }
}

TEST(TranslateDate, MonthNamesOfTheSystemLocale) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats named("d MMM yyyy");
  // The month name is taken from the system locale, the one the reading uses, so the test holds in
  // whatever language the machine runs.
  const QString march = QLocale::system().monthName(3, QLocale::ShortFormat);
  EXPECT_EQ(TranslateDate("4 " + march + " 2001"), QDate(2001, 3, 4));
  // The name is read without regard to letter case, and 99 falls in the window as 1999.
  EXPECT_EQ(TranslateDate("4 " + march.toUpper() + " 99"), QDate(1999, 3, 4));
  // A month given as a number is still read under a pattern that names the month.
  EXPECT_EQ(TranslateDate("4 3 2001"), QDate(2001, 3, 4));
}

TEST(TranslateDate, GeneralFormWhenThePatternDoesNotRead) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats monthFirst("M/d/yy");
  // An ISO date names its year first, whatever the pattern: its year is four digits.
  EXPECT_EQ(TranslateDate("1950-03-04"), QDate(1950, 3, 4));
  EXPECT_EQ(TranslateDate("2001-03-04T10:30:00"), QDate(2001, 3, 4));
  // Other separators in the pattern's order.
  EXPECT_EQ(TranslateDate("3.4.2001"), QDate(2001, 3, 4));
  // 99 lies in the 1975 to 2074 window, hence 1999.
  EXPECT_EQ(TranslateDate("3-4-99"), QDate(1999, 3, 4));
}

TEST(TranslateDate, TextThatIsNoDateIsAConversionError) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  FixedUserFormats monthFirst("M/d/yy");
  // Empty or blank text is no error: it reads as an invalid, null date.
  EXPECT_FALSE(TranslateDate("").isValid());
  EXPECT_FALSE(TranslateDate("   ").isValid());
  // Each text fails a different way: a day past the month's end, 29 February of a common year,
  // month 13, no year, one part too many, a word, a five-digit year and an empty part. The message
  // repeats the text exactly as it was given.
  for (const char *typed : {"3/33/2001", "2/29/2001", "13/1/2001", "3/4", "3/4/2001/5", "soon", "3/4/20011", "3//4/2001"}) {
    try {
      TranslateDate(typed);
      ADD_FAILURE() << typed;
    } catch (const ConversionError &error) {
      EXPECT_EQ(error.text(), QString(typed) + " is not a valid date.");
    }
  }
}

TEST(DateYearLength, CountsTheDigitsWhereThePatternHasTheYear) {
  {
    // The inner block ends this pattern before the year-first one is fixed.
    FixedUserFormats monthFirst("M/d/yy");
    EXPECT_EQ(DateYearLength("3/4/99"), 2);
    EXPECT_EQ(DateYearLength("3/4/2001"), 4);
    // When nothing follows the last separator, the year length is zero.
    EXPECT_EQ(DateYearLength("3/4/"), 0);
  }
  FixedUserFormats yearFirst("yy/MM/dd");
  EXPECT_EQ(DateYearLength("2001/03/04"), 4);
  // A lone year digit counts as one, so the length is read from the text, not taken from the
  // pattern.
  EXPECT_EQ(DateYearLength("1/03/04"), 1);
}

TEST(ShortDateFormat, IsWidenedToFourDigitYears) {
  {
    FixedUserFormats twoDigits("M/d/yy");
    EXPECT_EQ(ShortDateFormat(), "M/d/yyyy");
  }
  {
    FixedUserFormats fourDigits("dd.MM.yyyy");
    EXPECT_EQ(ShortDateFormat(), "dd.MM.yyyy");
  }
  // Outside both blocks no pattern is fixed, so this checks that the system's own pattern also
  // comes out with four year digits.
  EXPECT_TRUE(ShortDateFormat().contains("yyyy")) << ShortDateFormat().toStdString();  // the system's
}

TEST(MakeSQLDate, WritesMonthDayYearWithSlashes) {
  FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
  {
    FixedUserFormats dashes("M-d-yyyy");
    // The result has slashes and no leading zeros, whatever separators the user's pattern has.
    EXPECT_EQ(MakeSQLDate("3-4-2001"), "3/4/2001");
    // A two-digit year is windowed even where the pattern asks for four digits.
    EXPECT_EQ(MakeSQLDate("12-31-99"), "12/31/1999");
  }
  FixedUserFormats dayFirst("dd.MM.yy");
  EXPECT_EQ(MakeSQLDate("04.03.01"), "3/4/2001");
  EXPECT_EQ(MakeSQLDate(""), "");
  // 31 February does not exist, so the conversion throws.
  EXPECT_THROW(MakeSQLDate("31.02.01"), ConversionError);
}

TEST(ToShortTime, RewritesATimeInTheUsersShortFormat) {
  FixedUserFormats formats("M/d/yy", "HH:mm");
  EXPECT_EQ(ToShortTime(""), "");
  // Seconds are dropped and a one-digit hour is padded to the HH pattern; a 12-hour time with PM
  // becomes 22:30.
  EXPECT_EQ(ToShortTime("22:30:15"), "22:30");
  EXPECT_EQ(ToShortTime("9:05"), "09:05");
  EXPECT_EQ(ToShortTime("10:30 PM"), "22:30");
  EXPECT_THROW(ToShortTime("half past ten"), OperationAborted);
  // Bad times throw OperationAborted, not the ConversionError of dates; an hour of 25 is refused
  // just as text is.
  EXPECT_THROW(ToShortTime("25:00"), OperationAborted);
}

// Under a language whose AM/PM are not English, a time shown as the engine writes it
// reads back as the same text (focusing its box changes nothing), and one typed with the
// language's own AM/PM is read too.
TEST(ToShortTime, AShownTimeReadsBackUnchangedWhateverTheLanguageOfItsAmPm) {
  // The default locale is kept so it can be put back at the end. Korean is used because its PM
  // text differs from English, which the assert below makes sure of.
  const QLocale before;
  const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
  ASSERT_NE(korean.pmText(), "PM");
  QLocale::setDefault(korean);
  FixedUserFormats formats("M/d/yy", "h:mm AP");
  const QString shown = ShortTimeText(QTime(15, 5));
  // ShortTimeText and ToShortTime must agree on the locale's AM/PM text, so a shown time passes
  // through unchanged.
  EXPECT_EQ(ToShortTime(shown), shown);
  EXPECT_EQ(ToShortTime("3:05 " + korean.pmText()), shown);
  EXPECT_EQ(ReadUserTime(shown), QTime(15, 5));
  // A 24-hour time is read even under the 12-hour pattern.
  EXPECT_EQ(ReadUserTime("15:05"), QTime(15, 5));
  QLocale::setDefault(before);
}

}  // namespace
