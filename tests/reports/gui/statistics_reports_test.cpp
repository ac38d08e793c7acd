// The release statistics over the report fixture: counts per severity and status, per
// program, their shares and totals.

#include "reports/statistics_reports.h"
#include "tests/reports/gui/report_fixture.h"

namespace {

using namespace report_fixture;

class StatisticsReportsTest : public ReportFixture {};

using Routine = void (*)(const ReportRun &, TListingPrinter &);

// Each search resumes one character past the last hit, so overlapping matches are counted too; a
// text without the part gives 0.
int Occurrences(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(StatisticsReportsTest, SeverityByStatusCountsTwelveLinesThreeSubtotalsAndOneTotal) {
  const std::string text = TextOf(17, [&] { PrintReleaseStatisticsBySeverity(run, printer); });
  EXPECT_EQ(Occurrences(text, " ...."), 12) << text;  // 3 severities x 4 statuses
  EXPECT_EQ(Occurrences(text, "Total Entries for Severity "), 3) << text;
  // The release's own total appears once, after the three severity subtotals.
  EXPECT_EQ(Occurrences(text, "Total Entries for Acme's Tools - 1.0:   8"), 1) << text;
  // 1 of 8 is 12.5%: a half goes to the even number.
  EXPECT_NE(TextOf(18, [&] { PrintReleaseStatisticsByStatus(run, printer); }).find("(12%)"), std::string::npos);
}

TEST_F(StatisticsReportsTest, AnEmptyReleasePrintsZeroSharesAndTotals) {
  run.release = EmptyRelease;
  // A program in the empty release, so the by-program report has one row with no defects.
  InsertRecord(run.database, "Program",
               {{"Product", Product}, {"Release", EmptyRelease}, {"Program", "Planned tool"}, {"Status", "Active"}});
  for (const auto &[code, routine] : {std::pair<int, Routine>{17, PrintReleaseStatisticsBySeverity},
                                      std::pair<int, Routine>{18, PrintReleaseStatisticsByStatus}}) {
    const std::string text = TextOf(code, [&] { routine(run, printer); });
    // Report 17 groups by the three severities and report 18 by the four statuses, so those are
    // the numbers of zero shares expected.
    EXPECT_EQ(Occurrences(text, "(0%)"), code == 17 ? 3 : 4) << text;
    EXPECT_NE(text.find("Total Entries for Acme's Tools - 2.0:   0"), std::string::npos) << text;
  }
  const std::string byProgram = TextOf(19, [&] { PrintReleaseStatisticsByProgram(run, printer); });
  // The lone program's row shows a count of 0 and a share of 0%.
  EXPECT_NE(byProgram.find("Planned tool        0              0%\n"), std::string::npos) << byProgram;
}

}  // namespace
