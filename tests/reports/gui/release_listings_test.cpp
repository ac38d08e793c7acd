// The release listings over the report fixture: origin notes, release status, shipping
// list, comparison, customers and groups of defects, and remaining effort.

#include "reports/release_listings.h"
#include "tests/reports/gui/report_fixture.h"

#include <QFontInfo>

namespace {

using namespace report_fixture;

class ReleaseListingsTest : public ReportFixture {};

using Routine = void (*)(const ReportRun &, TListingPrinter &);

TEST_F(ReleaseListingsTest, HtmlEscapesTheDefectTexts) {
  // Defect 4's summary holds markup and an ampersand; it is linked to a customer.
  for (const auto &[code, routine] : {std::pair<int, Routine>{22, PrintDefectCustList},
                                      std::pair<int, Routine>{27, DefectEffortReport}}) {
    SCOPED_TRACE(code);
    const std::string html = TextOf(code, [&] { routine(run, printer); }, true);
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    EXPECT_NE(html.find("Loader hangs on &lt;script&gt;alert('x')&lt;"), std::string::npos) << html;
  }
  const std::string customers = TextOf(22, [&] { PrintDefectCustList(run, printer); }, true);
  EXPECT_NE(customers.find("&lt;/script&gt; &amp; more"), std::string::npos) << customers;
}

TEST_F(ReleaseListingsTest, CustomersAndGroupsPrintEachProgramDefectAndGroupOnce) {
  InsertRecord(run.database, "Customer", {{"Customer", "Amy's Shop"}});
  for (qint64 defect : {1, 2})
    InsertRecord(run.database, "CustDef",
                 {{"Product", Product}, {"Release", Release}, {"Program", "Editor"}, {"Defect", defect},
                  {"Customer", "Amy's Shop"}});
  InsertRecord(run.database, "GroupHdr", {{"Product", Product}, {"Release", Release}, {"GroupName", "Backlog"}});
  for (const auto &[program, defect] : {std::pair{"Loader", 4}, std::pair{"Loader", 6}})
    InsertRecord(run.database, "Groups",
                 {{"Product", Product}, {"Release", Release}, {"Program", program}, {"Defect", qint64(defect)},
                  {"GroupName", "Backlog"}});

  const std::string customers = TextOf(22, [&] { PrintDefectCustList(run, printer); });
  // Program at column 1, defect at 18, customer at 32, summary at 60; a defect's second
  // customer stands alone, a new defect follows a blank line, a new program two.
  const std::string expected =
      "  Editor           1             Amy's Shop                  Crash when saving a file named O'Brien.txt\n"
      "                                 Zed's Diner\n"
      "\n"
      "                   2             Amy's Shop                  "
      "Undo loses the last word typed after a paste from anothe...\n"
      "\n"
      "\n"
      "  Loader           4             Zed's Diner                 Loader hangs on <script>alert('x')</script> & more\n";
  EXPECT_NE(customers.find(expected), std::string::npos) << customers;

  const std::string groups = TextOf(23, [&] { PrintDefectGroupList(run, printer); });
  // Groups in name order, the program once per group.
  const std::string backlog =
      "  Backlog\n"
      "      Loader            4        Open            Bug            Major          Cy Dunn           "
      "Loader hangs on <script>alert('x')</script> & more\n"
      "                        6        Fixed           Feature        Minor          Bob Ray           "
      "Add a progress bar\n"
      "\n"
      "\n"
      "  Crash fixes\n";
  EXPECT_NE(groups.find(backlog), std::string::npos) << groups;
}

TEST_F(ReleaseListingsTest, ComparisonCountsTheChosenDefectsReportedAgainstEachRelease) {
  // Defects 1 to 6 were reported against 1.0; of them 1, 4 and 5 are Open or Assigned.
  run.selections.statuses = {QStringLiteral("Open"), QStringLiteral("Assigned")};
  const std::string text = TextOf(21, [&] { PrintReleaseComparison(run, printer); });
  EXPECT_NE(text.find("1.0         First release                                   Released                 3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("2.0         Second release                                  Planned                  0\n"),
            std::string::npos)
      << text;
}

TEST_F(ReleaseListingsTest, RemainingEffortListsTheCurrentReleaseMostRemainingFirstWithNegativesInBold) {
  // The same defect numbers in another release must not be listed with this one.
  InsertRecord(run.database, "Defect",
               {{"Product", Product}, {"Release", EmptyRelease}, {"Program", "Editor"}, {"Defect", qint64(9)},
                {"Status", "Open"}, {"Severity", "Major"}, {"Nature", "Bug"}, {"Priority", 1},
                {"Summary", "Belongs to release 2.0"}});
  printer.SetPageOrientation(1);
  printer.PrinterOpen();
  printer.PrinterFont("Arial", 8, 10);
  printer.PrinterTitle("DEFECT REMAINING EFFORT", FindBuiltInReport(27)->columnHeadings);
  DefectEffortReport(run, printer);
  const auto &page = printer.Document().pages.at(0);

  QStringList defects;  // the texts at x = 25 after the column headings
  bool listed = false;
  for (const PageText &text : page) {
    if (text.text.startsWith("Defect ")) listed = true;
    else if (listed && text.baseline.x() == 25) defects << text.text;
  }
  EXPECT_EQ(defects, QStringList({"4", "1", "3", "5", "6", "7", "8", "2"}));

  int boldNegatives = 0;
  for (const PageText &text : page) {
    if (text.text.trimmed() == "-3.000") {
      EXPECT_TRUE(text.font.bold());
      EXPECT_EQ(text.font.family(), "Courier New");
      EXPECT_EQ(text.baseline.x(), 1950);
      ++boldNegatives;
    } else if (text.text.trimmed() == "6.000" || text.text.trimmed() == "8.000") {
      EXPECT_FALSE(text.font.bold()) << text.text.toStdString();
    }
  }
  EXPECT_EQ(boldNegatives, 1);
}

TEST_F(ReleaseListingsTest, OriginNotesTooLongForAnyPageDoNotLeaveAPageOfHeadingsOnly) {
  run.selections.severities = {QStringLiteral("Critical")};
  QString notes;
  for (int i = 0; i < 400; ++i) notes += QStringLiteral("word%1 ").arg(i);
  db::Table origin(run.database, "Origin");
  origin.open();
  ASSERT_TRUE(origin.findKey({Product, Release, QStringLiteral("Editor"), qint64(1)}));
  origin.edit();
  origin.setValue("Notes", notes);
  origin.post();

  const std::string text = TextOf(15, [&] { PrintOriginNotes(run, printer); });
  // The first page holds the defect's first lines; the notes go on after a page break.
  const std::string firstPage = text.substr(0, text.find('\f'));
  EXPECT_NE(firstPage.find("Editor                   1"), std::string::npos) << text;
  EXPECT_NE(firstPage.find("word0 word1"), std::string::npos) << text;
  EXPECT_NE(text.find("word399"), std::string::npos);
  EXPECT_EQ(text.find("Sam's Util"), std::string::npos) << "only the chosen severity";
}

}  // namespace
