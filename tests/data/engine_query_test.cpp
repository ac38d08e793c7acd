// Queries over a real data directory: result values keep the types of the fields they
// come from, expressions take the type of their value, names given twice stay apart,
// and rows are walked and located like a table's.

#include "data/engine.h"
#include "tests/support/temp_data_directory.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace db;

namespace {

// Three defects are added: 9, 10 and 11. 10 is Closed and the others Open, only 9 is Selected, and
// each is assigned on 1/N/2024, month first, so 9 gets 9 January. Each defect has a Correct row of
// 2.5 estimated and 1 actual hours, and one Approved Program row joins to all three.
class QueryTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int number : {9, 10, 11}) {
      database->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Status, Severity, "
                                       "Selected, AssignedDate) VALUES ('P', 'R', 'a.exe', %1, '%2', 'High', %3, "
                                       "'1/%1/2024')")
                            .arg(number)
                            .arg(number == 10 ? QStringLiteral("Closed") : QStringLiteral("Open"))
                            .arg(number == 9 ? QStringLiteral("True") : QStringLiteral("False")));
      database->execute(QStringLiteral("INSERT INTO Correct (Product, Release, Program, Defect, EstProgHrs, "
                                       "ActProgHrs) VALUES ('P', 'R', 'a.exe', %1, 2.5, 1)")
                            .arg(number));
    }
    database->execute(QStringLiteral("INSERT INTO Program (Product, Release, Program, Status) VALUES ('P', 'R', "
                                     "'a.exe', 'Approved')"));
  }

  // database is taken from directory, which is why directory is declared first.
  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
};

TEST_F(QueryTest, ResultValuesKeepTheirFieldTypes) {
  // Both tables have a Status column, so the result holds two fields of that name.
  Query query(database, QStringLiteral("Select Defect.*, Program.Status from Defect, Program where (Defect.Product "
                                       "= Program.Product) and (Defect.Program = Program.Program) order by "
                                       "Defect.Defect"));
  query.open();
  ASSERT_EQ(query.recordCount(), 3);
  const QVariant number = query.value(QStringLiteral("Defect"));
  // The defect number keeps an integer type instead of turning into text or a double.
  EXPECT_EQ(number.metaType().id(), QMetaType::LongLong);
  EXPECT_EQ(number.toString(), QStringLiteral("9"));
  EXPECT_EQ(query.value(QStringLiteral("Selected")), QVariant(true));
  // The stored '1/9/2024' comes back as a QDate, 9 January.
  EXPECT_EQ(query.value(QStringLiteral("AssignedDate")), QVariant(QDate(2024, 1, 9)));
  // Nature was never set, so it reads as an invalid QVariant, the null.
  EXPECT_FALSE(query.value(QStringLiteral("Nature")).isValid());
  EXPECT_EQ(query.value(QStringLiteral("Status")), QVariant(QStringLiteral("Open")));
  // The second Status, from Program, is renamed Status_1 so that both can be read by name.
  EXPECT_EQ(query.value(QStringLiteral("Status_1")), QVariant(QStringLiteral("Approved")));

  const QList<FieldDef> fields = query.fieldDefs();
  // Field definitions carry the table's widths and types through the query, including Summary's
  // width of 200.
  EXPECT_EQ(fields[query.fieldNames().indexOf(QStringLiteral("Summary"))].size, 200);
  EXPECT_EQ(fields[query.fieldNames().indexOf(QStringLiteral("Selected"))].type, FieldType::Boolean);
}

TEST_F(QueryTest, TextsOfEveryLengthReadBackExactly) {
  // Kept rows hold short texts and dates in place and long ones apart: every length
  // around those limits, and a text that looks like a date, must come back unchanged.
  const QStringList texts{"", "abcdefgh", "abcdefghi", "2024-01-02", "x\ty\nz", QString(254, 'a'), QString(255, 'b'),
                          QString(300, QChar(0x00E9)), QString(70000, 'c')};
  // Each row's Defect is its index in texts, so ordering by Defect gives the texts in list order.
  Table origin(database, QStringLiteral("origin.db"));
  origin.open();
  for (int i = 0; i < texts.size(); ++i) {
    origin.insert();
    origin.setValue(QStringLiteral("Product"), QStringLiteral("P"));
    origin.setValue(QStringLiteral("Defect"), i);
    origin.setValue(QStringLiteral("Notes"), texts[i]);
    origin.post();
  }
  Query query(database, QStringLiteral("Select Defect, Notes from Origin order by Defect"));
  query.open();
  // next runs in the loop's step, so row i is checked against texts[i].
  for (int i = 0; i < texts.size(); ++i, query.next()) {
    SCOPED_TRACE(i);
    EXPECT_EQ(query.value(QStringLiteral("Notes")), QVariant(texts[i]));
  }
  // Locating the 255-character text lands on index 6, the row it was written to.
  EXPECT_TRUE(query.locate(QStringLiteral("Notes"), {QString(255, 'b')}));
  EXPECT_EQ(query.asInteger(QStringLiteral("Defect")), 6);
}

TEST_F(QueryTest, ExpressionsTakeTheTypeOfTheirValue) {
  Query query(database, QStringLiteral("Select EstProgHrs - ActProgHrs as Remaining from Correct"));
  query.open();
  // 2.5 minus 1 gives a real 1.5, not a rounded integer.
  EXPECT_EQ(query.value(QStringLiteral("Remaining")), QVariant(1.5));
  // setSql followed by open replaces the result with the new statement's.
  query.setSql(QStringLiteral("Select Count(*) from Defect where Status = 'Open'"));
  query.open();
  // Two defects, 9 and 11, are Open. The count comes back as a qlonglong with field type Number.
  EXPECT_EQ(query.value(0), QVariant(qlonglong(2)));
  EXPECT_EQ(query.fieldDefs()[0].type, FieldType::Number);
}

TEST_F(QueryTest, RowsAreWalkedLocatedAndBookmarked) {
  Query query(database, QStringLiteral("Select Defect, Status from Defect order by Defect"));
  query.open();
  QList<qlonglong> numbers;
  // Walking with next until eof visits 9, 10 and 11 in order.
  for (; !query.eof(); query.next())
    numbers << query.asInteger(QStringLiteral("Defect"));
  EXPECT_EQ(numbers, (QList<qlonglong>{9, 10, 11}));
  // After running off the end, recordNumber stays on the last row, 2, since rows count from 0.
  EXPECT_EQ(query.recordNumber(), 2);

  query.first();
  // Several fields go in one string split by semicolons, with their values in the same order.
  // Defect 10 with Closed is row 1.
  EXPECT_TRUE(query.locate(QStringLiteral("Defect;Status"), {10, QStringLiteral("Closed")}));
  EXPECT_EQ(query.recordNumber(), 1);
  const Bookmark mark = query.bookmark();
  // With LocateCaseInsensitive, both the field name and the value ignore case. The match is row 0
  // although the cursor stood on row 1, so the search starts from the first row.
  EXPECT_TRUE(query.locate(QStringLiteral("status"), {QStringLiteral("OPEN")}, LocateCaseInsensitive));
  EXPECT_EQ(query.recordNumber(), 0);
  // Without the flag the value's case counts and nothing matches. Text that is no number matches
  // no Defect, and failed locates leave the cursor on row 0.
  EXPECT_FALSE(query.locate(QStringLiteral("Status"), {QStringLiteral("OPEN")}));
  EXPECT_FALSE(query.locate(QStringLiteral("Defect"), {QStringLiteral("ten")}));
  EXPECT_EQ(query.recordNumber(), 0);
  // The bookmark taken on row 1 brings back defect 10.
  EXPECT_TRUE(query.gotoBookmark(mark));
  EXPECT_EQ(query.asInteger(QStringLiteral("Defect")), 10);

  query.last();
  // last stands on the final row without being at eof.
  EXPECT_FALSE(query.eof());
  query.prior();
  query.prior();
  // Two priors from row 2 reach row 0 without setting bof. Only a third prior, past the start,
  // sets it, and the row stays on 9.
  EXPECT_FALSE(query.bof());
  query.prior();
  EXPECT_TRUE(query.bof());
  EXPECT_EQ(query.asInteger(QStringLiteral("Defect")), 9);
}

TEST_F(QueryTest, AnEmptyResultReadsAsNullAndAStatementErrorKeepsItsCode) {
  Query query(database, QStringLiteral("Select * from Defect where Product = 'none'"));
  query.open();
  // With no rows the query is empty, at both eof and bof, reads every field as null and has record
  // number -1.
  EXPECT_TRUE(query.isEmpty());
  EXPECT_TRUE(query.eof());
  EXPECT_TRUE(query.bof());
  EXPECT_FALSE(query.value(QStringLiteral("Defect")).isValid());
  EXPECT_EQ(query.recordNumber(), -1);

  Query wrong(database, QStringLiteral("Select * from NoSuchTable"));
  try {
    wrong.open();
    FAIL();
  } catch (const EngineError &error) {
    // A missing table is reported with ErrTableNotFound, and the query is left closed.
    EXPECT_EQ(error.code(), ErrTableNotFound);
  }
  EXPECT_FALSE(wrong.isOpen());
  Query update(database, QStringLiteral("UPDATE Defect SET Status = 'x'"));
  // Each entry point takes only its own kind of statement: open refuses an update, and execute
  // refuses a select.
  EXPECT_THROW(update.open(), EngineError);
  EXPECT_THROW(database->execute(QStringLiteral("Select * from Defect")), EngineError);
}

TEST_F(QueryTest, LikeRespectsLetterCase) {
  Query query(database, QStringLiteral("Select Defect from Defect where Status like 'open%'"));
  query.open();
  // LIKE compares letter case: 'open%' matches none of the Open rows, while 'Op%' matches both, 9
  // and 11.
  EXPECT_TRUE(query.isEmpty());
  query.setSql(QStringLiteral("Select Defect from Defect where Status like 'Op%'"));
  query.open();
  EXPECT_EQ(query.recordCount(), 2);
}

}  // namespace

namespace {

// A statement on one table without an order gives the rows as a walk of the table does:
// in key order, whatever order they were added in.
TEST(QueryOrderTest, OneTableWithoutAnOrderComesInKeyOrder) {
  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
  // Rows are added out of key order: B 1.0, A 2.0, A 1.0.
  for (const char *key : {"'B', '1.0'", "'A', '2.0'", "'A', '1.0'"})
    database->execute(QStringLiteral("INSERT INTO Release (Product, Release) VALUES (%1)").arg(QLatin1String(key)));
  // rows gives each row as "Product Release" in the order it is read.
  const auto rows = [&](const QString &sql) {
    Query query(database, sql);
    query.open();
    QStringList seen;
    for (; !query.eof(); query.next())
      seen << query.asString(QStringLiteral("Product")) + u' ' + query.asString(QStringLiteral("Release"));
    return seen;
  };
  EXPECT_EQ(rows(QStringLiteral("Select * From Release")), QStringList({"A 1.0", "A 2.0", "B 1.0"}));
  // Release descending puts 2.0 first, then the two 1.0 rows by Product, A before B.
  EXPECT_EQ(rows(QStringLiteral("Select * From Release Order By Release DESC, Product")),
            QStringList({"A 2.0", "A 1.0", "B 1.0"}));  // an order of its own stands
  Query count(database, QStringLiteral("Select Count(*) As N From Release"));
  count.open();
  // Count(*) named N counts all three rows.
  EXPECT_EQ(count.asInteger(QStringLiteral("N")), 3);
}

}  // namespace

namespace {

// Lists longer than a page are read a page at a time, each page seeking past the last
// row of the one before: every row comes once, in the statement's order, whatever the
// ties, the directions, the left-joined nulls or the pages' sizes.
TEST(QueryPagesTest, ALongListReadInPagesHasEveryRowOnceInItsOrder) {
  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
  {
    // All 15,001 inserts are made in one transaction, committed after the last one.
    Database::Transaction transaction(*database);
    // Three programs numbered alike, so that a defect number is a tie of three.
    for (const char *program : {"a.exe", "b.exe", "c.exe"})
      for (int number = 1; number <= 4000; ++number)
        database->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect, Severity) VALUES "
                                         "('P', 'R', '%1', %2, '%3')")
                              .arg(QLatin1String(program))
                              .arg(number)
                              .arg(QLatin1String(number % 3 == 0 ? "High" : "Low")));
    // Only High has a SevSort. Numbers divisible by 3 are High, so the left join leaves SevSort
    // null on two of every three defect numbers.
    database->execute("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('P', 'R', 'High', 1)");
    // Three groups each for a thousand defects: rows that only the group sets apart.
    for (int number = 1; number <= 1000; ++number)
      for (const char *group : {"G1", "G2", "G3"})
        database->execute(QStringLiteral("INSERT INTO Groups (Product, Release, Program, Defect, GroupName) VALUES "
                                         "('P', 'R', 'a.exe', %1, '%2')")
                              .arg(number)
                              .arg(QLatin1String(group)));
    transaction.commit();
  }
  // read gives each row's fields joined by a bar and, separately, its order fields alone. The
  // sequence of sort keys can then be compared even where tied rows may come in either order.
  const auto read = [&](const QString &sql, const QStringList &orderFields) {
    Query query(database, sql);
    query.open();
    QStringList rows, order;
    for (; !query.eof(); query.next()) {
      QStringList values, terms;
      for (const QString &field : query.fieldNames())
        values << query.asString(field);
      for (const QString &field : orderFields)
        terms << query.asString(field);
      rows << values.join(u'|');
      order << terms.join(u'|');
    }
    return std::pair{rows, order};
  };
  // joined keeps all 12,000 defects, with a null SevSort on the Low rows. grouped pairs each of
  // the 1,000 a.exe defects with its three groups, giving 3,000 rows.
  const QString joined = "Select Defect.Program, Defect.Defect, SevOrder.SevSort From Defect Left Join SevOrder On "
                         "((Defect.Product = SevOrder.Product) and (Defect.Release = SevOrder.Release) and "
                         "(Defect.Severity = SevOrder.Severity)) Where Defect.Product = 'P' and Defect.Release = 'R'";
  const QString grouped = "Select Defect.Defect, Groups.GroupName From Defect, Groups Where Defect.Product = 'P' and "
                          "Defect.Release = 'R' and Groups.Product = Defect.Product and Groups.Release = "
                          "Defect.Release and Groups.Program = Defect.Program and Groups.Defect = Defect.Defect";
  // Each case names the fields its order rests on and the number of rows it must give. The
  // unordered first case is checked on Program and Defect.
  const struct {
    QString sql;
    QStringList orderFields;
    int rows;
  } cases[] = {
      {"Select Program, Defect from Defect", {"Program", "Defect"}, 12000},
      {"Select Program, Defect from Defect Where Product = 'P' Order By Defect", {"Defect"}, 12000},
      {"Select Program, Defect from Defect Where Product = 'P' and Release = 'R' Order By Defect DESC", {"Defect"},
       12000},
      {"Select Program, Defect from Defect Order By Product, Release, Program DESC, Defect", {"Program", "Defect"},
       12000},
      {joined + " Order By Defect.Defect", {"Defect"}, 12000},
      {joined + " Order By Defect.Defect DESC", {"Defect"}, 12000},
      {grouped + " Order By Defect.Defect", {"Defect"}, 3000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql.toStdString());
    // DISTINCT is read whole; the rows are distinct already.
    auto [rows, order] = read(c.sql, c.orderFields);
    QString whole = c.sql;
    // Every statement begins with the six letters of Select, so replacing them gives the DISTINCT
    // form. That form is read whole and serves as the reference for the paged read.
    whole.replace(0, 6, "Select Distinct");
    auto [expectedRows, expectedOrder] = read(whole, c.orderFields);
    ASSERT_EQ(rows.size(), c.rows);
    // The sort keys must come in the same sequence. Rows tied on them may differ in order, so
    // whole rows are compared only after sorting.
    EXPECT_EQ(order, expectedOrder);
    rows.sort();
    expectedRows.sort();
    EXPECT_EQ(rows, expectedRows);
    // No row may come twice, so the set of rows must be as large as the list.
    EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
  }
}

}  // namespace
