// Report selections: their statements, their defaults and saved entries, and the catalogue's
// built-in entries.

#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/report_catalogue.h"
#include "reports/report_options.h"
#include "tests/reports/small_release.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

namespace {

const QString Product = QStringLiteral("Sam's Shop");
const QString Release = QStringLiteral("1.0");

// Each test gets a fresh data directory with the small release and no report entries until a test
// creates them.
class ReportOptionsTest : public ::testing::Test {
protected:
  ReportOptionsTest() {
    InsertSmallRelease(data.database(), Product, Release);
  }
  // Counts every row of the Reports table, whatever its product or release.
  int EntryCount() {
    db::Query query(data.database(), "Select * from Reports");
    query.open();
    return query.recordCount();
  }
  TempDataDirectory data;
};

TEST(MakeReportSQL, NarrowsByEveryChosenListAndQuotesValues) {
  // Values are quoted with doubled apostrophes; an empty list, an empty name or a defect number of
  // 0 adds no condition.
  ReportSelections s;
  s.statuses = {"A", "B's"};
  s.natures = {"Bug"};
  // An empty severity list adds no Severity condition.
  s.severities = {};
  s.programStatuses = {"Active"};
  s.minPriority = 2;
  s.maxPriority = 7;
  s.sortBy = "Error";
  EXPECT_EQ(MakeReportSQL("Defect", "P'1", "R", 42, "G'x", s),
            "Select Defect.* From Defect Where  Product in ('P''1') and Release in ('R') and Program in ('G''x')"
            " and Defect in (42) and Status  in ('A','B''s') and Nature  in ('Bug')"
            " and (Priority >= 2) and (Priority <= 7) Order By Error");
  // For the Program table only the program statuses narrow Status, and no nature, priority or sort
  // is added.
  EXPECT_EQ(MakeReportSQL("Program", "P", "", 0, "", s),
            "Select Program.* From Program Where  Product in ('P') and Status  in ('Active')");
  ReportSelections open;  // nothing chosen: every value; no priority bound below 1
  open.minPriority = 0;
  open.sortBy.clear();
  EXPECT_EQ(MakeReportSQL("Defect", "P", "", 0, "", open), "Select Defect.* From Defect Where  Product in ('P')");
}

TEST_F(ReportOptionsTest, StatementsRunAndPriorityBoundsAreInclusive) {
  // Defects with priorities 3, 5 and 9, plus one with no priority, all in program G.
  for (int priority : {3, 5, 9})
    InsertRecord(data.database(), "Defect",
                 {{"Product", Product}, {"Release", Release}, {"Program", "G"}, {"Defect", qint64(priority)},
                  {"Status", "Open"}, {"Nature", "Bug"}, {"Severity", "Low"}, {"Priority", priority}});
  InsertRecord(data.database(), "Defect",
               {{"Product", Product}, {"Release", Release}, {"Program", "G"}, {"Defect", qint64(11)},
                {"Status", "Open"}, {"Nature", "Bug"}, {"Severity", "Low"}});  // no priority
  struct Case {
    int min, max, rows;
  };
  // The range 3 to 5 matches 3 and 5, a reversed range matches nothing, and 1 to 999 matches all
  // four, including the one with no priority.
  for (const Case c : {Case{3, 5, 2}, Case{5, 3, 0}, Case{1, 999, 4}}) {
    // The release defaults choose every list value, so only the priority bounds narrow the rows.
    ReportSelections s = SetReportDefaultSelections(data.database(), Product, Release);
    s.minPriority = c.min;
    s.maxPriority = c.max;
    db::Query query(data.database(), MakeReportSQL("Defect", Product, Release, 0, "G", s));
    query.open();
    EXPECT_EQ(query.recordCount(), c.rows) << c.min << ".." << c.max;
  }
}

TEST_F(ReportOptionsTest, EntriesKeepTheirOptionsAndMissingOnesStartFromTheRelease) {
  CreateReports(data.database(), Product, Release);
  // CreateReports adds the catalogue's 18 built-in entries.
  EXPECT_EQ(EntryCount(), 18);
  const ReportSelections defaults = SetReportDefaultSelections(data.database(), Product, Release);
  EXPECT_EQ(defaults.statuses, QStringList({"Open", "Closed"}));
  // A fresh built-in entry and a name with no entry both load as the release defaults.
  EXPECT_EQ(LoadReportOptions(data.database(), Product, Release, "*Release Summary"), defaults);
  EXPECT_EQ(LoadReportOptions(data.database(), Product, Release, "No such entry"), defaults);

  db::Table reports(data.database(), "Reports");
  reports.open();
  ASSERT_TRUE(reports.findKey({Product, Release, "*Release Summary"}));
  // A built-in entry cannot be deleted but can be customised.
  EXPECT_FALSE(reports.asBoolean("Modifiable"));
  EXPECT_TRUE(reports.asBoolean("Customize"));
  reports.edit();
  ReportSelections saved = defaults;
  saved.statuses = {"Closed"};
  saved.pages[ReportSelections::Origin] = false;
  saved.sortBy = "Severity";
  // Writes into the record being edited; post then stores it.
  WriteReportOptions(reports, saved);
  reports.post();
  // The saved selections read back equal in every field.
  EXPECT_EQ(LoadReportOptions(data.database(), Product, Release, "*Release Summary"), saved);

  // A sort that is not one of the six never reaches a statement; unreadable priorities widen.
  reports.edit();
  reports.setValue("SortBy", "Defect; Delete From Defect");
  reports.setValue("MinPriority", QVariant());
  reports.post();
  const ReportSelections read = LoadReportOptions(data.database(), Product, Release, "*Release Summary");
  EXPECT_EQ(read.sortBy, "Defect");
  EXPECT_EQ(read.minPriority, 1);

  // A deleted built-in entry comes back; existing ones are left as they are.
  ASSERT_TRUE(reports.findKey({Product, Release, "*Release Status"}));
  reports.deleteRecord();
  CreateReports(data.database(), Product, Release);
  // The count is back to 18, and the customised entry kept its Closed-only choice.
  EXPECT_EQ(EntryCount(), 18);
  EXPECT_EQ(LoadReportOptions(data.database(), Product, Release, "*Release Summary").statuses,
            QStringList({"Closed"}));
}

TEST(ReportSelectionsTest, EmptyChosenListsLetEverythingThrough) {
  ReportSelections s;
  // An empty chosen list accepts any value.
  EXPECT_TRUE(ProgramMatchCriteria(s, "Any"));
  EXPECT_TRUE(SeveritySelected(s, "Any"));
  s.programStatuses = {"Active"};
  s.severities = {"High"};
  EXPECT_FALSE(ProgramMatchCriteria(s, "Retired"));
  EXPECT_FALSE(SeveritySelected(s, "Low"));
  EXPECT_TRUE(SeveritySelected(s, "High"));
  // Report 27 can be customised and report 26 cannot; the catalogue holds the same 18 built-ins
  // that CreateReports stores.
  EXPECT_TRUE(ReportIsCustomizable(27));
  EXPECT_FALSE(ReportIsCustomizable(26));
  EXPECT_EQ(BuiltInReports().size(), 18u);
}

}  // namespace
