// The exchange file's records: every value written comes back as it was, escapes are
// decoded only where they are escapes, and a damaged line is refused with its reason.

#include "exchange/exchange_format.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// The values cover a null string, quotes, commas, every kind of line end, strings that look like
// escapes, spaces at both ends, non-ASCII text and a field over 100K long.
TEST(ExchangeFormat, EveryValueComesBackAsItWasWritten) {
  const QStringList values = {QString(),
                              "plain",
                              "O'Brien, Ltd.",
                              "say \"hi\"",
                              "two\r\nlines",
                              "cr\ronly",
                              "lf\nonly",
                              "50%=half",
                              "a literal =3D stays",
                              "=",
                              "==22",
                              "  edge spaces  ",
                              QString::fromUtf8("Bj\xC3\xB6rk \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"),
                              "\"",
                              ",",
                              QString(100 * 1024, u'x') + "\r\n="};
  // Line ends inside the values are escaped, so the record takes exactly one line.
  const QString line = ExchangeRecordLine("DEFECT", values);
  EXPECT_FALSE(line.contains('\n'));
  EXPECT_FALSE(line.contains('\r'));
  QString why;
  // On failure the parser writes the reason into why.
  const std::optional<ExchangeRecord> record = ParseExchangeLine(line, &why);
  ASSERT_TRUE(record) << why.toStdString();
  EXPECT_EQ(record->type, "DEFECT");
  ASSERT_EQ(record->fields.size(), values.size());
  for (qsizetype i = 0; i < values.size(); ++i)
    EXPECT_EQ(record->fields[i], values[i]) << i;
}

TEST(ExchangeFormat, WritesTheEscapesInTheirOrder) {
  // '=' is escaped first, as =3D, so the escapes written later are not escaped again; '%' stays as
  // it is.
  EXPECT_EQ(EncodeExchangeField("50%=half"), "\"50%=3Dhalf\"");
  // Quote, CR and LF become =22, =0D and =0A, and every field is wrapped in quotes.
  EXPECT_EQ(EncodeExchangeField("a \"b\",\r\nc"), "\"a =22b=22,=0D=0Ac\"");
  EXPECT_EQ(ExchangeRecordLine("PROGRAM", {"Tracker", "", "App.exe"}), "\"PROGRAM\",\"Tracker\",\"\",\"App.exe\"");
}

// The type is upper-cased; =ZZ, =4 and a trailing '=' are not escapes and stay as written; spaces
// around a quoted field are skipped; an unclosed quote or an escaped NUL is refused; a bare type
// has no fields, while an empty quoted field gives one empty field.
TEST(ExchangeFormat, ReadsWhatOtherWritersWroteAndRefusesWhatIsDamaged) {
  const struct {
    const char *line;
    const char *type;
    QStringList fields;  // empty with a null type: refused
  } cases[] = {
      {"\"defect\",\"=ZZ kept\",\"=4\",\"end=\"", "DEFECT", {"=ZZ kept", "=4", "end="}},
      {"\"DEFECT\", \"spaced\" ,\"=41=62\"", "DEFECT", {"spaced", "Ab"}},
      {"\"DEFECT\",\"cut", nullptr, {}},
      {"\"DEFECT\",\"nul=00\"", nullptr, {}},
      {"\"DEFECTGROUPS\"", "DEFECTGROUPS", {}},
      {"\"DEFECTGROUPS\",\"\"", "DEFECTGROUPS", {""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    QString why;
    const std::optional<ExchangeRecord> record = ParseExchangeLine(QString::fromLatin1(c.line), &why);
    ASSERT_EQ(record.has_value(), c.type != nullptr);
    if (!record) {
      // Every refusal comes with a reason.
      EXPECT_FALSE(why.isEmpty());
      continue;
    }
    EXPECT_EQ(record->type, c.type);
    EXPECT_EQ(record->fields, c.fields);
  }
}

TEST(ExchangeFormat, DatesAndTimesAreWrittenInOneFormWhateverTheLocale) {
  // Month, day and year without leading zeros; times on a 12-hour clock with padded minutes and
  // seconds.
  EXPECT_EQ(ExchangeDateText(QDate(2026, 3, 4)), "3/4/2026");
  EXPECT_EQ(ExchangeTimeText(QTime(9, 5, 3)), "9:05:03 AM");
  EXPECT_EQ(ExchangeTimeText(QTime(21, 0, 0)), "9:00:00 PM");
  // An invalid date writes as empty text.
  EXPECT_EQ(ExchangeDateText(QDate()), "");
}

// A day above 12 in either place fixes the order for the whole file; when every date fits both
// orders, the preferred order is kept; empty dates are ignored.
TEST(ExchangeFormat, AFilesDateOrderIsDecidedOnceForTheWholeFile) {
  const struct {
    const char *name;
    QStringList dates;
    DateOrder preferred, decided;
  } cases[] = {
      {"a day past 12 second: month first", {"3/4/2026", "12/25/2025", ""}, DateOrder::DayFirst, DateOrder::MonthFirst},
      {"a day past 12 first: day first", {"3.4.2026", "25.12.2025"}, DateOrder::MonthFirst, DateOrder::DayFirst},
      {"both fit: the user's own", {"3/4/2026", "1/2/2025"}, DateOrder::DayFirst, DateOrder::DayFirst},
      {"both fit: the user's own", {"3/4/2026"}, DateOrder::MonthFirst, DateOrder::MonthFirst},
      {"no dates", {}, DateOrder::DayFirst, DateOrder::DayFirst},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExchangeDateOrder(c.dates, c.preferred), c.decided);
  }
  EXPECT_EQ(ReadExchangeDate("3/4/2026", DateOrder::MonthFirst), QDate(2026, 3, 4));
  // The order decides which number is the day; a two-digit year 26 reads as 2026.
  EXPECT_EQ(ReadExchangeDate("3-4-26", DateOrder::DayFirst), QDate(2026, 4, 3));
  // The year-first form reads the same whatever the order.
  EXPECT_EQ(ReadExchangeDate("2026-03-04", DateOrder::DayFirst), QDate(2026, 3, 4));
  EXPECT_FALSE(ReadExchangeDate("", DateOrder::MonthFirst).isValid());
  EXPECT_FALSE(ReadExchangeDate("13/13/2026", DateOrder::MonthFirst).isValid());
  EXPECT_EQ(ReadExchangeTime("9:05:03 PM"), QTime(21, 5, 3));
  // A 24-hour time is read as well as a 12-hour one.
  EXPECT_EQ(ReadExchangeTime("21:05:03"), QTime(21, 5, 3));
  EXPECT_FALSE(ReadExchangeTime("noon").isValid());
}

}  // namespace
