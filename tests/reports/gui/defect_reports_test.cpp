// The detail and the change history of single defects.

#include "reports/defect_reports.h"
#include "tests/reports/gui/report_fixture.h"

namespace {

using namespace report_fixture;

// The tests use run, printer, Product and Release without declaring them; they come from
// ReportFixture or the report_fixture namespace.
class DefectReportsTest : public ReportFixture {};

TEST_F(DefectReportsTest, OnePageFlagPrintsThatPageAloneAndAMissingDefectNothing) {
  // Clearing every flag first leaves the Workaround page as the only one on, so any other page in
  // the output would fail the match.
  run.selections.pages.fill(false);
  run.selections.pages[ReportSelections::Workaround] = true;
  EXPECT_EQ(TextOf(14, [&] { PrintDefect(run, printer, "Editor", 1); }),
            "  DEFECT WORKAROUND\n"
            "   Technician:  Tess Hill\n"
            "\n"
            "   Notes:\n"
            "      Save under another name.\n");
  // With every page on, an empty result can only come from defect 4 not being found in Editor, not
  // from a page being switched off.
  run.selections.pages.fill(true);
  EXPECT_EQ(TextOf(14, [&] { PrintDefect(run, printer, "Editor", 4); }), "");
}

TEST_F(DefectReportsTest, SavesAtTheSameTimeEachPrintUnderOneSeparator) {
  // Two saves in the same minute whose entries were stored interleaved.
  const QDateTime time(QDate(2026, 3, 1), QTime(8, 0));
  // Rows are inserted T4, T3, T4, T3, all with one UpdateTime, so only grouping by transaction can
  // put each pair of fields together.
  for (const auto &[transaction, field] :
       {std::pair{"T4", "Status"}, std::pair{"T3", "Error"}, std::pair{"T4", "Nature"}, std::pair{"T3", "Summary"}})
    InsertRecord(run.database, "DefChgs",
                 {{"Product", Product}, {"Release", Release}, {"Program", "Loader"}, {"Defect", qint64(4)},
                  {"TransactionID", transaction}, {"UpdateTime", time}, {"FieldChanged", field},
                  {"ChangeType", "changed"}, {"OriginalValue", "a"}, {"CurrentValue", "b"}, {"UserID", "Cy Dunn"}});
  const std::string text = TextOf(24, [&] { PrintDefectHistory(run, printer, "Loader", 4); });
  const std::string separator = "   ____";
  const std::string save = "   3/1/2026    8:00 AM         Cy Dunn\n\n"
                           "           Field: \"%1\" was changed\n"
                           "                     Original Value:a\n"
                           "                     Current Value: b\n\n"
                           "           Field: \"%2\" was changed\n";
  auto fields = [&](const char *first, const char *second) {
    return QString::fromStdString(save).arg(QLatin1String(first), QLatin1String(second)).toStdString();
  };
  // Each find succeeds only if both fields of one transaction follow the same header with nothing
  // between them.
  const size_t t3 = text.find(fields("Error", "Summary"));
  const size_t t4 = text.find(fields("Status", "Nature"));
  ASSERT_NE(t3, std::string::npos) << text;
  ASSERT_NE(t4, std::string::npos) << text;
  size_t separators = 0;
  // Searching again from at + 1 counts each separator once and stops at npos.
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) ++separators;
  // Two separators, one per transaction, though both saves share the same minute.
  EXPECT_EQ(separators, 2u) << text;
}

TEST_F(DefectReportsTest, HtmlDetailEscapesTheDefectsTextsAndEndsWithARule) {
  run.defects = {{"Loader", 4}};
  const std::string html = TextOf(14, [&] { PrintDefectReports(run, printer, 14); }, true);
  // The defect's text holds markup and an ampersand, and the detail must print them escaped.
  EXPECT_NE(html.find("Loader hangs on &lt;script&gt;alert('x')&lt;/script&gt; &amp; more"), std::string::npos)
      << html;
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // The rule written after the last defect comes just before the document's closing tags.
  EXPECT_TRUE(html.ends_with("<hr align=center size=1><br></pre>\n</body>\n")) << html;
}

}  // namespace
