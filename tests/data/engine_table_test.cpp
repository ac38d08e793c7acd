// Tables of a real data directory: values keep their field types, widths and keys are
// enforced with their own error codes, records are walked and sought in key order, and
// editing locks the record against every other data set.

#include "data/engine.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Key parts shared by every defect these tests write. The defect key runs Product, Release,
// Program, Defect, in the order findKey is given below.
const QString Product = QStringLiteral("Faultbook");
const QString Release = QStringLiteral("1.0");
const QString Program = QStringLiteral("faultbk.exe");

// Runs action and returns the code of the EngineError it throws, or ErrNone if it completes.
// Exceptions of other types are not caught here.
int errorCode(const std::function<void()> &action) {
  try {
    action();
  } catch (const EngineError &error) {
    return error.code();
  }
  return ErrNone;
}

class TableTest : public ::testing::Test {
protected:
  // Inserts and posts one defect with the shared key parts and the given number. When post is
  // refused the table stays in Insert, which lets callers check the state and then cancel.
  void addDefect(Table &defect, int number, const QString &summary = QStringLiteral("Crash")) {
    defect.insert();
    defect.setValue(QStringLiteral("Product"), Product);
    defect.setValue(QStringLiteral("Release"), Release);
    defect.setValue(QStringLiteral("Program"), Program);
    defect.setValue(QStringLiteral("Defect"), number);
    defect.setValue(QStringLiteral("Summary"), summary);
    defect.post();
  }

  // Opens its own Table, so it reads what is stored regardless of the caller's data set, its
  // position or its edit state. It walks from open to eof, so the numbers come back in key order.
  QList<qlonglong> defectNumbers() {
    Table defect(database, QStringLiteral("defect.db"));
    defect.open();
    QList<qlonglong> numbers;
    for (; !defect.eof(); defect.next())
      numbers << defect.value(QStringLiteral("Defect")).toLongLong();
    return numbers;
  }

  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
};

TEST_F(TableTest, ValuesReadBackWithTheirFieldTypes) {
  // Values go in loose forms: a double for the number, text for a time, a number and a boolean as
  // text, and a date as text. Each must come back in its field's own type.
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  EXPECT_TRUE(defect.isEmpty());
  defect.insert();
  defect.setValue(QStringLiteral("Product"), Product);
  defect.setValue(QStringLiteral("Release"), Release);
  defect.setValue(QStringLiteral("Program"), Program);
  // 9.0 goes into the numeric Defect field and reads back below as the 64-bit integer 9.
  defect.setValue(QStringLiteral("Defect"), 9.0);
  defect.setValue(QStringLiteral("EXE Date"), QDate(2024, 3, 4));
  defect.setValue(QStringLiteral("EXE Time"), QStringLiteral("13:45:10"));
  defect.setValue(QStringLiteral("Priority"), QStringLiteral("12"));
  defect.setValue(QStringLiteral("Selected"), true);
  // The text "False" is taken as a boolean. "3/4/2024" is read month first, giving 4 March 2024,
  // the same date as EXE Date.
  defect.setValue(QStringLiteral("Submitted"), QStringLiteral("False"));
  defect.setValue(QStringLiteral("AssignedDate"), QStringLiteral("3/4/2024"));
  defect.post();

  // findKey takes values in key order, and the int 9 finds the record written with 9.0.
  ASSERT_TRUE(defect.findKey({Product, Release, Program, 9}));
  const QVariant number = defect.value(QStringLiteral("Defect"));
  EXPECT_EQ(number.metaType().id(), QMetaType::LongLong);
  EXPECT_EQ(number.toString(), QStringLiteral("9"));
  EXPECT_EQ(defect.value(QStringLiteral("EXE Date")), QVariant(QDate(2024, 3, 4)));
  EXPECT_EQ(defect.value(QStringLiteral("AssignedDate")), QVariant(QDate(2024, 3, 4)));
  EXPECT_EQ(defect.value(QStringLiteral("EXE Time")), QVariant(QTime(13, 45, 10)));
  EXPECT_EQ(defect.value(QStringLiteral("Priority")), QVariant(qlonglong(12)));
  EXPECT_EQ(defect.value(QStringLiteral("Selected")), QVariant(true));
  EXPECT_EQ(defect.value(QStringLiteral("Submitted")), QVariant(false));
  // A field that was never set is null: isNull is true, value() is an invalid QVariant and
  // asString gives an empty text.
  EXPECT_TRUE(defect.isNull(QStringLiteral("Status")));
  EXPECT_FALSE(defect.value(QStringLiteral("EstCompDate")).isValid());
  EXPECT_EQ(defect.asString(QStringLiteral("Status")), QString());
  // Booleans convert to the text "True".
  EXPECT_EQ(defect.asString(QStringLiteral("Selected")), QStringLiteral("True"));
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 9);

  try {
    // setValue checks the value against the field type at once, so the bad date throws before any
    // post. The edit has begun, so cancel ends it afterwards.
    defect.edit();
    defect.setValue(QStringLiteral("EXE Date"), QStringLiteral("not a date"));
    FAIL() << "a text that is no date was taken";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrInvalidValue);
    EXPECT_TRUE(error.text().contains(QStringLiteral("EXE Date")));
  }
  defect.cancel();
}

TEST_F(TableTest, ATextLongerThanItsFieldIsRefusedAndNothingIsWritten) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  defect.insert();
  defect.setValue(QStringLiteral("Product"), Product);
  defect.setValue(QStringLiteral("Release"), Release);
  defect.setValue(QStringLiteral("Program"), Program);
  defect.setValue(QStringLiteral("Defect"), 1);
  // 201 characters, one past Summary's width of 200.
  defect.setValue(QStringLiteral("Summary"), QString(201, QLatin1Char('x')));
  try {
    defect.post();
    FAIL() << "a 201-character summary was written";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrFieldTooLong);
    EXPECT_TRUE(error.text().contains(QStringLiteral("\"Summary\""))) << error.text().toStdString();
    EXPECT_TRUE(error.text().contains(QStringLiteral("200"))) << error.text().toStdString();
  }
  // The refused post keeps the record in Insert with its values, so the caller can correct it or
  // cancel.
  EXPECT_EQ(defect.state(), EditState::Insert);
  defect.cancel();
  EXPECT_TRUE(defectNumbers().isEmpty());

  // Exactly the width is fine, counted in characters, not bytes.
  addDefect(defect, 2, QString(200, QChar(0x00E9)));
  // U+00E9 takes two bytes in UTF-8 or UTF-16, so a width counted in bytes would refuse these 200
  // characters.
  EXPECT_EQ(defectNumbers(), QList<qlonglong>{2});

  // The same limit holds for a statement, which changes no record.
  EXPECT_EQ(errorCode([&] {
              // The statement updates every record. One value that is too long fails the whole
              // statement, so the stored Summary stays the 200-character text.
              database->execute(QStringLiteral("UPDATE Defect SET Summary = '%1'").arg(QString(201, QLatin1Char('y'))));
            }),
            ErrFieldTooLong);
  // refresh rereads the current record, so asString shows what is stored and not a cached copy.
  defect.refresh();
  EXPECT_EQ(defect.asString(QStringLiteral("Summary")), QString(200, QChar(0x00E9)));
}

TEST_F(TableTest, ASecondRecordWithTheSameKeyIsAKeyViolation) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  addDefect(defect, 7);
  // The duplicate post throws ErrKeyViolation and leaves the table in Insert. The same key written
  // through SQL gets the same code.
  EXPECT_EQ(errorCode([&] { addDefect(defect, 7); }), ErrKeyViolation);
  EXPECT_EQ(defect.state(), EditState::Insert);
  defect.cancel();
  EXPECT_EQ(errorCode([&] {
              database->execute(QStringLiteral("INSERT INTO Defect (Product, Release, Program, Defect) VALUES "
                                               "('%1', '%2', '%3', 7)")
                                    .arg(Product, Release, Program));
            }),
            ErrKeyViolation);
  // After both refusals only the first record 7 exists.
  EXPECT_EQ(defectNumbers(), QList<qlonglong>{7});
}

TEST_F(TableTest, RecordsAreWalkedAndSoughtInKeyOrder) {
  Table defect(database, QStringLiteral("Defect"));
  defect.open();
  // The numbers are inserted out of order, so the walk below shows key order and not insertion
  // order.
  for (int number : {30, 4, 100, 9})
    addDefect(defect, number);
  // Numbers order as numbers, not as text.
  EXPECT_EQ(defectNumbers(), (QList<qlonglong>{4, 9, 30, 100}));

  // last lands on the highest key and is not eof; eof turns true only when next moves past it.
  defect.last();
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 100);
  EXPECT_FALSE(defect.eof());
  defect.next();
  EXPECT_TRUE(defect.eof());
  QList<qlonglong> backwards;
  // prior from the first record sets bof, which ends this backward walk after 4.
  for (defect.last(); !defect.bof(); defect.prior())
    backwards << defect.asInteger(QStringLiteral("Defect"));
  EXPECT_EQ(backwards, (QList<qlonglong>{100, 30, 9, 4}));

  EXPECT_EQ(defect.recordCount(), 4);
  // moveTo and recordNumber count from 0: position 2 in 4, 9, 30, 100 is 30.
  defect.moveTo(2);
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 30);
  EXPECT_EQ(defect.recordNumber(), 2);

  // The text "9" matches the numeric key part as the number 9.
  EXPECT_TRUE(defect.findKey({Product, Release, Program, QStringLiteral("9")}));
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 9);
  // A failed findKey leaves the current record where it was.
  EXPECT_FALSE(defect.findKey({Product, Release, Program, 10}));
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 9);  // stayed put
  EXPECT_TRUE(defect.findKey({Product}));                     // the first of a partial key
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 4);

  // findNearest goes to the first record at or after the key. 10 falls between 9 and 30, so it
  // lands on 30. Past the last key it leaves the table at eof.
  defect.findNearest({Product, Release, Program, 10});
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 30);
  defect.findNearest({Product, Release, Program, 1000});
  EXPECT_TRUE(defect.eof());

  // The lambda positions on 30 and keeps its bookmark; gotoBookmark later returns there from the
  // first record.
  const Bookmark mark = [&] {
    defect.findKey({Product, Release, Program, 30});
    return defect.bookmark();
  }();
  defect.first();
  EXPECT_TRUE(defect.gotoBookmark(mark));
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 30);

  // Deleting moves to the next record, or to the last when none follows.
  defect.deleteRecord();
  // Deleting 30 moves to 100, the next record. Deleting 100, now the last, moves to 9, the new
  // last.
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 100);
  defect.deleteRecord();
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 9);
  EXPECT_EQ(defectNumbers(), (QList<qlonglong>{4, 9}));
}

TEST_F(TableTest, NearestToANullKeyPartIsTheFirstRecordOfTheRestOfTheKey) {
  Table messages(database, QStringLiteral("messages.db"));
  messages.open();
  // Dates and times are given as ISO text. The two rows for bert go in with the later date first.
  const QList<QStringList> rows{{"anna", "2024-05-02", "09:00:00"},
                                {"bert", "2024-05-01", "10:00:00"},
                                {"bert", "2024-04-30", "11:00:00"}};
  for (const auto &row : rows) {
    messages.insert();
    messages.setValue(QStringLiteral("User ID"), row[0]);
    messages.setValue(QStringLiteral("Date Sent"), row[1]);
    messages.setValue(QStringLiteral("Time Sent"), row[2]);
    messages.post();
  }
  // Null parts in the sought key fall before any stored value, so the nearest record is bert's
  // first in key order, the earlier date.
  messages.findNearest({QStringLiteral("bert"), QVariant(), QVariant()});
  EXPECT_EQ(messages.asString(QStringLiteral("User ID")), QStringLiteral("bert"));
  EXPECT_EQ(messages.asDate(QStringLiteral("Date Sent")), QDate(2024, 4, 30));  // dates order as dates
  // carl sorts after every user, so findNearest ends at eof, and the fields read there are not a
  // record for carl.
  messages.findNearest({QStringLiteral("carl"), QVariant(), QVariant()});
  EXPECT_TRUE(messages.eof());
  EXPECT_NE(messages.asString(QStringLiteral("User ID")), QStringLiteral("carl"));
}

TEST_F(TableTest, LocateHonoursCaseAndPartialOptions) {
  Table customer(database, QStringLiteral("customer.db"));
  customer.open();
  for (const char *name : {"Acme Corp", "Bolt Ltd", "acme labs"}) {
    customer.insert();
    customer.setValue(QStringLiteral("Customer"), QString::fromLatin1(name));
    customer.post();
  }
  // Each case gives the sought text, the locate options and the expected record; every search
  // starts from the first record.
  struct Case {
    QString sought;
    int options;
    QString found;  // empty: not found
  };
  // Matching is case-sensitive unless LocateCaseInsensitive is set, and LocatePartialKey matches a
  // prefix. "ACME" with both options finds "Acme Corp" as the first match from the start. "Bolt"
  // alone fails an exact match against "Bolt Ltd".
  const QList<Case> cases{
      {"acme labs", LocateExact, "acme labs"},    {"ACME LABS", LocateExact, ""},
      {"ACME LABS", LocateCaseInsensitive, "acme labs"}, {"acme", LocatePartialKey, "acme labs"},
      {"ACME", LocatePartialKey, ""},             {"ACME", LocatePartialKey | LocateCaseInsensitive, "Acme Corp"},
      {"Bolt", LocateExact, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sought.toStdString());
    customer.first();
    // locate returns whether a record matched; on a match that record becomes current.
    EXPECT_EQ(customer.locate(QStringLiteral("Customer"), {c.sought}, c.options), !c.found.isEmpty());
    if (!c.found.isEmpty()) {
      EXPECT_EQ(customer.asString(QStringLiteral("Customer")), c.found);
    }
  }
}

TEST_F(TableTest, AutoIncFieldsGetOneMoreThanTheHighest) {
  // UniqueID is never set in this loop, so the engine assigns it on post and value() reads it back
  // right after.
  Table history(database, QStringLiteral("defchgs.db"));
  history.open();
  QList<qlonglong> assigned;
  for (int i = 0; i < 3; ++i) {
    history.insert();
    history.setValue(QStringLiteral("Product"), Product);
    history.setValue(QStringLiteral("Defect"), 1);
    history.setValue(QStringLiteral("TransactionID"), QStringLiteral("T%1").arg(i));
    // Milliseconds are included so the check below shows they survive storage.
    history.setValue(QStringLiteral("UpdateTime"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
    history.post();
    assigned << history.value(QStringLiteral("UniqueID")).toLongLong();
  }
  // In an empty table the first number is 1, and each one after is one more than the highest.
  EXPECT_EQ(assigned, (QList<qlonglong>{1, 2, 3}));
  EXPECT_EQ(history.value(QStringLiteral("UpdateTime")), QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678))));
  // A record of a whole release: the key's Program is the empty text, found by it.
  EXPECT_TRUE(history.findKey({Product, QString(), QString(), 1}));
}

TEST_F(TableTest, CopiedRowsTakeTheNewKeyPrefixAndFreshAutoIncNumbersOnlyForTheNumbersAsked) {
  Table history(database, QStringLiteral("DefChgs"));
  history.open();
  // Three history rows under one Product, Release and Program, given UniqueIDs 1 to 3.
  for (const int defect : {1, 2, 3}) {
    history.insert();
    history.setValue(QStringLiteral("Product"), Product);
    history.setValue(QStringLiteral("Release"), Release);
    history.setValue(QStringLiteral("Program"), Program);
    history.setValue(QStringLiteral("Defect"), defect);
    history.setValue(QStringLiteral("TransactionID"), QStringLiteral("T%1").arg(defect));
    history.setValue(QStringLiteral("UpdateTime"), QDateTime(QDate(2024, 1, defect), QTime(3, 4, 5)));
    history.post();
  }
  // Rows whose key starts with the first prefix are copied under the second prefix, but only for
  // the defect numbers listed. Defects 3 and 1 exist and 7 does not, so 2 rows are copied.
  EXPECT_EQ(database->copyRows(QStringLiteral("defchgs.db"), {Product, Release, Program},
                               {Product, QStringLiteral("2.0"), QStringLiteral("other.exe")}, {3, 1, 7}),
            2);
  Query copies(database, QStringLiteral("Select * from DefChgs where Release = '2.0' order by Defect"));
  copies.open();
  QStringList seen;
  for (; !copies.eof(); copies.next())
    seen << QStringLiteral("%1 %2 %3 %4 %5")
                .arg(copies.asString(QStringLiteral("Program")), copies.asString(QStringLiteral("Defect")),
                     copies.asString(QStringLiteral("TransactionID")),
                     copies.asDate(QStringLiteral("UpdateTime")).toString(Qt::ISODate),
                     copies.asString(QStringLiteral("UniqueID")));
  // The copies keep TransactionID and UpdateTime and get new UniqueIDs 4 and 5, above the highest
  // existing 3. Defect 1 gets 4 although 3 is listed first, so the numbers follow the rows' order
  // in the table, not the order of the list.
  EXPECT_EQ(seen, QStringList({"other.exe 1 T1 2024-01-01 4", "other.exe 3 T3 2024-01-03 5"}));
  // Copying leaves no record lock behind.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("DefChgs")), 0);
  // A copy onto a key that is there already is a key violation, and copies nothing.
  Table defects(database, QStringLiteral("Defect"));
  defects.open();
  addDefect(defects, 1);
  addDefect(defects, 2);
  const QVariantList target{Product, QStringLiteral("2.0"), Program};
  // With the list {1}, one row is copied. The next call has no list, so it copies every matching
  // row, and because defect 1 already sits at the target key the whole copy fails.
  EXPECT_EQ(database->copyRows(QStringLiteral("Defect"), {Product, Release, Program}, target, {1}), 1);
  EXPECT_EQ(errorCode([&] { database->copyRows(QStringLiteral("Defect"), {Product, Release, Program}, target); }),
            ErrKeyViolation);
  Query count(database, QStringLiteral("Select Count(*) as Copies from Defect where Release = '2.0'"));
  count.open();
  // Only the earlier copy stands; the failed call copied neither defect 1 nor defect 2.
  EXPECT_EQ(count.asInteger(QStringLiteral("Copies")), 1);
}

TEST_F(TableTest, EditLocksTheRecordAgainstAnotherDataSetOfThisProcess) {
  Table first(database, QStringLiteral("defect.db"));
  first.open();
  addDefect(first, 1);
  addDefect(first, 2);
  // The same table opened under another spelling is the same table for locking.
  Table second(database, QStringLiteral("DEFECT.DB"));
  second.open();

  first.findKey({Product, Release, Program, 1});
  first.edit();
  second.findKey({Product, Release, Program, 1});
  try {
    // Editing a record that another data set is editing throws ErrRecordLocked with a fixed text,
    // and deleting it is refused the same way.
    second.edit();
    FAIL() << "two data sets edited one record";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrRecordLocked);
    EXPECT_EQ(error.text(), QStringLiteral("Record locked by another user."));
  }
  EXPECT_EQ(errorCode([&] { second.deleteRecord(); }), ErrRecordLocked);
  // One lock, held by first.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("Defect")), 1);

  // Another record is free.
  second.findKey({Product, Release, Program, 2});
  // A different record locks on its own; the count is 2 until second cancels.
  EXPECT_NO_THROW(second.edit());
  EXPECT_EQ(database->recordLockCount(QStringLiteral("Defect")), 2);
  second.cancel();

  // Moving on posts the change and frees the record.
  first.setValue(QStringLiteral("Summary"), QStringLiteral("Changed"));
  // Moving off a record in edit posts it and releases its lock, so no lock remains.
  first.next();
  EXPECT_EQ(first.state(), EditState::Browse);
  EXPECT_EQ(database->recordLockCount(QStringLiteral("Defect")), 0);
  second.findKey({Product, Release, Program, 1});
  // findKey moves second back to record 1, and it reads the Summary that first posted.
  EXPECT_EQ(second.asString(QStringLiteral("Summary")), QStringLiteral("Changed"));
  EXPECT_NO_THROW(second.edit());
  second.cancel();
}

TEST_F(TableTest, EditStartsFromWhatWasLastPostedAndWritesOnlyChangedFields) {
  Table mine(database, QStringLiteral("defect.db"));
  mine.open();
  addDefect(mine, 1);
  Table theirs(database, QStringLiteral("defect.db"));
  theirs.open();
  // Both tables open on the only record. theirs posts Status while mine still holds its older copy
  // of the record.
  theirs.edit();
  theirs.setValue(QStringLiteral("Status"), QStringLiteral("Open"));
  theirs.post();

  // mine still shows the old record; edit reads it afresh.
  EXPECT_EQ(mine.asString(QStringLiteral("Status")), QString());
  // edit rereads the stored record, so Status shows the value theirs posted.
  mine.edit();
  EXPECT_EQ(mine.asString(QStringLiteral("Status")), QStringLiteral("Open"));
  mine.setValue(QStringLiteral("Summary"), QStringLiteral("Mine"));
  // Nature changes through SQL between edit and post. post writes only Summary, the one field mine
  // changed, so Nature keeps "Bug".
  database->execute(QStringLiteral("UPDATE Defect SET Nature = 'Bug'"));
  mine.post();
  EXPECT_EQ(mine.asString(QStringLiteral("Nature")), QStringLiteral("Bug"));
  EXPECT_EQ(mine.asString(QStringLiteral("Summary")), QStringLiteral("Mine"));
}

TEST_F(TableTest, ReadOnlyAndClosedTablesRefuseWithTheirCodes) {
  Table defect(database, QStringLiteral("defect.db"));
  // A table that was never opened is Inactive and has no current record.
  EXPECT_EQ(defect.state(), EditState::Inactive);
  EXPECT_EQ(errorCode([&] { defect.first(); }), ErrNoCurrentRecord);
  defect.setReadOnly(true);
  defect.open();
  // A read-only table refuses insert with its own code. setValue and post without an edit give
  // ErrNotEditing.
  EXPECT_EQ(errorCode([&] { defect.insert(); }), ErrReadOnly);
  EXPECT_EQ(errorCode([&] { defect.setValue(QStringLiteral("Summary"), QStringLiteral("x")); }), ErrNotEditing);
  EXPECT_EQ(errorCode([&] { defect.post(); }), ErrNotEditing);
  // An unknown field throws even on an empty table, while a known one reads as null.
  EXPECT_EQ(errorCode([&] { defect.value(QStringLiteral("NoSuchField")); }), ErrFieldNotFound);
  EXPECT_FALSE(defect.value(QStringLiteral("Summary")).isValid());  // empty: fields read as null

  Table missing(database, QStringLiteral("nosuch.db"));
  // The missing table is reported at open; constructing the Table did not throw.
  EXPECT_EQ(errorCode([&] { missing.open(); }), ErrTableNotFound);
}

TEST_F(TableTest, TransactionIsAllOrNothing) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  {
    // A Transaction ended without commit rolls back, so both posted defects are gone afterwards.
    Database::Transaction transaction(*database);
    addDefect(defect, 1);
    addDefect(defect, 2);
  }
  EXPECT_TRUE(defectNumbers().isEmpty());
  {
    Database::Transaction transaction(*database);
    addDefect(defect, 3);
    // Only commit makes the insert last past the scope.
    transaction.commit();
  }
  EXPECT_EQ(defectNumbers(), QList<qlonglong>{3});
}

// A record and a statement written under one transaction go back together; the table
// returns to the record as it stood before, unlocked, never showing what the rollback
// took away. A post that fails itself leaves the record pending.
TEST_F(TableTest, APostUndoneByItsTransactionLeavesTheTableOnTheRecordAsItWas) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  addDefect(defect, 1, QStringLiteral("Old"));
  addDefect(defect, 2, QStringLiteral("Other"));
  defect.findKey({Product, Release, Program, 1});
  defect.edit();
  defect.setValue(QStringLiteral("Summary"), QStringLiteral("New"));
  {
    Database::Transaction transaction(*database);
    // The statement and the post share the transaction, so leaving the scope without commit undoes
    // both: defect 2 returns and Summary reverts.
    database->execute(QStringLiteral("DELETE FROM Defect WHERE Defect = 2"));
    defect.post();
  }
  EXPECT_EQ(defectNumbers(), (QList<qlonglong>{1, 2}));
  EXPECT_EQ(defect.state(), EditState::Browse);
  EXPECT_EQ(defect.asString(QStringLiteral("Summary")), QStringLiteral("Old"));
  Table other(database, QStringLiteral("defect.db"));
  other.open();
  // other opens on record 1, and ErrNone shows the post that was rolled back also released its
  // lock.
  EXPECT_EQ(errorCode([&] { other.edit(); }), ErrNone);
  other.cancel();

  defect.edit();
  defect.setValue(QStringLiteral("Summary"), QString(201, u'x'));
  {
    Database::Transaction transaction(*database);
    // This post fails on the width check itself, so the record stays in Edit and keeps its lock
    // after the transaction ends.
    EXPECT_EQ(errorCode([&] { defect.post(); }), ErrFieldTooLong);
  }
  EXPECT_EQ(defect.state(), EditState::Edit);
  EXPECT_EQ(errorCode([&] { other.edit(); }), ErrRecordLocked);
  defect.cancel();
}

TEST_F(TableTest, AnInsertUndoneByItsTransactionLeavesTheTableOnTheRecordBefore) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  addDefect(defect, 1);
  {
    Database::Transaction transaction(*database);
    // The inserts inside the scope become current in turn. The rollback removes them and returns
    // the table to defect 1, the record current before.
    addDefect(defect, 5);
    addDefect(defect, 6);
    EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 6);
  }
  EXPECT_EQ(defectNumbers(), QList<qlonglong>{1});
  EXPECT_EQ(defect.state(), EditState::Browse);
  EXPECT_EQ(defect.asInteger(QStringLiteral("Defect")), 1);
}

TEST_F(TableTest, APostKeepsItsLockUntilTheTransactionCommits) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  addDefect(defect, 1);
  Table other(database, QStringLiteral("defect.db"));
  other.open();
  {
    Database::Transaction transaction(*database);
    defect.edit();
    defect.setValue(QStringLiteral("Summary"), QStringLiteral("Posted"));
    // Inside a transaction a posted record stays locked until commit, while a rollback could still
    // undo the post.
    defect.post();
    EXPECT_EQ(errorCode([&] { other.edit(); }), ErrRecordLocked);
    {
      // Committing a nested transaction does not end the outer one, so the lock still holds.
      Database::Transaction inner(*database);
      inner.commit();  // an inner scope ending hands the post to the outer one
    }
    EXPECT_EQ(errorCode([&] { other.edit(); }), ErrRecordLocked);
    transaction.commit();
  }
  EXPECT_EQ(defect.state(), EditState::Browse);
  // After the outer commit the lock is released, and other sees the posted Summary.
  EXPECT_EQ(errorCode([&] { other.edit(); }), ErrNone);
  EXPECT_EQ(other.asString(QStringLiteral("Summary")), QStringLiteral("Posted"));
  other.cancel();
}

TEST_F(TableTest, ARecordEditedAgainAfterItsPostKeepsItsLockPastTheCommit) {
  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  addDefect(defect, 1);
  Table other(database, QStringLiteral("defect.db"));
  other.open();
  {
    Database::Transaction transaction(*database);
    defect.edit();
    defect.setValue(QStringLiteral("Summary"), QStringLiteral("Posted"));
    defect.post();
    // The new edit after the post takes a lock of its own, which the commit does not release; only
    // cancel frees it.
    defect.edit();
    transaction.commit();
  }
  EXPECT_EQ(defect.state(), EditState::Edit);
  EXPECT_EQ(errorCode([&] { other.edit(); }), ErrRecordLocked);
  defect.cancel();
  EXPECT_EQ(errorCode([&] { other.edit(); }), ErrNone);
  other.cancel();
}

}  // namespace
