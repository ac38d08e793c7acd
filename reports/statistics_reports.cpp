/*
 * Prints the release statistics by asking the engine for one Count(*) per cell rather than reading
 * defect rows. ReleaseDefectsSql gives the base select of the release's defects, and each cell
 * appends its own "and ..." terms to it. PrintCrossTable serves both the by-severity and the
 * by-status reports, swapping which list is outer, while the by-program report counts once per
 * Program row. Every share is taken against the count of the whole release.
 */
#include "reports/statistics_reports.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "reports/listing_printer.h"
#include "reports/report_rows.h"
#include "reports/report_run.h"

#include <algorithm>

namespace {

// Point size of the bold label and value that head each outer block.
constexpr int kBodySize = 10;

QString ReleaseDefectsSql(const ReportRun &run) {
  // The trailing blank lets callers append "and ..." terms straight onto the statement.
  return QStringLiteral("Select All * From Defect") + ReleaseCondition(run.product, run.release) + u' ';
}

void PrintGrandTotal(const ReportRun &run, int total, TListingPrinter &printer) {
  printer.PrintText(25, QStringLiteral("Total Entries for %1 - %2:   %3").arg(run.product, run.release).arg(total));
  printer.PrinterNewLine();
}

// One severity (by status) or status (by severity) with the count of each value of the
// other list, its subtotal and share.
struct CrossTable {
  QString outerLabel;  // "Severity" or "Status"
  // Where the outer value is printed after its label; the callers pass 275 after "Severity: " and
  // 250 after "Status: ".
  int outerValueX;
  QStringList outer;
  QStringList inner;
  // Tells which of outer and inner is the status when each count query is built.
  bool outerIsSeverity;
};

void PrintCrossTable(const ReportRun &run, const CrossTable &table, TListingPrinter &printer) {
  PrintReleaseInfo(run, printer);
  const QString releaseSql = ReleaseDefectsSql(run);
  // The whole release's count. Subtotals and their shares are measured against it, so the
  // subtotals need not add up to it when defects carry values outside the lists.
  const int total = CountRows(run.database, releaseSql);
  for (const QString &outer : table.outer) {
    printer.PrintText(25, TListingPrinter::Bold, kBodySize, table.outerLabel + QStringLiteral(": "));
    printer.PrintText(table.outerValueX, TListingPrinter::Bold, kBodySize, outer);
    printer.PrinterNewLine();
    printer.PrinterNewLine();
    int subtotal = 0;
    for (const QString &inner : table.inner) {
      const QString &status = table.outerIsSeverity ? inner : outer;
      const QString &severity = table.outerIsSeverity ? outer : inner;
      // One query per pair, so 4 severities by 5 statuses means 20 counts after the total. Values
      // pass through FixQuote before they go between the quotes.
      const int count = CountRows(run.database, releaseSql + QStringLiteral("and Status = '") + FixQuote(status) +
                                                    QStringLiteral("' and Severity = '") + FixQuote(severity) +
                                                    QStringLiteral("' "));
      subtotal += count;
      printer.PrintText(300, inner);
      // Leaders from a little after the value up to the count's column.
      const int leaderX = 300 + printer.TextWidth(inner) * 5 / 4;
      // With a value 200 units wide, leaders start at 300 + 250 = 550, and a dot 10 wide gives
      // (880 - 550) / 10 = 33 dots, ending at 880 before the count at 900. The max calls guard
      // against a zero dot width and against a value reaching past 880.
      const int dots = std::max(0, (880 - leaderX) / std::max(1, printer.TextWidth(QStringLiteral("."))));
      printer.PrintText(leaderX, QString(dots, QLatin1Char('.')));
      printer.PrintText(900, QString::number(count));
      printer.PrinterNewLine();
    }
    printer.PrinterNewLine();
    printer.PrintText(25, QStringLiteral("Total Entries for %1 %2:").arg(table.outerLabel, outer));
    printer.PrintText(900, QString::number(subtotal));
    printer.PrintText(1100, QStringLiteral("(%1%)").arg(RoundedPercent(subtotal, total)));
    printer.PrinterNewLine();
    printer.PrinterNewLine();
    printer.PrinterNewLine();
  }
  printer.PrinterNewLine();
  PrintGrandTotal(run, total, printer);
}

}  // namespace

void PrintReleaseStatisticsBySeverity(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseStatisticsBySeverity");
  const ReleaseLists lists = ReadReleaseLists(run.database, run.product, run.release);
  printer.PrintHeading();
  PrintCrossTable(run, {QStringLiteral("Severity"), 275, lists.severity, lists.defectStatus, true}, printer);
}

void PrintReleaseStatisticsByStatus(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseStatisticsByStatus");
  const ReleaseLists lists = ReadReleaseLists(run.database, run.product, run.release);
  printer.PrintHeading();
  PrintCrossTable(run, {QStringLiteral("Status"), 250, lists.defectStatus, lists.severity, false}, printer);
}

void PrintReleaseStatisticsByProgram(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseStatisticsByProgram");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  printer.PrintColHeadings();
  const QString releaseSql = ReleaseDefectsSql(run);
  const int total = CountRows(run.database, releaseSql);
  db::Query programs(run.database, QStringLiteral("Select all * from Program") +
                                       ReleaseCondition(run.product, run.release) + QStringLiteral(" Order By Program"));
  programs.open();
  // One Count(*) per program row of the release, taken in program order.
  for (programs.first(); !programs.eof(); programs.next()) {
    const QString program = programs.asString(QStringLiteral("Program"));
    const int count =
        CountRows(run.database, releaseSql + QStringLiteral("and Program = '") + FixQuote(program) + QStringLiteral("' "));
    printer.PrinterNewLine();
    printer.PrintText(200, program);
    printer.PrintText(600, QString::number(count));
    // A share of the whole release: for example, 3 of 8 is 37.5 and rounds to 38.
    printer.PrintText(900, QStringLiteral("%1%").arg(RoundedPercent(count, total)));
    printer.PrinterNewLine();
  }
  printer.PrinterNewLine();
  printer.PrinterNewLine();
  PrintGrandTotal(run, total, printer);
}
