// The schema of a data directory: the data model read back from a real database,
// table names in any letter case, table creation and field restructuring with the data
// kept.

#include "data/data_model.h"
#include "data/engine.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace db;

namespace {

// Compares fields by position, so a field read back in another order fails even when every name is
// present. The size assert ends this helper before indexing past the shorter list, and the
// streamed table name shows which table of the model broke.
void expectSameFields(const TableDef &expected, const TableDef &read) {
  ASSERT_EQ(read.fields.size(), expected.fields.size()) << expected.name.toStdString();
  for (int i = 0; i < expected.fields.size(); ++i) {
    // Adds "Table.Field" to every failure inside this iteration, so a wrong size or precision
    // names its own field.
    SCOPED_TRACE((expected.name + QLatin1Char('.') + expected.fields[i].name).toStdString());
    EXPECT_EQ(read.fields[i].name, expected.fields[i].name);
    EXPECT_EQ(read.fields[i].type, expected.fields[i].type);
    EXPECT_EQ(read.fields[i].size, expected.fields[i].size);
    EXPECT_EQ(read.fields[i].precision, expected.fields[i].precision);
  }
}

// Matches indexes by name and primary flag rather than by position, so the order in which the
// database lists its indexes does not matter.
void expectSameIndexes(const TableDef &expected, const TableDef &read) {
  ASSERT_EQ(read.indexes.size(), expected.indexes.size()) << expected.name.toStdString();
  for (const auto &index : expected.indexes) {
    SCOPED_TRACE((expected.name + QLatin1Char(' ') + index.name).toStdString());
    // When several read indexes match, the last one wins. When none does, found stays null and the
    // ASSERT_NE ends this helper's checks for the table.
    const IndexDef *found = nullptr;
    for (const auto &candidate : read.indexes)
      if (candidate.primary == index.primary && candidate.name == index.name)
        found = &candidate;
    ASSERT_NE(found, nullptr);
    // Field lists compare in order, so a key on (A, B) differs from one on (B, A).
    EXPECT_EQ(found->fields, index.fields);
    EXPECT_EQ(found->unique, index.unique);
  }
}

// Each test gets a fresh temporary data directory. Members are initialised in declaration order
// and database is taken from directory, so directory must stay declared above database.
class SchemaTest : public ::testing::Test {
protected:
  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
};

TEST_F(SchemaTest, EveryTableOfTheModelReadsBackWithItsFieldsWidthsAndKeys) {
  // The count catches tables the database holds beyond the model, which the per-table loop below
  // would not notice.
  EXPECT_EQ(database->tableNames().size(), DataModelTables().size());
  for (const auto &expected : DataModelTables()) {
    // Each table is read under its exact name from the model; looking tables up in other letter
    // cases is tested separately.
    const TableDef read = database->tableDef(expected.name);
    EXPECT_EQ(read.name, expected.name);
    expectSameFields(expected, read);
    expectSameIndexes(expected, read);
  }
  // What the upgrade tests and the history rely on, spelled out.
  const TableDef defect = database->tableDef(QStringLiteral("defect.db"));
  // field() returns a pointer to the named field's definition, and each spot check reads one
  // attribute of it.
  EXPECT_EQ(defect.field(QStringLiteral("Summary"))->size, 200);
  EXPECT_EQ(defect.field(QStringLiteral("Defect"))->type, FieldType::Number);
  // DefChgs is named without an extension here, so tableDef resolves the bare name as well as
  // "defect.db".
  EXPECT_EQ(database->tableDef(QStringLiteral("DefChgs")).field(QStringLiteral("UniqueID"))->type, FieldType::AutoInc);
  EXPECT_EQ(database->tableDef(QStringLiteral("Correct")).field(QStringLiteral("EstProgHrs"))->precision, 3);
}

TEST_F(SchemaTest, TableNamesMatchWithoutRegardToLetterCaseOrFileExtension) {
  // Every spelling, with or without the extension and in any letter case, must resolve to the
  // stored name "Attach"; the streamed name shows which spelling failed.
  for (const char *name : {"attach.DB", "Attach", "attach.db", "ATTACH"})
    EXPECT_EQ(database->tableName(QString::fromLatin1(name)), QStringLiteral("Attach")) << name;
  // A mixed-case name with an extension resolves to the table's own capitalisation.
  EXPECT_EQ(database->tableName(QStringLiteral("Origin.db")), QStringLiteral("Origin"));
  EXPECT_TRUE(database->tableExists(QStringLiteral("filters.DB")));
  EXPECT_FALSE(database->tableExists(QStringLiteral("nosuch.db")));
  // A missing table is reported by an exception, not by an empty TableDef; FAIL runs only if
  // tableDef returns normally.
  try {
    database->tableDef(QStringLiteral("nosuch.db"));
    FAIL() << "no error for a missing table";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrTableNotFound);
    // The error text carries the name as the caller gave it, extension included.
    EXPECT_TRUE(error.text().contains(QStringLiteral("nosuch.db")));
  }
}

// Widths come back only for text fields. A memo gives 0, as do EXE Size, Version and a table that
// does not exist. Table names resolve as in tableName, with or without the extension and in any
// case.
TEST(DataModelTest, TextFieldWidthIsTheWidthOfATextFieldOnly) {
  EXPECT_EQ(TextFieldWidth(QStringLiteral("program.DB"), QStringLiteral("description")), 80);
  EXPECT_EQ(TextFieldWidth(QStringLiteral("Resource"), QStringLiteral("EMailAddr")), 200);
  EXPECT_EQ(TextFieldWidth(QStringLiteral("Release"), QStringLiteral("ProductList")), 0);  // a memo
  EXPECT_EQ(TextFieldWidth(QStringLiteral("Program"), QStringLiteral("EXE Size")), 0);
  EXPECT_EQ(TextFieldWidth(QStringLiteral("Program"), QStringLiteral("Version")), 0);
  EXPECT_EQ(TextFieldWidth(QStringLiteral("nosuch"), QStringLiteral("Program")), 0);
}

TEST(DataDirectoryTest, OnlyADirectoryWithTheDatabaseIsADataDirectory) {
  // QTemporaryDir removes the directory and its contents when it goes out of scope.
  QTemporaryDir empty;
  EXPECT_FALSE(Database::isDataDirectory(empty.path()));
  try {
    // open must not create a database where none is found; ErrNoDataDirectory tells this case
    // apart from other failures.
    Database::open(empty.path());
    FAIL() << "an empty directory opened";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrNoDataDirectory);
  }
  // Opening looked, and left nothing behind.
  EXPECT_TRUE(QDir(empty.path()).isEmpty());

  // A directory holding a database both counts as a data directory and opens.
  TempDataDirectory directory;
  EXPECT_TRUE(Database::isDataDirectory(directory.path()));
  EXPECT_NO_THROW(Database::open(directory.path()));
  try {
    // create refuses a directory that already holds a database and reports the general error code.
    // The check after it shows that the refusal left the first database in place.
    Database::create(directory.path());
    FAIL() << "a second database was created over the first";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrGeneral);
  }
  EXPECT_TRUE(Database::isDataDirectory(directory.path()));
}

TEST(DataDirectoryTest, AFileThatIsNoDatabaseIsNoDataDirectory) {
  QTemporaryDir folder;
  // The database file has this name, but a file carrying the name with text content must not
  // count; the name alone does not make a data directory.
  QFile file(QDir(folder.path()).filePath(QStringLiteral("faultbk.sqlite")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a database at all, just text that happens to sit here");
  file.close();
  EXPECT_FALSE(Database::isDataDirectory(folder.path()));
  // open fails on the same file with an EngineError whose code is not checked here.
  EXPECT_THROW(Database::open(folder.path()), EngineError);
}

TEST_F(SchemaTest, CreatedTableHasItsIndexesAndAutoIncFields) {
  // Primary is a two-part key over a text field and an AutoInc field, marked primary and unique;
  // ByTime is a plain index that is neither.
  TableDef calls;
  calls.name = QStringLiteral("Calls");
  calls.fields = {{QStringLiteral("Customer"), FieldType::Text, 30, 0},
                  {QStringLiteral("Number"), FieldType::AutoInc, 0, 0},
                  {QStringLiteral("Taken"), FieldType::Timestamp, 0, 0}};
  calls.indexes = {{QStringLiteral("Primary"), {QStringLiteral("Customer"), QStringLiteral("Number")}, true, true},
                   {QStringLiteral("ByTime"), {QStringLiteral("Taken")}, false, false}};
  database->createTable(calls);
  // Read back under a lower-case name with an extension, so the new table is found by the same
  // name rules as the model's tables.
  const TableDef read = database->tableDef(QStringLiteral("calls.db"));
  expectSameFields(calls, read);
  expectSameIndexes(calls, read);

  // Creating a table that exists already throws rather than replacing it.
  EXPECT_THROW(database->createTable(calls), EngineError);
}

// Numbering an AutoInc field finds the highest number through an index of the engine's
// own (not one of the table's); a data directory made without it gets it when opened.
TEST(AutoIncIndexTest, TheNumberingSeeksTheHighestNumberAndOlderDirectoriesGetTheIndex) {
  // A fresh database from create. The test then opens its SQLite file directly, next to the
  // engine.
  QTemporaryDir folder;
  db::Database::create(folder.path());
  const QByteArray file = QDir(folder.path()).filePath(QStringLiteral("faultbk.sqlite")).toUtf8();
  // Asks SQLite how it would compute MAX over UniqueID. Column 3 of EXPLAIN QUERY PLAN is the
  // detail text, which names any index used. Each call opens its own connection, so it sees the
  // schema as it is stored at that moment.
  const auto plan = [&file] {
    sqlite3 *connection = nullptr;
    EXPECT_EQ(sqlite3_open(file.constData(), &connection), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, "EXPLAIN QUERY PLAN SELECT MAX(\"UniqueID\") FROM \"DefChgs\"", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    QString detail;
    while (sqlite3_step(statement) == SQLITE_ROW)
      detail += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return detail;
  };
  const QString ownIndex = QStringLiteral("DefChgs.UniqueID.autoinc");
  // With the engine's index present, the plan names it. plan() runs a second time only to show the
  // detail when the check fails.
  EXPECT_TRUE(plan().contains(ownIndex)) << plan().toStdString();
  // The engine's own index must not appear in tableDef, so DefChgs still reports exactly the
  // model's indexes.
  EXPECT_EQ(db::Database::open(folder.path())->tableDef(QStringLiteral("DefChgs")).indexes.size(),
            DataModelTable(QStringLiteral("DefChgs"))->indexes.size());

  sqlite3 *connection = nullptr;
  ASSERT_EQ(sqlite3_open(file.constData(), &connection), SQLITE_OK);
  // Dropping the index by hand gives a directory made without it, the case named in the comment
  // above.
  ASSERT_EQ(sqlite3_exec(connection, "DROP INDEX \"DefChgs.UniqueID.autoinc\"", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(connection);
  EXPECT_FALSE(plan().contains(ownIndex)) << plan().toStdString();
  // Opening alone, with nothing else done, must restore the index.
  db::Database::open(folder.path());
  EXPECT_TRUE(plan().contains(ownIndex)) << plan().toStdString();
}

TEST_F(SchemaTest, FieldsAddedByAlterTableReadBackAndKeepTheirWidth) {
  // One ALTER TABLE takes several ADD clauses. CHAR(5) becomes a text field of width 5, and
  // INTEGER and DATE map to Integer and Date.
  database->execute(QStringLiteral("ALTER TABLE \"Customer\" ADD Region CHAR(5), ADD Visits INTEGER, ADD Since DATE"));
  const TableDef customer = database->tableDef(QStringLiteral("customer.db"));
  ASSERT_NE(customer.field(QStringLiteral("Region")), nullptr);
  EXPECT_EQ(customer.field(QStringLiteral("Region"))->size, 5);
  EXPECT_EQ(customer.field(QStringLiteral("Visits"))->type, FieldType::Integer);
  EXPECT_EQ(customer.field(QStringLiteral("Since"))->type, FieldType::Date);

  // Writing through a Table shows the added width is enforced: "North" fits in five characters,
  // "Northwest" does not.
  Table table(database, QStringLiteral("customer.db"));
  table.open();
  table.insert();
  table.setValue(QStringLiteral("Customer"), QStringLiteral("Acme"));
  table.setValue(QStringLiteral("Region"), QStringLiteral("North"));
  table.post();
  table.edit();
  table.setValue(QStringLiteral("Region"), QStringLiteral("Northwest"));
  EXPECT_THROW(table.post(), EngineError);
  // The refused post leaves the edit open, so cancel drops the rejected value.
  table.cancel();

  // DROP takes the field qualified by its table, with the field name quoted; afterwards field()
  // returns null.
  database->execute(QStringLiteral("ALTER TABLE \"Customer\" DROP Customer.\"Region\""));
  EXPECT_EQ(database->tableDef(QStringLiteral("Customer")).field(QStringLiteral("Region")), nullptr);
}

class ChangeFieldTest : public SchemaTest {
protected:
  void SetUp() override {
    // Two Program records that share Product and Release. Their descriptions are 24 and 23
    // characters long, both longer than the width 10 used by the narrowing test.
    Table program(database, QStringLiteral("program.db"));
    program.open();
    for (const char *name : {"alpha.exe", "beta.exe"}) {
      program.insert();
      program.setValue(QStringLiteral("Product"), QStringLiteral("Faultbook"));
      program.setValue(QStringLiteral("Release"), QStringLiteral("1.0"));
      program.setValue(QStringLiteral("Program"), QString::fromLatin1(name));
      program.setValue(QStringLiteral("Description"), QStringLiteral("Description of ") + QString::fromLatin1(name));
      // EXE Size holds an integer here, which the type-change test later turns into text.
      program.setValue(QStringLiteral("EXE Size"), 123456);
      program.post();
    }
  }

  // Reads one field from every row through a Query. The field and table names go into the SQL text
  // unquoted.
  QStringList column(const QString &table, const QString &field) {
    Query query(database, QStringLiteral("Select %1 from %2").arg(field, table));
    query.open();
    QStringList values;
    for (; !query.eof(); query.next())
      values << query.asString(field);
    return values;
  }
};

TEST_F(ChangeFieldTest, WideningKeepsEveryRecordAndTheKey) {
  FieldChange widen;
  // Only size is set, so the change widens Description from 80 to 120 and nothing else.
  widen.size = 120;
  database->changeField(QStringLiteral("program.db"), QStringLiteral("Description"), widen);
  const TableDef read = database->tableDef(QStringLiteral("Program"));
  EXPECT_EQ(read.field(QStringLiteral("Description"))->size, 120);
  // Widening must leave the table's keys as the model declares them, with both records still
  // present.
  expectSameIndexes(*DataModelTable(QStringLiteral("Program")), read);
  EXPECT_EQ(column(QStringLiteral("Program"), QStringLiteral("Description")),
            (QStringList{"Description of alpha.exe", "Description of beta.exe"}));

  // The new width holds, the old one no longer limits.
  Table program(database, QStringLiteral("program.db"));
  program.open();
  program.edit();
  // Exactly 120 characters post and 121 are refused, so the width that is enforced changed as well
  // as the one reported.
  program.setValue(QStringLiteral("Description"), QString(120, QLatin1Char('d')));
  EXPECT_NO_THROW(program.post());
  program.edit();
  program.setValue(QStringLiteral("Description"), QString(121, QLatin1Char('d')));
  EXPECT_THROW(program.post(), EngineError);
}

TEST_F(ChangeFieldTest, IntegerBecomesTextWithTheDecimalDigitsAndRenameKeepsTheData) {
  FieldChange toText;
  toText.type = FieldType::Text;
  toText.size = 16;
  // A text field of width 16 holds the six digits of 123456, and stored numbers become their
  // decimal text.
  database->changeField(QStringLiteral("Program"), QStringLiteral("EXE Size"), toText);
  EXPECT_EQ(database->tableDef(QStringLiteral("Program")).field(QStringLiteral("EXE Size"))->type, FieldType::Text);
  Query sizes(database, QStringLiteral("Select Program.\"EXE Size\" from Program"));
  sizes.open();
  // value(0) is the first column of the current row; both rows hold 123456, so either row gives
  // the same text.
  EXPECT_EQ(sizes.value(0), QVariant(QStringLiteral("123456")));

  FieldChange rename;
  // Only name is set, so the type and the width of 80 stay. Description is the fourth field, index
  // 3, and the renamed field keeps that position.
  rename.name = QStringLiteral("Title");
  database->changeField(QStringLiteral("Program"), QStringLiteral("Description"), rename);
  const TableDef read = database->tableDef(QStringLiteral("Program"));
  EXPECT_EQ(read.fields[3].name, QStringLiteral("Title"));
  EXPECT_EQ(read.fields[3].size, 80);
  // Both rows survive the rename and are read under the new name.
  EXPECT_EQ(column(QStringLiteral("Program"), QStringLiteral("Title")).size(), 2);
}

TEST_F(ChangeFieldTest, NarrowingBelowAStoredTextIsRefusedAndChangesNothing) {
  FieldChange narrow;
  // 10 is below the 23 and 24 characters stored, so the change is refused before anything is
  // altered.
  narrow.size = 10;
  try {
    database->changeField(QStringLiteral("Program"), QStringLiteral("Description"), narrow);
    FAIL() << "narrowed below the stored texts";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrFieldTooLong);
    // The message quotes the field name and gives the requested width.
    EXPECT_TRUE(error.text().contains(QStringLiteral("\"Description\""))) << error.text().toStdString();
    EXPECT_TRUE(error.text().contains(QStringLiteral("10"))) << error.text().toStdString();
  }
  // After the refusal the width is still 80 and both rows remain.
  EXPECT_EQ(database->tableDef(QStringLiteral("Program")).field(QStringLiteral("Description"))->size, 80);
  EXPECT_EQ(column(QStringLiteral("Program"), QStringLiteral("Description")).size(), 2);
}

TEST_F(ChangeFieldTest, AMissingFieldIsReported) {
  FieldChange widen;
  widen.size = 30;
  try {
    // An unknown field is reported with its own code, not as a general error.
    database->changeField(QStringLiteral("Program"), QStringLiteral("NoSuchField"), widen);
    FAIL();
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrFieldNotFound);
  }
}

}  // namespace
