// The release setup without its window: the list rules, and OK of the release editor
// on a real data directory, with its checks in order and its one transaction.

#include "data/data_access.h"
#include "structure/release_setup.h"
#include "tests/structure/release_fixture.h"

namespace {

// Expected texts of the refusals and warnings. Each one is compared whole against the recorded
// messages, so any change of wording breaks these tests.
const QString AccessText =
    QStringLiteral("You do not have access rights to this product and cannot add a new release to it.");
const QString NamesText = QStringLiteral("You must enter a Product and Release.");
const QString DuplicateText = QStringLiteral("That Product and Release already exists.");
const QString EmptyListText =
    QStringLiteral("There are no entries in this list.  You must have at least one entry in this list.");
const QString TooLongText = QStringLiteral(
    "One or more of the entries in this list exceeds 20 characters.  Please make sure each entry in this list is 20 "
    "characters or less.");
const QString QuoteText = QStringLiteral("Entries in this list cannot contain the single quote character.");
const QString StatusText =
    QStringLiteral("The current Release Status is no longer valid.  Please select another status.");
const QString ListsEditedText = QStringLiteral(
    "You have edited the Status, Nature, or Severity options for this release.\nIf you have added new options to any "
    "of these lists, you must manually update any view filter or \nreport definitions to include the new options or "
    "some defects may not appear.");

// One character past the 20-character limit in TooLongText. A 20-character entry passes.
const QString Long21 = QString(21, u'x');

TEST(ReleaseLists, BlankEntriesGoAndTheEntryFoundLastNamesTheProblem) {
  // Entries that are empty or only whitespace, tab included, are dropped. Kept entries are not
  // trimmed, so " a " stays as it is.
  EXPECT_EQ(ScrunchList({" a ", "", "  ", "\t", "b"}), (QStringList{" a ", "b"}));

  const struct {
    QStringList entries;
    ListProblem problem;
  } cases[] = {
      {{"", "   "}, ListProblem::NoEntries},
      {{QString(20, u'x'), "Fine"}, ListProblem::None},
      {{"Fine", Long21}, ListProblem::EntryTooLong},
      {{"Don't", "Fine"}, ListProblem::SingleQuote},
      {{"It's", Long21}, ListProblem::EntryTooLong},
      {{Long21, "It's"}, ListProblem::SingleQuote},
      {{Long21 + "'"}, ListProblem::SingleQuote},
  };
  // Each list is scrunched before the check, so {"", "   "} becomes empty and gives NoEntries.
  for (const auto &c : cases)
    EXPECT_EQ(CheckReleaseList(ScrunchList(c.entries)), c.problem) << c.entries.join('|').toStdString();
  EXPECT_EQ(ListProblemText(ListProblem::NoEntries), EmptyListText);
  EXPECT_EQ(ListProblemText(ListProblem::EntryTooLong), TooLongText);
  EXPECT_EQ(ListProblemText(ListProblem::SingleQuote), QuoteText);
}

class ReleaseListCommands : public ::testing::Test {
protected:
  // Fills the default lists that the default commands below copy from.
  void SetUp() override { FillCustomLists(); }

  // Every value list and colour list holds something other than the defaults, so each test can see
  // which lists a command touched.
  static ReleaseLists ownLists() {
    ReleaseLists lists;
    lists.productStatus = {"Open"};
    lists.programStatus = {"Built"};
    lists.defectStatus = {"New"};
    lists.nature = {"Bug"};
    lists.severity = {"Low", "High"};
    lists.productColor = {"3"};
    lists.programColor = {"1"};
    lists.statusColor = {"2"};
    lists.natureColor = {"4"};
    lists.severityColor = {"9", "12"};
    return lists;
  }
};

TEST_F(ReleaseListCommands, DefaultListKeepsTheColoursAndDefaultAllEmptiesThem) {
  ReleaseLists lists = ownLists();
  // The default for one page replaces only that list. Its colours and the other lists stay.
  ApplyDefaultList(lists, ReleaseListPage::DefectSeverity);
  EXPECT_EQ(lists.severity, (QStringList{"Minor", "Moderate", "Critical"}));
  EXPECT_EQ(lists.severityColor, (QStringList{"9", "12"}));
  EXPECT_EQ(lists.nature, QStringList{"Bug"});

  // The all-lists default replaces every value list and empties four colour lists, but leaves
  // productColor alone.
  ApplyDefaultLists(lists);
  EXPECT_EQ(lists.productStatus, (QStringList{"Pending", "Approved"}));
  EXPECT_EQ(lists.nature, (QStringList{"Research", "Defect", "Enhancement", "Documentation"}));
  EXPECT_EQ(lists.defectStatus.size(), 10);
  for (const auto *colors : {&lists.programColor, &lists.statusColor, &lists.natureColor, &lists.severityColor})
    EXPECT_TRUE(colors->isEmpty());
  EXPECT_EQ(lists.productColor, QStringList{"3"});  // kept with the record
}

TEST_F(ReleaseListCommands, CopyingAListReplacesThatListAndItsColoursOnly) {
  ReleaseLists source;
  source.productStatus = {"Alpha", "Beta"};
  source.nature = {"Crash", " ", "Typo"};
  source.natureColor = {"5", "6"};
  source.productColor = {"7"};
  source.severity = {"S1"};
  source.severityColor = {"8"};

  ReleaseLists lists = ownLists();
  // Only the nature list and its colours are replaced. The copied list is scrunched, so " " is
  // dropped while both colours arrive.
  CopyReleaseList(lists, source, ReleaseListPage::DefectNature);
  ReleaseLists expected = ownLists();
  expected.nature = {"Crash", "Typo"};
  expected.natureColor = {"5", "6"};
  EXPECT_EQ(lists.nature, expected.nature);
  EXPECT_EQ(lists.natureColor, expected.natureColor);
  EXPECT_EQ(lists.severity, expected.severity);
  EXPECT_EQ(lists.severityColor, expected.severityColor);
  EXPECT_EQ(lists.defectStatus, expected.defectStatus);

  // The release status page copies the status list but not productColor.
  CopyReleaseList(lists, source, ReleaseListPage::ReleaseStatus);
  EXPECT_EQ(lists.productStatus, (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(lists.productColor, QStringList{"3"});

  // Copying every list replaces severity and its colours and empties the program status lists,
  // since the source has none. productColor still stays.
  CopyReleaseLists(lists, source);
  EXPECT_EQ(lists.severity, QStringList{"S1"});
  EXPECT_EQ(lists.severityColor, QStringList{"8"});
  EXPECT_TRUE(lists.programStatus.isEmpty());
  EXPECT_TRUE(lists.programColor.isEmpty());
  EXPECT_EQ(lists.productColor, QStringList{"3"});
}

TEST(ReleaseStatus, KeptWhenStillListedElseTheFirstLine) {
  // A status still in the list is kept. Otherwise the first line is chosen, and an empty list
  // gives an empty status.
  EXPECT_TRUE(ChooseReleaseStatus("Approved", {"Pending", "Approved"}).kept);
  const ReleaseStatusChoice replaced = ChooseReleaseStatus("Open", {"Pending", "Approved"});
  EXPECT_FALSE(replaced.kept);
  EXPECT_EQ(replaced.status, "Pending");
  EXPECT_EQ(ChooseReleaseStatus("", {}).status, "");
  // The closing sentence of the message depends on whether the status was kept.
  EXPECT_TRUE(ReleaseStatusChangedText(true).endsWith(
      "Please verify that the status which is currently displayed for this release is correct."));
  EXPECT_TRUE(ReleaseStatusChangedText(false).endsWith(
      "Please select the proper status for this release from the new list."));
}

class SaveReleaseTest : public ReleaseFixture {
protected:
  // An entry that passes every check for a user with access to Tracker, as long as Tracker 2.0 is
  // not stored yet.
  ReleaseEntry validEntry() {
    ReleaseEntry entry;
    entry.product = "Tracker";
    entry.release = "2.0";
    entry.status = "Pending";
    entry.description = "Spring release";
    entry.startDate = "3/4/2001";
    entry.lists = DefaultReleaseLists();
    return entry;
  }

  // Clears the recorded messages first, so ui.texts() holds only this save's messages. The
  // callback counts how many times SaveRelease brings the views up to date.
  ReleaseSaveOutcome save(ReleaseEntry &entry, bool isNew, bool listsChanged = false) {
    ui.clearRecord();
    return SaveRelease(releaseTbl, isNew, entry, listsChanged, [this] { ++viewsApplied; });
  }

  int viewsApplied = 0;
};

// Each OK stops at the first check that fails, the record still pending and nothing
// stored; the list check and the status check both speak, and a status the list lacks
// becomes its first line, so the next OK saves.
TEST_F(SaveReleaseTest, ChecksComeInOrderAndEachRefusalLeavesTheRecordPending) {
  // The user may work only on Tracker, so the first save, for "Elsewhere", is refused for access.
  signIn({"Tracker"});
  // Gives the duplicate check a stored release to collide with.
  addRelease("Tracker", "1.0");
  releaseTbl.insert();
  ReleaseEntry entry = validEntry();
  entry.product = "Elsewhere";
  entry.release.clear();
  entry.status.clear();
  entry.startDate = "13/45/2001";
  entry.lists.programStatus = {"", "  "};
  entry.lists.defectStatus = {"It's", Long21};
  entry.lists.severity = {"Minor", "Don't"};

  // The steps follow the order the checks run in. Each correction fixes only its own fault, so the
  // next save stops at the next check. The fifth save also shows the status message, because the
  // status was cleared. That save sets the status to the first line, so no later step needs to
  // correct it.
  const struct {
    QStringList messages;
    std::function<void()> correction;
  } steps[] = {
      {{AccessText}, [&] { entry.product = "Tracker"; }},
      {{"13/45/2001 is not a valid date."}, [&] { entry.startDate = "3/4/2001"; }},
      {{NamesText}, [&] { entry.release = "1.0"; }},
      {{DuplicateText}, [&] { entry.release = "2.0"; }},
      {{EmptyListText, StatusText}, [&] { entry.lists.programStatus = {"Pending"}; }},
      {{TooLongText}, [&] { entry.lists.defectStatus = {"New"}; }},
      {{QuoteText}, [&] { entry.lists.severity = {"Minor"}; }},
  };
  for (const auto &step : steps) {
    const ReleaseSaveOutcome outcome = save(entry, true);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(ui.texts(), step.messages);
    EXPECT_EQ(releaseTbl.state(), db::EditState::Insert);
    EXPECT_FALSE(ReleaseExists(database, "Tracker", "2.0"));
    step.correction();
  }

  ui.clearRecord();
  EXPECT_TRUE(save(entry, true).saved);
  EXPECT_TRUE(ui.texts().isEmpty());
  EXPECT_EQ(storedField("Tracker", "2.0", "ProdStatus"), "Pending");
  // Memo lists are stored with each line ending in "\r\n".
  EXPECT_EQ(storedField("Tracker", "2.0", "StatusList"), "New\r\n");
  EXPECT_EQ(storedField("Tracker", "2.0", "StartDate"), "3/4/2001");
}

TEST_F(SaveReleaseTest, AFailedListShowsItsPageAndAnUnchosenStatusBecomesTheFirstLine) {
  signIn();
  releaseTbl.insert();
  ReleaseEntry entry = validEntry();
  entry.status.clear();
  entry.lists.nature = {" ", ""};

  // SaveRelease changes the entry it is given. The status becomes the first line, "Pending", and
  // the blank nature list is scrunched to empty. The outcome names the page whose list failed.
  const ReleaseSaveOutcome outcome = save(entry, true);
  EXPECT_EQ(outcome.failedList, ReleaseListPage::DefectNature);
  EXPECT_TRUE(outcome.statusReset);
  EXPECT_EQ(entry.status, "Pending");
  EXPECT_TRUE(entry.lists.nature.isEmpty());
}

TEST_F(SaveReleaseTest, ANewReleaseIsStoredWithItsSeverityOrderAndDefaultNotificationRules) {
  signIn();
  releaseTbl.insert();
  ReleaseEntry entry = validEntry();
  entry.hidden = true;
  entry.notes = "Notes";
  entry.responsible1 = "Ann";
  entry.deliveryDate = "";
  entry.lists.natureColor = {"9", "12"};

  ASSERT_TRUE(save(entry, true).saved);
  EXPECT_EQ(releaseTbl.state(), db::EditState::Browse);
  // After the save, the table is in Browse on the new record.
  EXPECT_EQ(releaseTbl.asString("Release"), "2.0");  // the new release is current
  EXPECT_EQ(storedField("Tracker", "2.0", "Hidden"), "True");
  EXPECT_EQ(storedField("Tracker", "2.0", "Responsible1"), "Ann");
  EXPECT_EQ(storedField("Tracker", "2.0", "DeliveryDate"), "");
  EXPECT_EQ(storedField("Tracker", "2.0", "NatureColor"), "9\r\n12\r\n");
  // Severity order rows are numbered from 1 in the order of the severity list.
  EXPECT_EQ(sevOrderRows("Tracker", "2.0"), (QStringList{"Minor=1", "Moderate=2", "Critical=3"}));
  // Rules with an empty Program belong to the release itself. A new release gets ten of them.
  db::Query rules(database, "Select Status From Notify Where (Product = 'Tracker') and (Release = '2.0') and "
                            "(Program = '')");
  rules.open();
  EXPECT_EQ(rules.recordCount(), 10);
  EXPECT_EQ(viewsApplied, 0);
}

// The severity order is rebuilt on every save, and only the release's own rows go;
// lists changed since the editor opened warn and bring the view up to date.
TEST_F(SaveReleaseTest, SavingAnExistingReleaseRewritesItsSeverityOrder) {
  signIn();
  // The quote in the product name checks that the severity order rows are found and replaced for a
  // quoted name.
  addRelease("O'Neil", "1.0",
             {{"ProductList", "Pending\r\n"}, {"ProdStatus", "Pending"}, {"ProgStatusList", "Built\r\n"},
              {"StatusList", "New\r\n"}, {"NatureList", "Bug\r\n"}, {"SeverityList", "Low\r\nHigh\r\n"}});
  addRelease("O'Neil", "2.0");
  // Seeds an old row that the save must replace, and a row of another release that must survive.
  database->execute("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('O''Neil', '1.0', 'Old', 1)");
  database->execute("INSERT INTO SevOrder (Product, Release, Severity, SevSort) VALUES ('O''Neil', '2.0', 'Kept', 1)");
  ASSERT_TRUE(releaseTbl.findKey({"O'Neil", "1.0"}));
  releaseTbl.edit();
  // Fills the entry from the current record, so every list matches what is stored.
  ReleaseEntry entry = ReadReleaseEntry(releaseTbl);
  entry.description = "Changed";

  ASSERT_TRUE(save(entry, false).saved);
  EXPECT_EQ(sevOrderRows("O'Neil", "1.0"), (QStringList{"Low=1", "High=2"}));
  EXPECT_EQ(sevOrderRows("O'Neil", "2.0"), QStringList{"Kept=1"});
  EXPECT_EQ(storedField("O'Neil", "1.0", "Description"), "Changed");
  EXPECT_TRUE(ui.texts().isEmpty());
  EXPECT_EQ(viewsApplied, 0);

  // The save left the table in Browse, so it is put back into Edit before the second save.
  releaseTbl.edit();
  entry.lists.severity = {"High", "Low"};
  // With listsChanged set, the save warns about views and filters and calls the callback once.
  ASSERT_TRUE(save(entry, false, true).saved);
  EXPECT_EQ(sevOrderRows("O'Neil", "1.0"), (QStringList{"High=1", "Low=2"}));
  EXPECT_EQ(ui.texts(), QStringList{ListsEditedText});
  EXPECT_EQ(viewsApplied, 1);
  db::Query rules(database, "Select * From Notify");
  rules.open();
  EXPECT_TRUE(rules.isEmpty());  // an existing release keeps the rules it has
}

// Whatever fails while the record is written, the old record and its old severity
// order stay whole, and the record is still there to correct and save.
TEST_F(SaveReleaseTest, AFailedPostLeavesTheOldRecordAndSeverityOrderWhole) {
  signIn();
  addRelease("Tracker", "2.0",
             {{"ProductList", "Pending\r\n"}, {"ProdStatus", "Pending"}, {"ProgStatusList", "Built\r\n"},
              {"StatusList", "New\r\n"}, {"NatureList", "Bug\r\n"}, {"SeverityList", "Low\r\nHigh\r\n"}});
  // Stores Low=1 and High=2, the order the failed save must leave untouched.
  PopulateSevOrderTable(database, "Tracker", "2.0", {"Low", "High"});
  ASSERT_TRUE(releaseTbl.findKey({"Tracker", "2.0"}));
  releaseTbl.edit();
  ReleaseEntry entry = ReadReleaseEntry(releaseTbl);
  entry.lists.severity = {"Minor", "Major", "Critical"};
  entry.description = QString(41, u'd');  // wider than the field: the post is refused

  // The engine's error comes out of SaveRelease as an exception, not as an outcome.
  try {
    save(entry, false);
    ADD_FAILURE() << "the post was not refused";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrFieldTooLong);
  }
  EXPECT_EQ(sevOrderRows("Tracker", "2.0"), (QStringList{"Low=1", "High=2"}));
  EXPECT_EQ(storedField("Tracker", "2.0", "SeverityList"), "Low\r\nHigh\r\n");
  // The record is still in Edit, so the corrected entry can be saved on the same table.
  EXPECT_EQ(releaseTbl.state(), db::EditState::Edit);

  entry.description = "Fits";
  ASSERT_TRUE(save(entry, false).saved);
  EXPECT_EQ(sevOrderRows("Tracker", "2.0"), (QStringList{"Minor=1", "Major=2", "Critical=3"}));
  EXPECT_EQ(storedField("Tracker", "2.0", "Description"), "Fits");
}

TEST_F(SaveReleaseTest, AReleaseDeletedByAnotherUserWhileEditedKeepsItsSeverityOrder) {
  signIn();
  addRelease("Tracker", "2.0", {{"ProductList", "Pending\r\n"}, {"ProdStatus", "Pending"}});
  PopulateSevOrderTable(database, "Tracker", "2.0", {"Low", "High"});
  ASSERT_TRUE(releaseTbl.findKey({"Tracker", "2.0"}));
  releaseTbl.edit();
  ReleaseEntry entry = validEntry();
  // Deletes the record under the editing handle, the way another user would. The save then throws,
  // and the release's severity order rows stay.
  database->execute("DELETE FROM Release WHERE Product = 'Tracker'");

  EXPECT_THROW(save(entry, false), db::EngineError);
  EXPECT_EQ(sevOrderRows("Tracker", "2.0"), (QStringList{"Low=1", "High=2"}));
}

}  // namespace
