/*
 * Holds the fixed catalogue of built-in listing reports and writes their entries into the Reports
 * table for a product and release. MakeBuiltInReports builds every entry once, taking the font
 * sizes and flags from the orientation and code, then attaches each entry's catalogue name.
 * BuiltInReports keeps that list for the program's lifetime, and FindBuiltInReport searches it by
 * code. CreateReports adds the entries in a set order inside one transaction, passing over any
 * that already exist, and UpdateReportDescriptions rewrites the stored descriptions from the
 * catalogue.
 */
#include "reports/report_catalogue.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/engine_errors.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "reports/report_options.h"

#include <algorithm>

namespace {

// Builds one catalogue entry, taking its sizes and flags from the orientation and code instead of
// from arguments.
BuiltInReport Report(int code, const char *name, const char *busy, int orientation, const char *title,
                     const char *columns, const char *preview, const char *description) {
  BuiltInReport report;
  report.code = code;
  report.menuItem = QString::fromLatin1(name);
  report.busyText = QString::fromLatin1(busy);
  report.orientation = orientation;
  // Landscape (orientation 1) gets body 8 and heading 10. Portrait gets 10 and 12.
  report.bodySize = orientation == 1 ? 8 : 10;
  report.headingSize = orientation == 1 ? 10 : 12;
  report.title = QString::fromLatin1(title);
  report.columnHeadings = QString::fromLatin1(columns);
  report.previewDesc = QString::fromLatin1(preview);
  report.description = QString::fromLatin1(description);
  // Codes 14 and 24 are detail-only. Code 26 also comes from the defect list without being
  // detail-only.
  report.detailOnly = code == 14 || code == 24;
  // Only codes 12 and 13 need a selected program.
  report.needsProgram = code == 12 || code == 13;
  report.fromDefectList = report.detailOnly || code == 26;
  return report;
}

std::vector<BuiltInReport> MakeBuiltInReports() {
  // The list is not in code order. Every lookup goes by code, never by position.
  std::vector<BuiltInReport> reports{
      Report(10, "Release Summary", "Printing Release Summary", 0, "RELEASE SUMMARY", " Defect                  Summary",
             "Release Summary",
             "Prints a summarized listing of all defects in the currently selected product and release, grouped by "
             "program."),
      Report(11, "Release Detail", "Printing Release Detail", 0, "RELEASE DETAIL", "", "Release Detail",
             "Prints a detailed listing of all defects in the currently selected product and release, grouped by "
             "program."),
      Report(25, "Release Detail by Release", "Printing Release Detail by Release", 0, "RELEASE DETAIL BY RELEASE", "",
             "Release Detail by Release",
             "Prints a detailed listing of all defects in the currently selected product and release, not grouped by "
             "program."),
      Report(12, "Program Summary", "Printing Application Summary", 0, "PROGRAM SUMMARY",
             " Defect                  Summary", "Program Summary",
             "Prints a summarized listing of all defects in the currently selected product, release, and program."),
      Report(13, "Program Detail", "Printing Program Detail", 0, "PROGRAM DETAIL", "", "Program Detail",
             "Prints a detailed listing of all defects in the currently selected product, release, and program."),
      Report(14, "Defect Detail", "Defect Detail", 0, "DEFECT DETAIL", "", "Defect Detail",
             "Prints a detailed report of the currently selected defect, showing all information for this defect."),
      Report(26, "Current Defect View", "Printing Current Defect View", 1, "CURRENT DEFECT VIEW", "",
             "Current Defect View",
             "Prints a listing of the fields displayed on the main defect detail screen, including only the columns "
             "shown."),
      Report(17, "Release Statistics By Severity", "Printing Release Statistics By Severity", 0,
             "RELEASE STATISTICS BY SEVERITY", "", "Release Statistics By Severity",
             "Prints a report showing the total number of defects by severity, including the number of defects for "
             "each status within each severity for the currently selected product and release."),
      Report(18, "Release Statistics By Status", "Printing Release Statistics By Status", 0,
             "RELEASE STATISTICS BY STATUS", "", "Release Statistics By Status",
             "Prints a report showing the total number of defects by status, including the number of defects for "
             "each severity within each status for the currently selected product and release."),
      Report(19, "Release Statistics by Program", "Printing Release Statistics By Program", 0,
             "RELEASE STATISTICS BY PROGRAM", "                Program      Defects     Percentage",
             "Release Statistics By Program",
             "Prints a report showing the total number of defects for each program, including the percentage of "
             "defects for each program and the total number of defects in the entire release, for the currently "
             "selected product and release."),
      Report(21, "Release Comparison", "Printing Release Comparison", 0, "RELEASE COMPARISON",
             "Product     Release      Description                                                     Status        "
             "            Entries",
             "Release Comparison",
             "Prints a listing of each product and release and its corresponding status, as well as the total number "
             "of defects in each release, grouped by product."),
      Report(16, "Release Status Listing", "Printing Release Status Listing", 1, "RELEASE STATUS LISTING",
             "Product       Release           Description                            Status                Start     "
             "   Delivery              Responsible                     Comments",
             "Release Status Listing",
             "Prints a listing of each product and release and its corresponding information, grouped by product."),
      Report(20, "Release Shipping List", "Printing Release Shipping List", 0, "RELEASE SHIPPING LIST",
             "Program          Date               Time                 Size             Status",
             "Release Shipping List",
             "Prints a listing of the the names of the programs in the currently selected product and release, along "
             "with their date, time, and size, providing a \"roster\" of programs to be shipped in this release."),
      Report(15, "Origin Notes Listing", "Printing Origin Notes Listing", 0, "ORIGIN NOTES LISTING",
             "            Program                     Defect                  Status", "Origin Notes Listing",
             "Prints a listing of all defects within the currently selected product and release, grouped by defect "
             "severity, showing only origin notes for each defect."),
      Report(22, "Customers by Defect Listing", "Printing Customers by Defect Listing", 0,
             "CUSTOMERS BY DEFECT LISTING",
             "Program          Defect          Customers                                     Summary",
             "Customers by Defect Listing",
             "Prints a listing of all customers associated with each defect within the currently selected product and "
             "release, ordered by program and defect number."),
      Report(23, "Defects by Group Listing", "Printing Defects by Group Listing", 1, "DEFECTS BY GROUP LISTING",
             "Group / Program        Defect        Status                Nature               Severity             "
             "Assigned To                       Summary",
             "Defects by Group Listing",
             "Prints a summarized listing of defects that belong to at least one defect group, sorted by group name "
             "and program."),
      Report(24, "Defect Change History", "Defect Change History", 0, "DEFECT CHANGE HISTORY", "", "Defect Detail",
             "Prints a detailed listing of the recorded changes made to the currently selected defects (available "
             "only from the defect detail screen.)"),
      Report(27, "Defect Remaining Effort", "Printing Defect Remaining Effort", 1, "DEFECT REMAINING EFFORT",
             "Defect                        Summary                              Assigned To        Prog Est Hrs    "
             "Prog Act Hrs    Prog Rem Hrs   Test Est Hrs    Test Act Hrs    Test Rem Hrs",
             "Defect Remaining Effort",
             "Prints a report showing the number of estimated and actual hours, as well as any remaining hours for "
             "both programmers and testers for each defect in the currently selected product and release."),
  };
  // Catalogue names differ from the menu's for a few reports.
  const std::pair<int, const char *> names[] = {
      {10, "*Release Summary"},
      {11, "*Release Detail"},
      {12, "*Program Summary"},
      {13, "*Program Detail"},
      {14, "*Defect Detail"},
      {15, "*Defect Origin Notes"},
      {16, "*Release Status"},
      {17, "*Release Statistics by Severity"},
      {18, "*Release Statistics by Status"},
      {19, "*Release Statistics by Program"},
      {20, "*Release Shipping List"},
      {21, "*Release Comparison"},
      {22, "*Customers by Defect"},
      {23, "*Defects by Group"},
      {24, "*Defect Change History"},
      {25, "*Release Detail By Release"},
      {26, "*Current Defect View"},
      {27, "*Defect Remaining Effort"},
  };
  // Each entry takes the name paired with its code. A code missing from the pairs would leave
  // entryName unset.
  for (BuiltInReport &report : reports)
    for (const auto &[code, name] : names)
      if (code == report.code) report.entryName = QString::fromLatin1(name);
  return reports;
}

}  // namespace

const std::vector<BuiltInReport> &BuiltInReports() {
  // The list is built on first use and never changed, so the returned reference stays valid for
  // the program's lifetime, and so do the pointers from FindBuiltInReport.
  static const std::vector<BuiltInReport> reports = MakeBuiltInReports();
  return reports;
}

const BuiltInReport *FindBuiltInReport(int code) {
  const auto &reports = BuiltInReports();
  const auto found = std::find_if(reports.begin(), reports.end(), [code](const BuiltInReport &r) { return r.code == code; });
  // The search is linear, and an unknown code gives nullptr.
  return found == reports.end() ? nullptr : &*found;
}

bool ReportIsCustomizable(int code) {
  // Codes 10 to 14, 21, 25, 27 and -1 count as customizable. No built-in report here has code -1.
  return (code >= 10 && code <= 14) || code == 21 || code == 25 || code == 27 || code == -1;
}

void AddReport(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release,
               const BuiltInReport &report) {
  TRACE_ROUTINE("reports", "AddReport");
  db::Table reports(database, QStringLiteral("Reports"));
  reports.open();
  // An entry with the same product, release and catalogue name is left as it is, so calling this
  // again adds nothing twice.
  if (reports.findKey({product, release, report.entryName})) return;
  reports.insert();
  reports.setValue(QStringLiteral("Product"), product);
  reports.setValue(QStringLiteral("Release"), release);
  reports.setValue(QStringLiteral("Report Name"), report.entryName);
  // Built-in entries are stored as not modifiable, with their code in ReportToPrint.
  reports.setValue(QStringLiteral("Modifiable"), false);
  reports.setValue(QStringLiteral("ReportToPrint"), report.code);
  reports.setValue(QStringLiteral("Customize"), ReportIsCustomizable(report.code));
  reports.setValue(QStringLiteral("DetailOnly"), report.detailOnly);
  reports.setValue(QStringLiteral("Description"), report.description);
  // The release's default selections are stored with the new entry.
  WriteReportOptions(reports, SetReportDefaultSelections(database, product, release));
  try {
    // The post can still hit a key violation after findKey found nothing, if the row appears in
    // between. Only that error is swallowed and the insert is cancelled. Any other error goes on
    // to the caller.
    reports.post();
  } catch (const db::EngineError &error) {
    // Another station starting on the same release added it first.
    if (error.code() != db::ErrKeyViolation) throw;
    reports.cancel();
  }
}

void CreateReports(const std::shared_ptr<db::Database> &database, const QString &product, const QString &release) {
  TRACE_ROUTINE("reports", "CreateReports");
  // Reports are inserted in this fixed order, not in code order. All 18 codes appear once.
  static const int order[] = {14, 15, 13, 12, 11, 17, 18, 19, 16, 10, 20, 21, 22, 23, 24, 25, 26, 27};
  // commit is reached only when every AddReport returns.
  db::Database::Transaction transaction(*database);
  // The pointer is used directly, so every code in `order` must be in the catalogue. All 18 are.
  for (int code : order) AddReport(database, product, release, *FindBuiltInReport(code));
  transaction.commit();
}

void UpdateReportDescriptions(const std::shared_ptr<db::Database> &database) {
  TRACE_ROUTINE("reports", "UpdateReportDescriptions");
  // This updates every Reports row whose ReportToPrint holds the catalogue code, across all
  // products and releases. Each description passes through FixQuote, and one statement runs per
  // report.
  for (const BuiltInReport &report : BuiltInReports())
    database->execute(QStringLiteral("UPDATE \"Reports\" SET Description = '") + FixQuote(report.description) +
                      QStringLiteral("' Where  ReportToPrint = ") + QString::number(report.code));
}
