// Every built-in report by its code over the report fixture, whose product and a program
// hold apostrophes: the text each prints, line for line.

#include "tests/reports/gui/report_fixture.h"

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

}  // namespace
