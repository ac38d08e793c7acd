// The report customiser's data: its lists filled from an entry and the release, moving
// values, Select All and Deselect All, and storing an entry under its own or a new name
// while other stations hold entries.

#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/report_catalogue.h"
#include "reports/report_options_editor.h"
#include "tests/reports/small_release.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

namespace {

const QString Product = QStringLiteral("Sam's Shop");
const QString Release = QStringLiteral("1.0");
// The name of a built-in entry that CreateReports puts in the Reports table.
const QString Summary = QStringLiteral("*Release Summary");

class ReportOptionsEditorTest : public ::testing::Test {
protected:
  // Every test starts from the small release and its built-in report entries.
  ReportOptionsEditorTest() {
    InsertSmallRelease(db(), Product, Release);
    CreateReports(db(), Product, Release);
  }
  std::shared_ptr<db::Database> db() const { return data.database(); }
  // Read again on each call, so changes made to the release's lists during a test show up.
  ReleaseLists Lists() const { return ReadReleaseLists(db(), Product, Release); }

  // The entry's fields as stored now.
  QVariant Stored(const QString &name, const QString &field) const {
    // A fresh read-only table on each call, so the value is the row as stored at the moment of
    // asking.
    db::Table reports(db(), "Reports");
    reports.setReadOnly(true);
    reports.open();
    // A missing entry reads as a marker text instead of failing, so a comparison shows it plainly.
    if (!reports.findKey({Product, Release, name}))
      return QStringLiteral("(no entry)");
    return reports.value(field);
  }
  // Replaces the release's status list; like the small release, the memo ends each value with CR
  // LF.
  void SetReleaseStatuses(const QString &memo) {
    db::Table release(db(), "Release");
    release.open();
    ASSERT_TRUE(release.findKey({Product, Release}));
    release.edit();
    release.setValue("StatusList", memo);
    release.post();
  }

  TempDataDirectory data;
};

TEST_F(ReportOptionsEditorTest, SavedUnderItsOwnNameAndReopenedAfterTheReleaseGainedAStatus) {
  {
    // The block ends here so the entry is let go before it is reopened below.
    ReportEntryEdit entry(db(), Product, Release, Summary);
    ASSERT_TRUE(entry.editable());
    ReportOptionsEditor editor(Lists());
    editor.SetReportOptionFields(entry.entry());
    // From the built-in entry both statuses start chosen and none offered.
    EXPECT_EQ(editor.list(ReportOptionList::DefectStatus), (OfferedAndChosen{{}, {"Open", "Closed"}}));
    editor.MoveToOffered(ReportOptionList::DefectStatus, {"Closed"});
    editor.setPage(ReportSelections::Origin, false);
    editor.setSortBy("Severity");
    editor.setDescription("Open ones only");
    // Saving under the entry's own name writes back into this same entry.
    SaveOptions(entry, Summary, editor);
  }
  EXPECT_EQ(Stored(Summary, "Modifiable"), true);  // now deletable
  EXPECT_EQ(Stored(Summary, "ReportToPrint"), 10);
  // Lists are stored as memos with CR LF after each value: the chosen side in SChosen, the offered
  // side in SSelect.
  EXPECT_EQ(Stored(Summary, "SChosen"), "Open\r\n");
  EXPECT_EQ(Stored(Summary, "SSelect"), "Closed\r\n");
  EXPECT_EQ(Stored(Summary, "PrintOrigin"), false);
  EXPECT_EQ(Stored(Summary, "Description"), "Open ones only");

  // The release gains a status the entry has never stored.
  SetReleaseStatuses("Open\r\nClosed\r\nReopened\r\n");
  ReportEntryEdit entry(db(), Product, Release, Summary);
  ReportOptionsEditor editor(Lists());
  editor.SetReportOptionFields(entry.entry());
  // The new status joins the offered side after the one stored there, and the stored choice stays
  // chosen.
  EXPECT_EQ(editor.list(ReportOptionList::DefectStatus), (OfferedAndChosen{{"Closed", "Reopened"}, {"Open"}}));
  // The severities were never moved, so both stay chosen, while statuses, pages and sort come from
  // the saved entry.
  const ReportSelections selections = editor.SetGlobalReportOptions();
  EXPECT_EQ(selections.statuses, QStringList{"Open"});
  EXPECT_EQ(selections.severities, QStringList({"High", "Low"}));
  EXPECT_FALSE(selections.pages[ReportSelections::Origin]);
  EXPECT_EQ(selections.sortBy, "Severity");
  EXPECT_EQ(editor.description(), "Open ones only");
}

TEST_F(ReportOptionsEditorTest, MovingSkipsWhatTheOtherSideHoldsAndWhatTheSideLacks) {
  // A release list naming a value twice offers both; the second cannot join the first.
  SetReleaseStatuses("Open\r\nOpen\r\nClosed\r\n");
  struct Case {
    const char *what;
    QStringList toChosen;
    QStringList toOffered;
    OfferedAndChosen expected;
  };
  // A move to chosen appends and skips values the chosen side already holds, so one Open stays
  // offered; an unknown value is ignored; moving a value back leaves the offered side as it
  // started.
  const Case cases[] = {
      {"moves to the end, once", {"Closed", "Open", "Open"}, {}, {{"Open"}, {"Closed", "Open"}}},
      {"a value not offered stays out", {"Missing"}, {}, {{"Open", "Open", "Closed"}, {}}},
      {"and back", {"Closed"}, {"Closed"}, {{"Open", "Open", "Closed"}, {}}},
  };
  for (const Case &c : cases) {
    ReportOptionsEditor editor(Lists());
    // Starts with every value offered and none chosen.
    editor.DeselectAll();
    editor.MoveToChosen(ReportOptionList::DefectStatus, c.toChosen);
    editor.MoveToOffered(ReportOptionList::DefectStatus, c.toOffered);
    EXPECT_EQ(editor.list(ReportOptionList::DefectStatus), c.expected) << c.what;
  }
}

TEST_F(ReportOptionsEditorTest, SelectAllAndDeselectAllResetListsBoxesAndPriorities) {
  ReportOptionsEditor editor(Lists());
  editor.setSortBy("Priority");
  editor.setMinPriority(5);
  editor.setMaxPriority(7);
  editor.setColumn(ReportSelections::Groups, false);
  editor.setDescription("kept");

  // Deselect All empties every chosen list, clears every page and column box and widens the
  // priorities to 1 to 999, but keeps the sort.
  editor.DeselectAll();
  ReportSelections s = editor.SetGlobalReportOptions();
  EXPECT_EQ(editor.list(ReportOptionList::Severity), (OfferedAndChosen{{"High", "Low"}, {}}));
  EXPECT_EQ(editor.list(ReportOptionList::ProgramStatus), (OfferedAndChosen{{"Active"}, {}}));
  EXPECT_TRUE(s.statuses.isEmpty() && s.natures.isEmpty() && s.severities.isEmpty() && s.programStatuses.isEmpty());
  EXPECT_EQ(s.pages, (std::array<bool, 6>{}));
  EXPECT_EQ(s.columns, (std::array<bool, 8>{}));
  EXPECT_EQ(s.minPriority, 1);
  EXPECT_EQ(s.maxPriority, 999);
  EXPECT_EQ(s.sortBy, "Priority");  // the sort stays

  // Select All gives exactly the defaults built from the release lists and leaves the description
  // alone.
  editor.SelectAll();
  EXPECT_EQ(editor.SetGlobalReportOptions(), DefaultReportSelections(Lists()));
  EXPECT_EQ(editor.list(ReportOptionList::Nature), (OfferedAndChosen{{}, {"Bug"}}));
  EXPECT_EQ(editor.description(), "kept");

  editor.setSortBy("Defect; Delete From Defect");  // not a sort field: ignored
  // Reads back as Defect, not the text that was given.
  EXPECT_EQ(editor.sortBy(), "Defect");
  editor.setDescription(QString(300, QLatin1Char('x')));
  // A 300-character description is cut to ReportDescriptionLength.
  EXPECT_EQ(editor.description().size(), ReportDescriptionLength);
}

TEST_F(ReportOptionsEditorTest, SavingUnderANewNameAddsADeletableEntryAndLeavesTheOldOne) {
  // Kept to show that saving a copy leaves the built-in entry's stored choice untouched.
  const QVariant oldChosen = Stored(Summary, "SChosen");
  ReportEntryEdit entry(db(), Product, Release, Summary);
  ReportOptionsEditor editor(Lists());
  editor.SetReportOptionFields(entry.entry());
  editor.MoveToOffered(ReportOptionList::DefectStatus, {"Open"});
  // Saving under a new name creates Weekly from the edited options.
  SaveOptions(entry, "Weekly", editor);

  // The copy keeps the report code and is deletable and customisable, not detail-only.
  EXPECT_EQ(Stored("Weekly", "ReportToPrint"), 10);
  EXPECT_EQ(Stored("Weekly", "Modifiable"), true);
  EXPECT_EQ(Stored("Weekly", "Customize"), true);
  EXPECT_EQ(Stored("Weekly", "DetailOnly"), false);
  EXPECT_EQ(Stored("Weekly", "SChosen"), "Closed\r\n");
  // The built-in entry stays non-deletable.
  EXPECT_EQ(Stored(Summary, "Modifiable"), false);
  EXPECT_EQ(Stored(Summary, "SChosen"), oldChosen);

  // The old entry was let go, and saving over an existing entry edits it in place.
  ReportEntryEdit again(db(), Product, Release, Summary);
  ASSERT_TRUE(again.editable());
  editor.SelectAll();
  // Weekly already exists now, so its lists are replaced with those of Select All.
  SaveOptions(again, "Weekly", editor);
  EXPECT_EQ(Stored("Weekly", "SChosen"), "Open\r\nClosed\r\n");
}

TEST_F(ReportOptionsEditorTest, EntriesOtherStationsHoldAreNotChanged) {
  {
    // Creates Weekly from a fresh editor, which holds every status as chosen, before the other
    // station takes its locks.
    ReportEntryEdit weekly(db(), Product, Release, Summary);
    SaveOptions(weekly, "Weekly", ReportOptionsEditor(Lists()));
  }
  // Another station on the same data directory locks both entries.
  TestStation station(data.path());
  ASSERT_EQ(station.run({"lock", "record", "Reports", Product, Release, Summary}), "ok");
  ASSERT_EQ(station.run({"lock", "record", "Reports", Product, Release, "Weekly"}), "ok");

  ReportEntryEdit held(db(), Product, Release, Summary);
  // The entry still opens, but read-only, and gives the lock as its edit error.
  ASSERT_FALSE(held.editable());
  EXPECT_EQ(held.editError()->code(), db::ErrRecordLocked);
  ReportOptionsEditor editor(Lists());
  editor.SetReportOptionFields(held.entry());
  editor.DeselectAll();
  // True only when saving throws the record-locked error; saving without an error, or an engine
  // error with another code, counts as false.
  const auto saveFails = [&](const QString &name) {
    try {
      SaveOptions(held, name, editor);
    } catch (const db::EngineError &error) {
      return error.code() == db::ErrRecordLocked;
    }
    return false;
  };
  EXPECT_TRUE(saveFails(Summary));
  EXPECT_TRUE(saveFails("Weekly"));
  // Neither locked entry changed: the built-in stays non-deletable and Weekly keeps its full list.
  EXPECT_EQ(Stored(Summary, "Modifiable"), false);
  EXPECT_EQ(Stored("Weekly", "SChosen"), "Open\r\nClosed\r\n");

  // A read-only entry may still be copied under a name nobody holds.
  SaveOptions(held, "Monthly", editor);
  // The copy carries the editor's deselected lists, hence an empty SChosen, and the entry's report
  // code.
  EXPECT_EQ(Stored("Monthly", "SChosen").toString(), "");
  EXPECT_EQ(Stored("Monthly", "ReportToPrint"), 10);
}

TEST_F(ReportOptionsEditorTest, AMissingEntryCannotBeOpened) {
  try {
    // Construction itself throws for an entry that is not in the table, with the no-current-record
    // code and a message naming the entry.
    ReportEntryEdit entry(db(), Product, Release, "Gone");
    FAIL() << "opened a missing entry";
  } catch (const db::EngineError &error) {
    EXPECT_EQ(error.code(), db::ErrNoCurrentRecord);
    EXPECT_EQ(error.text(), "The report \"Gone\" no longer exists in this release.");
  }
}

}  // namespace
