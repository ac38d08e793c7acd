/*
 * Checks the required-field names, the check that names the first missing field, and the store
 * that keeps one list per product, release and status in the ReqdFlds table. A setup holds the
 * record of the status it has selected, so a second setup on the same release cannot select that
 * status while the first holds it.
 */
#include "defects/required_fields.h"

#include "defect_fixture.h"
#include "defects/defect_fields.h"

TEST(RequiredFieldsTest, EveryNameStandsForAControlOfTheEditor) {
  // The names come already sorted, and each maps through RequiredFieldControl to a control of the
  // editor.
  EXPECT_EQ(RequiredFieldNames().size(), 35);
  QStringList sorted = RequiredFieldNames();
  sorted.sort();
  EXPECT_EQ(sorted, RequiredFieldNames());
  for (const QString &name : RequiredFieldNames())
    EXPECT_NE(FindDefectControl(RequiredFieldControl(name)), nullptr) << name.toStdString();
}

// The check walks the required list in its own order; blank text counts as missing, names match
// without regard to case, and the answer is the name's own spelling, so "origin file time" reports
// "Origin File Time".
TEST(RequiredFieldsTest, TheCheckNamesTheFirstMissingInItsOwnOrder) {
  const struct {
    QStringList required;
    QString missing;  // empty: nothing missing
  } cases[] = {
      {{}, ""},
      {{"Defect File Size", "Defect File Time"}, "Defect File Time"},
      {{"Origin File Size", "origin file time"}, "Origin File Time"},
      {{"Correction File Time", "Correction File Size"}, "Correction File Size"},
      {{"Summary", "Hardware Type"}, "Hardware Type"},
      {{"Priority"}, ""},
  };
  // Every control is empty except Priority, which never is.
  const auto text = [](const QString &control) { return control == "Priority" ? QString("1") : QString("  "); };
  // value_or maps "nothing missing" to the empty string used in the table.
  for (const auto &c : cases)
    EXPECT_EQ(CheckRequiredFields(c.required, text).value_or(QString()), c.missing) << c.required.join(",").toStdString();
}

class RequiredFieldsStoreTest : public DefectFixture {};

TEST_F(RequiredFieldsStoreTest, AStatusWithoutARowRequiresNothing) {
  insert("ReqdFlds", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Status", "Fixed"},
                      {"ReqdFields", MemoText({"Programmer", "Actual Fix Date"})}});
  EXPECT_EQ(ReadRequiredFields(database, "Tracker", "2.0", "Fixed"), QStringList({"Programmer", "Actual Fix Date"}));
  // A status with no ReqdFlds row requires nothing.
  EXPECT_TRUE(ReadRequiredFields(database, "Tracker", "2.0", "Open").isEmpty());
}

TEST_F(RequiredFieldsStoreTest, TheSetupKeepsARecordForEveryStatusSelectedAndHoldsItWhileSelected) {
  insert("ReqdFlds", {{"Product", "Tracker"}, {"Release", "2.0"}, {"Status", "Fixed"},
                      {"ReqdFields", MemoText({"summary"})}});
  RequiredFieldsSetup setup(database, "Tracker", "2.0");
  EXPECT_EQ(setup.statuses(), QStringList({"Open", "Fixed"}));
  EXPECT_TRUE(setup.select("Open").isEmpty());
  // Stores the list for the selected status, Open; selecting Fixed then switches to its stored
  // list.
  setup.store({"Tester", "Actual Fix Date"});
  EXPECT_EQ(setup.select("Fixed"), QStringList({"summary"}));
  {
    RequiredFieldsSetup other(database, "Tracker", "2.0");
    // Fixed is held by the first setup, so the second gets the engine error and has nothing
    // selected.
    EXPECT_THROW(other.select("Fixed"), db::EngineError);
    EXPECT_TRUE(other.selected().isEmpty());
  }
  // Storing an empty list for Fixed empties it but keeps its row, so the table still has two rows.
  setup.store({});
  // The stored list comes back sorted.
  EXPECT_EQ(ReadRequiredFields(database, "Tracker", "2.0", "Open"), QStringList({"Actual Fix Date", "Tester"}));
  EXPECT_TRUE(ReadRequiredFields(database, "Tracker", "2.0", "Fixed").isEmpty());
  EXPECT_EQ(count("Select Count(*) from ReqdFlds"), 2);
}
