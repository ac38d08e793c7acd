// Every built-in report by its code over the report fixture, whose product and a program
// hold apostrophes: the text each prints, line for line.

#include "reports/listing_file.h"
#include "tests/reports/gui/report_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using namespace report_fixture;

class ListingReportsTest : public ReportFixture {};

TEST_F(ListingReportsTest, EachReportPrintsItsExpectedText) {
  SetCurrentView();
  // The defect reports print the marked defects in the order they were marked.
  const std::pair<int, QList<std::pair<QString, qint64>>> marked[] = {
      {14, {{"Loader", 4}, {"Editor", 1}}},
      {24, {{"Editor", 1}, {"Editor", 2}}},
  };
  for (const BuiltInReport &report : BuiltInReports()) {
    SCOPED_TRACE(report.code);
    run.defects = {{QStringLiteral("Editor"), 1}};
    for (const auto &[code, defects] : marked)
      if (code == report.code) run.defects = defects;
    EXPECT_EQ(ReportText(report.code), Golden(report.code));
  }
}

TEST_F(ListingReportsTest, APdfRepeatsTheHeadingsOnEveryPage) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh)";
  run.selections.programStatuses = {QStringLiteral("Active")};  // Editor and Loader: a page each
  const QString pdf = out.filePath("summary.pdf");
  QString error;
  ASSERT_TRUE(WriteListing(printer, ListingFormat::Pdf, pdf,
                           [&](TListingPrinter &p) { RunListingReport(*FindBuiltInReport(10), run, p); }, &error))
      << error.toStdString();
  QProcess process;
  process.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page + 1);
    EXPECT_TRUE(pages[page].contains("RELEASE SUMMARY")) << pages[page].toStdString();
    EXPECT_TRUE(pages[page].contains(QStringLiteral("Page: %1").arg(page + 1))) << pages[page].toStdString();
    EXPECT_TRUE(pages[page].contains(QRegularExpression("Defect +Summary"))) << pages[page].toStdString();
  }
  EXPECT_TRUE(pages[1].contains(QRegularExpression("Total Defects for Release \"1.0\": +6"))) << pages[1].toStdString();
}

}  // namespace
