// A data directory of the oldest layout brought to the current one: every table, field,
// width and index as the data model has them, the records kept and converted, a second
// start doing nothing, a broken-off step done whole at the next start, and no step
// while another station runs the program.

#include "app/registry.h"
#include "app/settings.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "data/schema_upgrade.h"
#include "reports/data_directory_upgrade.h"
#include "reports/report_catalogue.h"
#include "tests/support/oldest_layout.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using db::Database;

// Each test gets its own temporary folder holding the data directory and the settings stores.
class DataDirectoryUpgradeTest : public ::testing::Test {
protected:
  QString directory() const { return folder.filePath(QStringLiteral("data")); }
  // Builds the oldest layout in the data directory and opens it. `withoutField` names one field to
  // leave out, so a later upgrade step can be made to fail.
  std::shared_ptr<Database> makeOldest(const QString &withoutField = {}) {
    QDir().mkpath(directory());
    CreateOldestLayoutDirectory(directory(), withoutField);
    return Database::open(directory());
  }
  // Returns the first column of the first row, or a null QVariant when the query finds no rows.
  QVariant value(const std::shared_ptr<Database> &database, const QString &sql) {
    db::Query query(database, sql);
    query.open();
    return query.eof() ? QVariant() : query.value(0);
  }

  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.filePath(QStringLiteral("settings"))};
};

// Renders a table definition as text: its name, each field with type name, size and precision in
// declared order, then its indexes. Indexes are sorted case-insensitively, so two descriptions
// compare fields in order but indexes regardless of order.
QString describe(const db::TableDef &table) {
  QStringList parts{table.name};
  for (const auto &field : table.fields)
    parts << QStringLiteral("%1 %2(%3,%4)").arg(field.name, db::FieldTypeName(field.type)).arg(field.size).arg(field.precision);
  QStringList indexes;
  for (const auto &index : table.indexes)
    indexes << QStringLiteral("index %1 [%2]%3%4")
                   .arg(index.primary ? QStringLiteral("(primary %1)").arg(index.name) : index.name,
                        index.fields.join(QLatin1Char(';')), index.unique ? QStringLiteral(" unique") : QString(),
                        QString());
  indexes.sort(Qt::CaseInsensitive);
  return (parts + indexes).join(QLatin1Char('\n'));
}

// A 128-character rights text of '0' with each 1-based, inclusive range set to '1'. For example,
// {{7, 56}, {62, 64}} sets 50 + 3 positions.
QString rightsWith(QList<std::pair<int, int>> ranges) {
  QString rights(128, QLatin1Char('0'));
  for (const auto &[from, to] : ranges)
    for (int position = from; position <= to; ++position)
      rights[position - 1] = QLatin1Char('1');
  return rights;
}

// These station values sit where the oldest layout kept them. After the upgrade, the polling delay
// must read back through its setting, and Last Product must have moved from the product key to the
// Display key.
TEST_F(DataDirectoryUpgradeTest, TheOldestLayoutEndsAsTheDataModelWithItsRecordsKeptAndASecondStartDoesNothing) {
  // The last product stands where an older version kept it, directly under the product key.
  CurrentUserRegistry().openKey(ProductKey, true)->writeString("Last Product", oldest::Product);
  CurrentUserRegistry().openKey(ProductKey, true)->writeInteger("Message Polling Delay", 9);
  auto database = makeOldest();

  UpgradeDataDirectory(database);

  // Every table of the data model must exist and match it field for field and index for index.
  for (const db::TableDef &model : db::DataModelTables()) {
    ASSERT_TRUE(database->tableExists(model.name)) << model.name.toStdString();
    EXPECT_EQ(describe(database->tableDef(model.name)).toStdString(), describe(model).toStdString());
  }

  const QString where = QStringLiteral(" Where Product = 'Widgets' and Release = '1.0'");
  EXPECT_EQ(value(database, "Select Hidden From Release" + where), QVariant(false));
  EXPECT_EQ(value(database, "Select Error From Defect" + where), QVariant("42"));
  EXPECT_EQ(value(database, "Select Summary From Defect" + where), QVariant("Crashes on start"));
  EXPECT_EQ(value(database, "Select Submitted From Defect" + where), QVariant(false));
  EXPECT_EQ(value(database, "Select StorageFile From Attach" + where), QVariant("/home/ann/crash.log"));
  EXPECT_EQ(value(database, "Select EstProgHrs From Correct" + where), QVariant(0.0));
  EXPECT_EQ(value(database, "Select Programmer From Correct" + where), QVariant("Ann"));
  EXPECT_EQ(value(database, "Select Tester From Notify" + where), QVariant(false));
  EXPECT_EQ(value(database, "Select CustomerName From Filters" + where), QVariant("(any customer)"));
  EXPECT_EQ(value(database, "Select GroupName From Filters" + where), QVariant("(any group)"));
  EXPECT_EQ(value(database, "Select SubmittedFilter From Filters" + where), QVariant(qlonglong(0)));
  EXPECT_EQ(value(database, "Select Description From Reports" + where), QVariant(FindBuiltInReport(10)->description));
  EXPECT_EQ(value(database, "Select Description From Program" + where), QVariant("The widget"));

  // The severity order of each release, from its list: three rows and none.
  EXPECT_EQ(QueryColumn(database, "Select Severity From SevOrder" + where + " Order by SevSort"),
            (QStringList{"Low", "Medium", "High"}));
  // Release 2.0 has an empty severity list, so it gets no SevOrder rows.
  EXPECT_EQ(value(database, "Select Count(*) From SevOrder Where Release = '2.0'"), QVariant(qlonglong(0)));

  // The product data of each customer now under the last product.
  EXPECT_EQ(QueryColumn(database, "Select Customer From CustProd Where Product = 'Widgets' Order by Customer"),
            (QStringList{"Acme", "Bolt"}));
  EXPECT_EQ(value(database, "Select PurchaseDate From CustProd Where Customer = 'Acme'"), QVariant(QDate(2001, 5, 17)));
  EXPECT_EQ(value(database, "Select Licenses From CustProd Where Customer = 'Acme'"), QVariant(qlonglong(25)));
  EXPECT_EQ(value(database, "Select SupportType From CustProd Where Customer = 'Acme'"), QVariant("Gold"));
  EXPECT_EQ(value(database, "Select Notes From CustProd Where Customer = 'Acme'"), QVariant("Big one"));
  EXPECT_EQ(value(database, "Select Contact From Customer Where Customer = 'Acme'"), QVariant("Road Runner"));

  // The old rights as positions of the new text.
  EXPECT_EQ(value(database, "Select Rights From UserSec Where UserID = 'admin'"), QVariant(rightsWith({{1, 64}})));
  EXPECT_EQ(value(database, "Select Rights From UserSec Where UserID = 'tester'"),
            QVariant(rightsWith({{7, 56}, {62, 64}})));
  EXPECT_EQ(value(database, "Select Rights From UserSec Where UserID = 'viewer'"), QVariant(rightsWith({{62, 64}})));
  EXPECT_EQ(value(database, "Select AllProducts From UserSec Where UserID = 'viewer'"), QVariant(true));
  EXPECT_EQ(value(database, "Select UserPassword From UserSec Where UserID = 'viewer'"), QVariant(""));

  // The station's values moved into their keys.
  EXPECT_EQ(ReadSetting(reg::MessagePollingDelay), 9);
  EXPECT_FALSE(CurrentUserRegistry().openKey(ProductKey, false)->valueExists("Last Product"));
  EXPECT_EQ(OpenProductKey(regkey::Display, false)->readString("Last Product"), oldest::Product);

  // Closes the upgraded handle before opening the directory again. On that second start, no table
  // is created and no change step runs.
  database.reset();
  auto again = Database::open(directory());
  EXPECT_EQ(CheckNewTables(*again), QStringList());
  EXPECT_EQ(CheckDatabaseChanges(again, {}), QList<int>());
}

TEST_F(DataDirectoryUpgradeTest, AStepThatFailsIsUndoneWholeAndDoneAtTheNextStart) {
  // Without SecurityEdit, dropping the old rights fields fails after Rights was added
  // and filled: the step must not leave the users without their rights.
  auto database = makeOldest(QStringLiteral("SecurityEdit"));
  // The upgrade is expected to throw the engine's field-not-found error. Afterwards UserSec must
  // list exactly its fields from before the step, with no Rights column, so the step's earlier
  // changes are undone together.
  try {
    UpgradeDataDirectory(database);
    FAIL() << "the rights step went through";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrFieldNotFound);
  }
  QStringList fields;
  for (const auto &field : database->fieldDefs(QStringLiteral("UserSec")))
    fields << field.name;
  EXPECT_EQ(fields.join(' ').toStdString(), "UserID ReleaseEdit ProgramEdit DefectEdit AllProducts Products");

  // Puts back the missing field, with admin granted it, and runs the change steps again. The run
  // is expected to report step 11 first, and the rights must come out as in a full upgrade.
  database->execute(QStringLiteral("ALTER TABLE \"UserSec\" ADD SecurityEdit BOOLEAN"));
  database->execute(QStringLiteral("UPDATE \"UserSec\" SET SecurityEdit = True WHERE UserID = 'admin'"));
  const QList<int> ran = CheckDatabaseChanges(database, {oldest::Product, UpdateReportDescriptions});
  EXPECT_EQ(ran.first(), 11);
  EXPECT_EQ(value(database, "Select Rights From UserSec Where UserID = 'admin'"), QVariant(rightsWith({{1, 64}})));
  EXPECT_EQ(value(database, "Select Rights From UserSec Where UserID = 'tester'"),
            QVariant(rightsWith({{7, 56}, {62, 64}})));
}

TEST_F(DataDirectoryUpgradeTest, NoStepRunsWhileAnotherStationRunsTheProgram) {
  auto database = makeOldest();
  // New tables are added first, so the test below checks only CheckDatabaseChanges.
  CheckNewTables(*database);
  // Another running copy holds its user's lock.
  auto station = Database::open(directory());
  db::Table userLock(station, QStringLiteral("UserLock"));
  userLock.open();
  userLock.insert();
  userLock.setValue(QStringLiteral("UserID"), QStringLiteral("ann"));
  userLock.post();
  // The row is left in edit, neither posted nor cancelled, so this second connection keeps holding
  // it while the upgrade is tried.
  userLock.edit();

  // The change steps must refuse with ErrUpgradeWhileInUse. Release must still lack Hidden, so no
  // step touched the tables.
  try {
    CheckDatabaseChanges(database, {});
    FAIL() << "a step ran while another station had the tables open";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrUpgradeWhileInUse);
  }
  EXPECT_FALSE(database->tableDef(QStringLiteral("Release")).field(QStringLiteral("Hidden")));

  // Cancelling the edit releases the row. The next check then runs steps, and Release gains
  // Hidden.
  userLock.cancel();
  EXPECT_FALSE(CheckDatabaseChanges(database, {}).isEmpty());
  EXPECT_TRUE(database->tableDef(QStringLiteral("Release")).field(QStringLiteral("Hidden")));
}

}  // namespace
