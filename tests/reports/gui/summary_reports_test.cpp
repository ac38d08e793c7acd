// The release and program summaries and details, and the current defect view.

#include "reports/summary_reports.h"
#include "tests/reports/gui/report_fixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

using namespace report_fixture;

// Adds helpers over the shared report fixture for the summary routines.
class SummaryReportsTest : public ReportFixture {
protected:
  // Seventy more open defects: the current view runs over more than a page.
  void AddOpenDefects() {
    // Numbers 100 to 169 give seventy rows; the later total of 73 counts these plus the open
    // defects already in the fixture's view.
    for (qint64 number = 100; number < 170; ++number)
      InsertRecord(run.database, "Defect",
                   {{"Product", Product}, {"Release", Release}, {"Program", "Editor"}, {"Defect", number},
                    {"Status", "Open"}, {"Summary", "Filler"}});
  }

  // Maps a report code to the call that prints it; an unknown code records a test failure and
  // returns a no-op so the test can go on.
  std::function<void()> Routine(int code) {
    switch (code) {
    case 10: return [this] { PrintReleaseSummary(run, printer); };
    case 11: return [this] { PrintReleaseDetail(run, printer); };
    case 12: return [this] { PrintProgramSummary(run, printer); };
    case 13: return [this] { PrintProgramDetail(run, printer); };
    case 25: return [this] { PrintReleaseDetailByRelease(run, printer); };
    case 26: return [this] { PrintCurrentDefectView(run, printer); };
    }
    ADD_FAILURE() << "no routine for " << code;
    return [] {};
  }
};

TEST_F(SummaryReportsTest, ProgramOfAStatusNotChosenIsLeftOutWithItsDefects) {
  // Only programs with status Active are chosen, so the other program and its defects drop out of
  // both the summary (10) and the detail (11).
  run.selections.programStatuses = {QStringLiteral("Active")};
  for (int code : {10, 11}) {
    SCOPED_TRACE(code);
    const std::string text = TextOf(code, Routine(code));
    EXPECT_EQ(text.find("Sam's Util"), std::string::npos) << text;
    EXPECT_NE(text.find("Total Defects for Program \"Loader\":  3"), std::string::npos) << text;
    // The release total must be the last text, with nothing printed after it.
    EXPECT_TRUE(text.ends_with("    Total Defects for Release \"1.0\":  6")) << text;
  }
}

TEST_F(SummaryReportsTest, SummaryItemsComeInPairsOfTheChosenColumns) {
  struct Case {
    std::vector<ReportSelections::Column> shown;
    std::string expected;  // defect 1's entry up to the next defect
  };
  // Defect 1's number and summary line, which every expected entry starts with.
  const std::string number = "   1            Crash when saving a file named O'Brien.txt\n";
  // Three chosen columns print two to a line with the third on the next line, one column takes one
  // line, and no columns leaves only the number line with no blank line after it.
  const Case cases[] = {
      {{ReportSelections::Status, ReportSelections::Severity, ReportSelections::Priority},
       number + "                Status:   Open                     Severity: Critical\n"
                "                Priority: 1\n\n"},
      {{ReportSelections::Error}, number + "                Error:    E100\n\n"},
      {{}, number},
  };
  for (const Case &c : cases) {
    // All columns are cleared first, so each case shows only its own.
    run.selections.columns.fill(false);
    for (ReportSelections::Column column : c.shown) run.selections.columns[column] = true;
    const std::string text = TextOf(12, Routine(12));
    const size_t begin = text.find("   1    ");
    // The slice runs from defect 1's line to defect 2's; if defect 2 is missing, end is npos and
    // substr takes the rest of the text.
    const size_t end = text.find("   2    ", begin);
    ASSERT_NE(begin, std::string::npos) << text;
    EXPECT_EQ(text.substr(begin, end - begin), c.expected);
  }
}

TEST_F(SummaryReportsTest, HtmlSummaryEscapesTheDefectsTexts) {
  // With true the report comes back as HTML instead of text.
  const std::string html = TextOf(10, Routine(10), true);
  EXPECT_NE(html.find("Loader hangs on &lt;script&gt;alert('x')&lt;/script&gt; &amp; more"), std::string::npos)
      << html;
  // No raw script tag may survive anywhere in the page.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
}

TEST_F(SummaryReportsTest, CurrentViewRepeatsItsTitlesOnEveryTextPageButOnceInHtml) {
  AddOpenDefects();
  SetCurrentView();
  const QString text = QString::fromStdString(TextOf(26, Routine(26)));
  // Text pages are split on form feeds; the 73 rows need exactly two pages.
  const QStringList pages = text.split(QLatin1Char('\f'));
  ASSERT_EQ(pages.size(), 2) << text.toStdString();
  for (const QString &page : pages) {
    const QStringList lines = page.split(QLatin1Char('\n'));
    // At most 61 pieces per page, that is, no more than 60 line breaks.
    EXPECT_LE(lines.size(), 61);
    // The column titles stand on the third line of every page.
    EXPECT_EQ(lines.value(2), "   Defect  Status         Summary") << page.toStdString();
  }
  EXPECT_TRUE(text.endsWith("   Total Defects Listed:  73")) << text.toStdString();

  const QString html = QString::fromStdString(TextOf(26, Routine(26), true));
  // In HTML the titles appear only once, so the word Status occurs just one time.
  EXPECT_EQ(html.count(QStringLiteral("Status")), 1) << html.toStdString();
  // The last filler defect's row appears once, its fields separated by runs of spaces.
  EXPECT_EQ(html.count(QRegularExpression(QStringLiteral("\n   169 +Open +Filler\n"))), 1);
}

TEST_F(SummaryReportsTest, CurrentViewTitlesTopEveryPrintedPage) {
  AddOpenDefects();
  SetCurrentView();
  // Prints to the printer's page document rather than through TextOf, so fonts and positions can
  // be checked.
  OpenListingReport(*FindBuiltInReport(26), printer);
  PrintCurrentDefectView(run, printer);
  const auto &pages = printer.Document().pages;
  ASSERT_GE(pages.size(), 2u);
  for (const auto &page : pages) {
    // Each page must carry a bold Status title at x 200.
    const auto title = std::find_if(page.begin(), page.end(), [](const PageText &t) { return t.text == "Status"; });
    ASSERT_NE(title, page.end());
    EXPECT_TRUE(title->font.bold());
    EXPECT_EQ(title->baseline.x(), 200);
    // Under the heading, above every row of the page.
    for (const PageText &t : page) {
      if (t.text == "Open") {
        // Larger y is lower on the page, so every Open cell must lie below the title.
        EXPECT_GT(t.baseline.y(), title->baseline.y());
      }
    }
  }
  // The total is the last item on the last page.
  EXPECT_EQ(pages.back().back().text, "Total Defects Listed:  73");
}

}  // namespace
