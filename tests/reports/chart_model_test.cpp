/*
 * Tests the chart layer. MakeChartSQL must build its exact query text from the parts asked for.
 * CountChart must count defects in a temporary data directory into titled, footed, ordered and
 * coloured entries. The mark and legend texts follow the chosen style, and chart settings must
 * survive being written and read back. ChartCountTest seeds releases in SetUp, and its AddDefect
 * writes each defect together with an Origin row, because release bars count by origin release.
 * Out-of-range stored settings are checked to fall back one by one.
 */
#include "reports/chart_model.h"
#include "reports/chart_settings.h"
#include "reports/chart_sql.h"

#include "app/registry.h"
#include "app/settings.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/temp_data_directory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lists are severities, statuses and natures, in that order. The numbers in the cases below
// index them from 1, and 0 means no filter: severity 2 is 'Minor', status 1 is 'Open', nature 1 is
// 'Bug', nature 2 is "Customer's Wish".
const ChartLists Lists{{"Critical", "Minor"}, {"Open", "Closed"}, {"Bug", "Customer's Wish"}};

// Product is always matched. Release, Program, Status, Severity and Nature are each added only
// when given, in that fixed order, followed by Order By. Note the double spaces after "Where" and
// "Nature". `except` turns the nature's "=" into "<>", and the table name is used as given.
TEST(MakeChartSQLTest, EachPartAskedForAddsItsClause) {
  const struct {
    QString table, product, order;
    int nature, severity, status;
    QString program, release;
    bool except;
    QString expected;
  } cases[] = {
      {"Defect", "Tracker", {}, 0, 0, 0, {}, {}, false, "Select All * From Defect Where  Product = 'Tracker'"},
      {"Defect", "Tracker", {}, 0, 0, 0, {}, "1.0", false,
       "Select All * From Defect Where  Product = 'Tracker' and Release = '1.0'"},
      {"Defect", "Tracker", "Defect", 0, 2, 1, "App.exe", "1.0", false,
       "Select All * From Defect Where  Product = 'Tracker' and Release = '1.0' and Program = 'App.exe'"
       " and Status = 'Open' and Severity = 'Minor' Order By Defect"},
      {"Defect", "Tracker", {}, 1, 0, 0, {}, "1.0", false,
       "Select All * From Defect Where  Product = 'Tracker' and Release = '1.0' and Nature  = 'Bug'"},
      {"Defect", "Tracker", {}, 1, 0, 0, {}, "1.0", true,
       "Select All * From Defect Where  Product = 'Tracker' and Release = '1.0' and Nature  <> 'Bug'"},
      // Apostrophes in every value are doubled.
      {"Defect", "O'Neil's", {}, 2, 0, 0, "Bob's.exe", "1.0 'beta'", false,
       "Select All * From Defect Where  Product = 'O''Neil''s' and Release = '1.0 ''beta''' and Program = "
       "'Bob''s.exe' and Nature  = 'Customer''s Wish'"},
      {"Release", "Tracker", {}, 0, 0, 0, {}, {}, false, "Select All * From Release Where  Product = 'Tracker'"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MakeChartSQL(c.table, c.product, c.order, c.nature, c.severity, c.status, c.program, c.release, Lists,
                           c.except),
              c.expected);
}

// Tracker 1.0 and 2.0; severities Critical..Trivial, statuses Open/Closed/Deferred.
class ChartCountTest : public ::testing::Test {
protected:
  // Three Tracker releases, 1.0, 2.0 and 3.0, plus one release of another product. Only the
  // Tracker releases become bars, so 3.0 shows as a zero bar.
  void SetUp() override {
    for (const char *release : {"1.0", "2.0", "3.0"})
      InsertRecord(db(), "Release", {{"Product", "Tracker"}, {"Release", release}});
    InsertRecord(db(), "Release", {{"Product", "Other"}, {"Release", "9.0"}});
  }
  std::shared_ptr<db::Database> db() const { return dir.database(); }

  // Writes a Defect row and its Origin row. An empty originalRelease records the filing release as
  // the origin.
  void AddDefect(const QString &release, int number, const QString &severity, const QString &status,
                 const QString &nature, const QString &originalRelease = {}) {
    InsertRecord(db(), "Defect",
                 {{"Product", "Tracker"}, {"Release", release}, {"Program", "App.exe"}, {"Defect", number},
                  {"Severity", severity}, {"Status", status}, {"Nature", nature}});
    InsertRecord(db(), "Origin",
                 {{"Product", "Tracker"}, {"Release", release}, {"Program", "App.exe"}, {"Defect", number},
                  {"Original Release", originalRelease.isEmpty() ? release : originalRelease}});
  }

  // Asks for Tracker 1.0 with nature 0 (all natures). natureIndex, exceptNature and userColors
  // start off; the tests below switch them on one at a time. The colour "oops" is there to test a
  // value that is not a number.
  ChartRequest Request() const {
    ChartRequest request{"Tracker", "1.0", {}, 0, false, false};
    request.lists.severity = {"Critical", "Major", "Minor", "Trivial"};
    request.lists.severityColor = {"9", "oops", "11", "12"};
    request.lists.defectStatus = {"Open", "Closed", "Deferred"};
    request.lists.statusColor = {"2", "3", "4"};
    request.lists.nature = {"Bug", "Wish"};
    return request;
  }

  TempDataDirectory dir;
};

// The third value of each entry is its colour, by default the 1-based position in the list
// (Critical 1, Major 2, Minor 3). Entries are sorted by count, largest first. Trivial is dropped
// because 1.0 has none of it, and the 2.0 defect is not counted.
TEST_F(ChartCountTest, SeverityPieHasSlicesOnlyForCountsAboveZeroLargestFirst) {
  // 10 defects: 4 Critical, 5 Minor, 1 Major, none Trivial.
  int number = 1;
  for (int i = 0; i < 4; ++i)
    AddDefect("1.0", number++, "Critical", "Open", "Bug");
  for (int i = 0; i < 5; ++i)
    AddDefect("1.0", number++, "Minor", i < 2 ? "Closed" : "Open", i < 3 ? "Wish" : "Bug");
  AddDefect("1.0", number++, "Major", "Open", "Bug");
  AddDefect("2.0", number++, "Trivial", "Open", "Bug");  // another release

  ChartData pie = CountChart(db(), ChartView::Severity, Request());
  EXPECT_EQ(pie.title, QStringList{"Entries By Severity"});
  EXPECT_EQ(pie.foot, "Total Entries in This Release: 10");
  // Position colours unless the release's colours are asked for.
  EXPECT_EQ(pie.entries, (QList<ChartEntry>{{"Minor", 5, 3}, {"Critical", 4, 1}, {"Major", 1, 2}}));

  // With userColors set, each entry's colour comes from severityColor instead: Minor gets 11 and
  // Critical 9.
  ChartRequest custom = Request();
  custom.userColors = true;
  pie = CountChart(db(), ChartView::Severity, custom);
  // "oops" is no number: Major keeps its position's colour.
  EXPECT_EQ(pie.entries, (QList<ChartEntry>{{"Minor", 5, 11}, {"Critical", 4, 9}, {"Major", 1, 2}}));

  // natureIndex 1 is Bug. The bugs are 4 Critical, 2 Minor (i = 3 and 4) and 1 Major, which makes
  // 7. The title gains a line with that total, while the foot keeps the release's total of 10.
  ChartRequest bugs = Request();
  bugs.natureIndex = 1;
  pie = CountChart(db(), ChartView::Severity, bugs);
  EXPECT_EQ(pie.title, (QStringList{"Bug Entries By Severity", "Total Bug Entries in This Release: 7"}));
  EXPECT_EQ(pie.foot, "Total Entries in This Release: 10");
  EXPECT_EQ(pie.entries, (QList<ChartEntry>{{"Critical", 4, 1}, {"Minor", 2, 3}, {"Major", 1, 2}}));

  // The inverse keeps only the 3 Minor defects with the Wish nature.
  bugs.exceptNature = true;
  pie = CountChart(db(), ChartView::Severity, bugs);
  EXPECT_EQ(pie.entries, (QList<ChartEntry>{{"Minor", 3, 3}}));
  EXPECT_EQ(pie.title, (QStringList{"All Except Bug Entries By Severity",
                                    "Total All Except Bug Entries in This Release: 3"}));

  // Open counts 4 Critical, 3 Minor (i = 2, 3 and 4) and 1 Major, which makes 8; Closed counts 2.
  // Deferred has none and no slice. Status colours are positions 1 and 2.
  const ChartData status = CountChart(db(), ChartView::Status, Request());
  EXPECT_EQ(status.title, QStringList{"Entries By Status"});
  EXPECT_EQ(status.entries, (QList<ChartEntry>{{"Open", 8, 1}, {"Closed", 2, 2}}));
}

// Defect 1 is filed in 2.0 but originated in 1.0, so it counts for 1.0. That gives 1.0 two bars'
// worth (defects 1 and 3) and 2.0 one (defect 2). 3.0 stays as a zero bar, and bars have no foot.
TEST_F(ChartCountTest, ReleaseBarsCountByReleaseOfOriginAndKeepZeroBars) {
  AddDefect("2.0", 1, "Critical", "Open", "Bug", "1.0");  // reported against 1.0, filed in 2.0
  AddDefect("2.0", 2, "Minor", "Open", "Wish");
  AddDefect("1.0", 3, "Minor", "Open", "Bug");

  ChartData bars = CountChart(db(), ChartView::Release, Request());
  EXPECT_EQ(bars.title, QStringList{"Entries By Release"});
  EXPECT_TRUE(bars.foot.isEmpty());
  EXPECT_EQ(bars.entries, (QList<ChartEntry>{{"1.0", 2, 1}, {"2.0", 1, 2}, {"3.0", 0, 3}}));

  // natureIndex 2 is Wish. Only defect 2 is a Wish, and its origin is 2.0.
  ChartRequest wishes = Request();
  wishes.natureIndex = 2;
  wishes.exceptNature = true;  // not for bars: the nature is always matched
  bars = CountChart(db(), ChartView::Release, wishes);
  EXPECT_EQ(bars.title, QStringList{"Wish Entries By Release"});
  EXPECT_EQ(bars.entries, (QList<ChartEntry>{{"1.0", 0, 1}, {"2.0", 1, 2}, {"3.0", 0, 3}}));
}

// Release 3.0 has no defects, so the pie is empty, yet its foot still states a total of 0.
TEST_F(ChartCountTest, AnEmptyReleaseGivesAnEmptyPieWithItsTotal) {
  ChartRequest request = Request();
  request.release = "3.0";
  ChartData pie = CountChart(db(), ChartView::Status, request);
  EXPECT_TRUE(pie.entries.isEmpty());
  EXPECT_EQ(pie.foot, "Total Entries in This Release: 0");
  EXPECT_EQ(pie.sum(), 0);

  // With no status list at all the result is empty again, and a percentage of a zero total is
  // expected to read "0%".
  request.lists.defectStatus.clear();  // a release without statuses
  pie = CountChart(db(), ChartView::Status, request);
  EXPECT_TRUE(pie.entries.isEmpty());
  EXPECT_EQ(PercentText(0, pie.sum()), "0%");
}

// 300 severities with one defect each, plus a second defect for "300". All 300 become entries,
// "300" comes first with count 2 and position colour 300, and the sum is 301.
TEST_F(ChartCountTest, MoreThan255CategoriesAllCount) {
  ChartRequest request = Request();
  request.lists.severity.clear();
  for (int i = 1; i <= 300; ++i) {
    request.lists.severity << QString::number(i);
    AddDefect("1.0", i, QString::number(i), "Open", "Bug");
  }
  AddDefect("1.0", 301, "300", "Open", "Bug");
  const ChartData pie = CountChart(db(), ChartView::Severity, request);
  ASSERT_EQ(pie.entries.size(), 300);
  EXPECT_EQ(pie.entries.first(), (ChartEntry{"300", 2, 300}));
  EXPECT_EQ(pie.sum(), 301);
}

// 3 of a total of 8 is 37.5%, which is expected as "38%". The Label legend style shows no value
// text at all.
TEST(ChartTextsTest, MarksAndLegendShowTheChoice) {
  const ChartEntry entry{"Minor", 3, 1};
  const struct {
    MarkStyle style;
    QString expected;
  } marks[] = {{MarkStyle::Label, "Minor"},
               {MarkStyle::Percent, "38%"},
               {MarkStyle::Value, "3"},
               {MarkStyle::LabelPercent, "Minor 38%"},
               {MarkStyle::LabelValue, "Minor 3"}};
  for (const auto &c : marks)
    EXPECT_EQ(MarkText(c.style, entry, 8), c.expected);
  EXPECT_EQ(LegendValueText(LegendStyle::Label, entry, 8), "");
  EXPECT_EQ(LegendValueText(LegendStyle::LabelValue, entry, 8), "3");
  EXPECT_EQ(LegendValueText(LegendStyle::LabelPercent, entry, 8), "38%");
}

// Settings stores rooted directly in the temporary folder, so each test starts with no chart
// settings written.
class ChartSettingsTest : public ::testing::Test {
protected:
  QTemporaryDir folder;
  PrivateSettingsStores stores{folder.path()};
};

// With nothing stored, the read gives default ChartSettings, and a written choice must read back
// equal. Then each stored value is made invalid: labels 5 read as Percent, legend -1 as Label,
// nature -3 as 0, and a "View 3D" string as false. The valid userColors keeps its written true.
TEST_F(ChartSettingsTest, ChoicesSurviveAReopenAndOutOfRangeValuesFallBack) {
  EXPECT_EQ(ReadChartSettings(), ChartSettings{});
  const ChartSettings chosen{MarkStyle::LabelValue, LegendStyle::LabelPercent, true, 2, true};
  WriteChartSettings(chosen);
  EXPECT_EQ(ReadChartSettings(), chosen);

  WriteSetting(reg::ChartLabels, 5);
  WriteSetting(reg::LegendLabels, -1);
  WriteSetting(reg::ChartNature, -3);
  OpenProductKey(regkey::Charting, true)->writeString("View 3D", "yes");  // wrong type
  const ChartSettings fallen = ReadChartSettings();
  EXPECT_EQ(fallen.chartLabels, MarkStyle::Percent);
  EXPECT_EQ(fallen.legendLabels, LegendStyle::Label);
  EXPECT_EQ(fallen.nature, 0);
  EXPECT_FALSE(fallen.view3D);
  EXPECT_TRUE(fallen.userColors);
}

}  // namespace
