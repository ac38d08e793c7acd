// The frame every listing report opens with and the release block.

#include "tests/reports/gui/report_fixture.h"

namespace {

using namespace report_fixture;

// Adds no members; each test uses the fixture's run, printer and TextOf helpers.
class ReportRunTest : public ReportFixture {};

TEST_F(ReportRunTest, ReleaseBlockPrintsTheReleaseOrEmptyValues) {
  // Values at 500 units stand in column 26, after the label's line was padded to it.
  const std::string heading =
      "  Date: 3/4/2026   Time: 2:05 PM                 RELEASE SUMMARY                                          Page: 1\n\n";
  // The first call prints the heading and the block together, so the expected text is the heading,
  // then one line per field; the second responsible name sits in the value column with no label.
  EXPECT_EQ(TextOf(10, [&] { printer.PrintHeading(); PrintReleaseInfo(run, printer); }),
            heading +
                "  Product:                Acme's Tools\n"
                "  Release:                1.0\n"
                "  Description:            First release\n"
                "  Comments:               Ships to every customer\n"
                "  Status:                 Released\n"
                "  Starting Date:          1/5/2026\n"
                "  Delivery Date:          6/30/2026\n"
                "  Responsible:            Ann Lee\n"
                "                          Bob Ray\n"
                "\n");
  // A release the fixture has no record for: the block still prints its labels, but none of the
  // first release's values.
  run.release = QStringLiteral("9.9");
  const std::string text = TextOf(10, [&] { PrintReleaseInfo(run, printer); });
  EXPECT_EQ(text.find("1.0"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ann Lee"), std::string::npos) << text;
  EXPECT_NE(text.find("  Responsible:"), std::string::npos) << text;
}

}  // namespace
