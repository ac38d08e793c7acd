// The view editor and selector on a real data directory: what the editor's commands
// leave in its lists, the save check, and the records the selector writes.

#include "data/conversion_errors.h"
#include "data/dates.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"
#include "views/view_editor.h"
#include "views/view_selector.h"
#include "views/view_store.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Works on one release, Tracker 2.0, whose record holds four value lists. It has two people, a
// group in 2.0 and a group in 1.0, and one customer. The scripted UI services record the texts
// shown, the questions asked and the answers given.
class ViewEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The release's value lists are stored as memo texts in its record. They are what the editor
    // offers in its list pages.
    InsertRecord(dir.database(), "Release",
                 {{"Product", "Tracker"},
                  {"Release", "2.0"},
                  {"ProgStatusList", MemoText({"Active", "Retired"})},
                  {"StatusList", MemoText({"Open", "Fixed", "Closed"})},
                  {"NatureList", MemoText({"Bug", "Wish"})},
                  {"SeverityList", MemoText({"High", "Low"})}});
    InsertRecord(dir.database(), "Resource", {{"ResourceName", "Zoe"}});
    InsertRecord(dir.database(), "Resource", {{"ResourceName", "Adam"}});
    InsertRecord(dir.database(), "GroupHdr", {{"Product", "Tracker"}, {"Release", "2.0"}, {"GroupName", "Hot"}});
    // A group of another release, so the tests can show that only 2.0's groups are offered.
    InsertRecord(dir.database(), "GroupHdr", {{"Product", "Tracker"}, {"Release", "1.0"}, {"GroupName", "Old"}});
    InsertRecord(dir.database(), "Customer", {{"Customer", "Acme"}});
  }

  // Each call builds a new editor from choices read freshly from the database.
  ViewEditor editor() const { return ViewEditor(ReadViewEditorChoices(dir.database(), "Tracker", "2.0")); }
  ViewSelector selector(const QString &active = {}) const {
    return ViewSelector(dir.database(), "Tracker", "2.0", active);
  }
  // Counts every stored view, of every product and release.
  int viewCount() const {
    db::Query q(dir.database(), "Select Count(*) AS N from Filters");
    q.open();
    return int(q.asInteger("N"));
  }

  TempDataDirectory dir;
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
};

TEST_F(ViewEditorTest, TheBoxesOfferTheReleasesChoices) {
  const ViewEditorChoices c = ReadViewEditorChoices(dir.database(), "Tracker", "2.0");
  EXPECT_EQ(c.defectStatus, (QStringList{"Open", "Fixed", "Closed"}));
  // The people list begins with two fixed entries. The order of the rest is not checked, so it is
  // compared as a set.
  EXPECT_EQ(c.people.mid(0, 2), (QStringList{"(anyone)", "(no one)"}));
  EXPECT_EQ(QSet<QString>(c.people.begin() + 2, c.people.end()), (QSet<QString>{"Zoe", "Adam"}));
  EXPECT_EQ(c.groups, (QStringList{"(any group)", "Hot"}));
  EXPECT_EQ(c.customers, (QStringList{"(any customer)", "Acme"}));
}

TEST_F(ViewEditorTest, SelectAllAndDeselectAllResetEverything) {
  ViewEditor e = editor();
  // Values are moved away from their defaults so DeselectAll has something to reset.
  e.criteria().minPriority = 7;
  e.criteria().summaryText = "x";
  e.setDateText(ViewDate::FixedFrom, "1/2/2024");
  e.setSortField(0, "Priority");
  e.setSortDescending(0, true);

  e.DeselectAll();
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).chosen, QStringList{});
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).available, (QStringList{"Open", "Fixed", "Closed"}));
  EXPECT_EQ(e.criteria().assignedTo, "(no one)");
  EXPECT_EQ(e.criteria().testedBy, "(no one)");
  EXPECT_EQ(e.criteria().groupName, "(any group)");
  EXPECT_EQ(e.criteria().minPriority, 1);
  EXPECT_EQ(e.criteria().summaryText, "");
  EXPECT_EQ(e.dateText(ViewDate::FixedFrom), "");
  // The sort returns to "(none)", and descending cannot be set for it.
  EXPECT_EQ(e.criteria().sort[0], (ViewSortField{"(none)", false}));
  EXPECT_FALSE(e.descendingEnabled(0));

  // SelectAll moves every value into chosen and sets the person back to "(anyone)".
  e.SelectAll();
  EXPECT_EQ(e.list(ViewListTab::Severity).chosen, (QStringList{"High", "Low"}));
  EXPECT_EQ(e.list(ViewListTab::Severity).available, QStringList{});
  EXPECT_EQ(e.criteria().assignedTo, "(anyone)");
}

TEST_F(ViewEditorTest, MovingValuesAppendsThemAndNeverTwice) {
  ViewEditor e = editor();
  e.DeselectAll();
  // "Nowhere" is not a value of the list and is dropped. The others are added in the order given,
  // "Closed" before "Open", not in the list's own order.
  e.MoveToChosen(ViewListTab::DefectStatus, {"Closed", "Open", "Nowhere"});
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).chosen, (QStringList{"Closed", "Open"}));
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).available, QStringList{"Fixed"});
  e.MoveToChosen(ViewListTab::DefectStatus, {"Closed"});  // already chosen: stays once
  // A value moved back goes to the end of available, after "Fixed".
  e.MoveToAvailable(ViewListTab::DefectStatus, {"Closed"});
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).chosen, QStringList{"Open"});
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).available, (QStringList{"Fixed", "Closed"}));
}

TEST_F(ViewEditorTest, TheSaveCheckNamesTheFirstEmptyListInTabOrder) {
  ViewEditor e = editor();
  EXPECT_EQ(e.FirstEmptyList(), std::nullopt);
  e.DeselectAll();
  // After DeselectAll every list is empty, and the program status list comes first in tab order.
  EXPECT_EQ(e.FirstEmptyList(), ViewListTab::ProgramStatus);
  e.MoveToChosen(ViewListTab::ProgramStatus, {"Active"});
  e.MoveToChosen(ViewListTab::Nature, {"Bug"});
  // Program status and nature now have a value each, so defect status is the first list still
  // empty.
  EXPECT_EQ(e.FirstEmptyList(), ViewListTab::DefectStatus);
  EXPECT_EQ(ViewEditor::EmptyListWarning(ViewListTab::DefectStatus), "You must select at least one Defect Status.");
  // There is no 31st month, so Result throws a ConversionError that names the text as typed.
  e.setDateText(ViewDate::ReportedTo, "31/31/2024");
  try {
    e.Result();
    ADD_FAILURE() << "a date that is none was taken";
  } catch (const ConversionError &error) {
    EXPECT_EQ(error.text(), "31/31/2024 is not a valid date.");
  }
  // A release without program statuses has nothing to choose there: the view can be saved.
  ViewEditorChoices none = editor().choices();
  // A copy of the release's choices with no program statuses. After SelectAll that list stays
  // empty, yet it is not reported.
  none.programStatus.clear();
  ViewEditor without(none);
  without.SelectAll();
  EXPECT_EQ(without.FirstEmptyList(), std::nullopt);
}

TEST_F(ViewEditorTest, AStoredViewLoadsAgainstTheReleasesCurrentLists) {
  // Dates are shown as M/d/yyyy here, so 4 March 2024 reads "3/4/2024".
  const FixedUserFormats formats("M/d/yyyy");
  ViewFilter stored;
  stored.defectStatus = {{"Open", "Gone"}, {"Closed"}};  // "Fixed" was added to the release since
  stored.assignedTo = "Adam";
  // A tester who is not among the people falls back to "(anyone)". A group of release 1.0 falls
  // back to "(any group)".
  stored.testedBy = "Left the company";
  stored.groupName = "Old";  // a group of another release
  stored.reported = {QDate(2024, 3, 4), QDate()};
  stored.sort = {{{"Severity", true}, {"Summary", true}, {"(none)", false}}};
  ViewEditor e = editor();
  e.Load(stored);
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).chosen, (QStringList{"Open", "Gone"}));
  EXPECT_EQ(e.list(ViewListTab::DefectStatus).available, (QStringList{"Fixed", "Closed"}));
  EXPECT_EQ(e.criteria().assignedTo, "Adam");
  EXPECT_EQ(e.criteria().testedBy, "(anyone)");
  EXPECT_EQ(e.criteria().groupName, "(any group)");
  EXPECT_EQ(e.dateText(ViewDate::ReportedFrom), "3/4/2024");
  EXPECT_EQ(e.criteria().sort[0], (ViewSortField{"Severity", true}));
  // "Summary" is not offered for sorting, so the box shows no choice and descending is off. Saving
  // then writes an empty name with ascending order.
  EXPECT_EQ(e.criteria().sort[1].name, "");  // no choice shown
  EXPECT_FALSE(e.descendingEnabled(1));
  // What is loaded is what is saved, the dates read back from their texts.
  const ViewFilter result = e.Result();
  // The empty end date goes through its text and back as a null date.
  EXPECT_EQ(result.reported, stored.reported);
  EXPECT_EQ(result.sort[1], (ViewSortField{"", false}));
}

TEST_F(ViewEditorTest, ANewViewIsAskedANameUntilOneWillDo) {
  ViewEditor e = editor();
  e.criteria().summaryText = "print";
  // Three answers are queued. Blanks are refused, 41 characters are one too many, and the padded
  // name is trimmed to "Printing".
  ui.queueText(QString("   "));
  ui.queueText(QString(41, 'x'));
  ui.queueText(QString("  Printing  "));
  ViewSelector s = selector();
  // No view is stored yet, so the commands on a selected view are off.
  EXPECT_FALSE(s.commandsEnabled());
  EXPECT_EQ(s.SaveNew(e.Result()), "Printing");
  EXPECT_EQ(ui.texts(), (QStringList{"You must enter a valid name for this view.",
                                     "A view name can be at most 40 characters long.  Please enter a shorter name."}));
  // The name is asked for three times, once for each queued answer.
  ASSERT_EQ(ui.inputs().size(), 3u);
  EXPECT_EQ(ui.inputs()[0].caption, "Save View");
  EXPECT_EQ(ui.inputs()[0].prompt, "Save View As:");
  EXPECT_EQ(s.names(), QStringList{"Printing"});
  EXPECT_TRUE(s.commandsEnabled());
  EXPECT_EQ(s.find("Printing")->summaryText, "print");

  // The same name again replaces that view; a cancelled question writes nothing.
  e.criteria().summaryText = "crash";
  ui.queueText(QString("Printing"));
  EXPECT_EQ(s.SaveNew(e.Result()), "Printing");
  EXPECT_EQ(s.find("Printing")->summaryText, "crash");
  // A queued nullopt stands for the user cancelling the question.
  ui.queueText(std::nullopt);
  EXPECT_EQ(s.SaveNew(e.Result()), std::nullopt);
  // A single row remains: the second save replaced "Printing", and the cancelled one wrote
  // nothing.
  EXPECT_EQ(viewCount(), 1);
}

TEST_F(ViewEditorTest, CustomizingWritesThatViewAndTellsWhenItIsActive) {
  ViewFilter first, second;
  first.summaryText = "one";
  second.summaryText = "two";
  WriteView(dir.database(), "Tracker", "2.0", "First", first);
  WriteView(dir.database(), "Tracker", "2.0", "Second", second);
  // The same name in release 1.0, to show that a save touches only 2.0's view.
  WriteView(dir.database(), "Tracker", "1.0", "First", second);

  // "Second" is the active view.
  ViewSelector s = selector("Second");
  ViewFilter changed = first;
  changed.onlyOverDue = true;
  // A view that is not active is written with no message, and false is returned.
  EXPECT_FALSE(s.SaveCustomized("First", changed));
  EXPECT_EQ(ui.texts(), QStringList{});
  EXPECT_EQ(s.find("First"), changed);
  EXPECT_EQ(s.find("Second"), second);
  EXPECT_EQ(FindViewFilter(dir.database(), "Tracker", "1.0", "First"), second);

  // Saving the active view returns true and shows the notice that the lists may change.
  EXPECT_TRUE(s.SaveCustomized("Second", changed));
  EXPECT_EQ(ui.texts(), QStringList{"You have changed the view which is currently active.  The contents of the program "
                                    "and/or defect detail browse lists may change as a result of the new criteria "
                                    "for this view."});
}

TEST_F(ViewEditorTest, AViewAnotherStationDeletedOrHoldsIsNeverWrittenOverAnother) {
  ViewFilter first, second;
  first.summaryText = "one";
  second.summaryText = "two";
  WriteView(dir.database(), "Tracker", "2.0", "First", first);
  WriteView(dir.database(), "Tracker", "2.0", "Second", second);
  ViewSelector s = selector();
  // A second station working on the same data directory, driven by commands.
  TestStation other(dir.path());

  // Deleted while its editor was open: written anew under its own name.
  ASSERT_EQ(other.run({"execute", "DELETE FROM Filters WHERE \"Filter Name\" = 'First'"}), "1");
  ViewFilter changed = first;
  changed.minPriority = 4;
  // The view is gone from the store, so it is written anew as "First", and "Second" is left as it
  // was.
  s.SaveCustomized("First", changed);
  EXPECT_EQ(s.find("First"), changed);
  EXPECT_EQ(s.find("Second"), second);

  // Held in edit by the other station: refused with the engine's warning, unchanged.
  ASSERT_EQ(other.run({"edit", "Filters", "Tracker", "2.0", "Second"}), "ok");
  EXPECT_FALSE(s.SaveCustomized("Second", changed));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  EXPECT_EQ(s.find("Second"), second);
}

TEST_F(ViewEditorTest, DeleteAsksFirst) {
  WriteView(dir.database(), "Tracker", "2.0", "It's mine", ViewFilter());
  ViewSelector s = selector();
  // The first question is answered No and the view stays. The second is answered Yes and it is
  // deleted. The same question, with the name in quotes, is asked both times.
  ui.queueAnswer(AskNo);
  EXPECT_FALSE(s.Delete("It's mine"));
  EXPECT_EQ(s.names(), QStringList{"It's mine"});
  ui.queueAnswer(AskYes);
  EXPECT_TRUE(s.Delete("It's mine"));
  EXPECT_EQ(ui.texts(), (QStringList{"Are you sure you want to delete \"It's mine\"?",
                                     "Are you sure you want to delete \"It's mine\"?"}));
  EXPECT_EQ(ui.messages()[0].kind, MessageKind::Warning);
  // The only view is gone, so the commands on a selected view are off again.
  EXPECT_FALSE(s.commandsEnabled());
}

}  // namespace
