/*
 * Prints the release and program listings by walking Program and Defect rows and drawing them
 * through a TListingPrinter. ChosenPrograms filters the release's programs by status.
 * ForEachChosenProgram and PrintEachDefect share one page rule: the first item continues the
 * current page, and each later one starts a new page under the heading. The per-program routines
 * return their defect counts so that the release routines can print a release total.
 * PrintCurrentDefectView instead lays out arbitrary columns side by side from the main list's
 * statement and repeats the titles on each new page.
 */
#include "reports/summary_reports.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "reports/defect_reports.h"
#include "reports/listing_printer.h"
#include "reports/report_run.h"

#include <vector>

namespace {

// The programs of the release in key order whose status is among the chosen ones.
QStringList ChosenPrograms(const ReportRun &run) {
  db::Table programs(run.database, QStringLiteral("Program"));
  programs.setReadOnly(true);
  programs.open();
  QStringList chosen;
  // Starts at the position findNearest gives for (product, release) and stops at the first row of
  // another product or release, so only rows contiguous in key order are read.
  for (programs.findNearest({run.product, run.release}); !programs.eof(); programs.next()) {
    if (programs.asString(QStringLiteral("Product")) != run.product ||
        programs.asString(QStringLiteral("Release")) != run.release)
      break;
    // A program whose status is not chosen is skipped but does not end the scan.
    if (ProgramMatchCriteria(run.selections, programs.asString(QStringLiteral("Status"))))
      chosen << programs.asString(QStringLiteral("Program"));
  }
  return chosen;
}

void PrintTotal(TListingPrinter &printer, const char *what, const QString &name, int count) {
  printer.PrinterNewLine();
  printer.PrinterNewLine();
  printer.PrintText(75, QStringLiteral("Total Defects for %1 \"%2\":  %3").arg(QLatin1String(what), name).arg(count));
}

void PrintSortLine(const ReportRun &run, TListingPrinter &printer, int x) {
  printer.PrintText(x, QStringLiteral("Defects Ordered By ") + run.selections.sortBy);
  printer.PrinterNewLine();
  printer.PrinterNewLine();
}

// Each program on a page of its own under the heading, the first where the release block
// left off; the sum of what `block` counts.
template <typename Block>
int ForEachChosenProgram(const ReportRun &run, TListingPrinter &printer, Block block) {
  int total = 0;
  bool first = true;
  for (const QString &program : ChosenPrograms(run)) {
    if (!first) {
      printer.PrinterNewPage();
      printer.PrintHeading();
    }
    first = false;
    total += block(program);
  }
  return total;
}

// Each defect of the query on a page of its own under the heading, the first on the
// current page; the number of defects.
int PrintEachDefect(const ReportRun &run, TListingPrinter &printer, const QString &sql) {
  db::Query defects(run.database, sql);
  defects.open();
  for (defects.first(); !defects.eof(); defects.next()) {
    if (defects.recordNumber() > 0) {
      printer.PrinterNewPage();
      printer.PrintHeading();
    }
    PrintDefect(run, printer, defects.asString(QStringLiteral("Program")), defects.asInteger(QStringLiteral("Defect")));
  }
  return defects.recordCount();
}

}  // namespace

void PrintSummaryItem(TListingPrinter &printer, const QString &label, const QString &value, int x) {
  printer.PrintText(x, label);
  printer.PrintText(x + 200, value);
}

int PrintProgramSummary(const ReportRun &run, TListingPrinter &printer, const QString &program) {
  TRACE_ROUTINE("printrpt", "PrintProgramSummary");
  db::Table record(run.database, QStringLiteral("Program"));
  record.setReadOnly(true);
  record.open();
  // A missing program prints nothing and adds nothing to a release total.
  if (!record.findKey({run.product, run.release, program})) return 0;
  const QString status = record.asString(QStringLiteral("Status"));
  // In Release Summary this repeats the status test of ChosenPrograms; in Program Summary, for
  // run.program, it is the only test.
  if (!ProgramMatchCriteria(run.selections, status)) return 0;

  printer.PrintText(25, TListingPrinter::Bold, 10, QStringLiteral("PROGRAM INFORMATION"));
  printer.PrinterNewLine();
  printer.PrintText(50, QStringLiteral("Program:"));
  printer.PrintText(300, program);
  printer.PrintText(900, record.asString(QStringLiteral("Description")));
  printer.PrinterNewLine();
  printer.PrintText(50, QStringLiteral("Status:   "));
  printer.PrintText(300, status);
  printer.PrinterNewLine();
  printer.PrinterNewLine();
  printer.PrintText(50, QStringLiteral("File Information:"));
  printer.PrinterNewLine();
  // Three lines from the EXE Date, EXE Time and EXE Size fields, with labels at 75 and values at
  // 225.
  for (const auto &[label, field] : {std::pair{"Date: ", "EXE Date"}, {"Time: ", "EXE Time"}, {"Size: ", "EXE Size"}}) {
    printer.PrintText(75, QLatin1String(label));
    printer.PrintText(225, record.asString(QLatin1String(field)));
    printer.PrinterNewLine();
  }
  printer.PrinterNewLine();
  printer.PrintColHeadings();

  // The optional columns in fixed print order. Each is shown only when run.selections.columns
  // marks it, and its field name doubles as its label.
  const std::pair<ReportSelections::Column, const char *> columns[] = {
      {ReportSelections::Status, "Status"}, {ReportSelections::Nature, "Nature"},
      {ReportSelections::Severity, "Severity"}, {ReportSelections::Error, "Error"},
      {ReportSelections::Priority, "Priority"}};
  std::vector<QString> shown;
  for (const auto &[column, field] : columns)
    if (run.selections.columns[column]) shown.push_back(QLatin1String(field));

  db::Query defects(run.database, MakeReportSQL(QStringLiteral("Defect"), run.product, run.release, 0, program,
                                                run.selections));
  defects.open();
  for (defects.first(); !defects.eof(); defects.next()) {
    printer.PrintText(50, defects.asString(QStringLiteral("Defect")));
    printer.PrintMemo(300, 2100, defects.asString(QStringLiteral("Summary")));
    // Shown columns go two to a line, even indexes at 300 and odd ones at 1000. With three shown,
    // Status prints at 300 and Nature at 1000, then a new line; Severity prints at 300, then a new
    // line because it is the last.
    for (size_t i = 0; i < shown.size(); ++i) {
      PrintSummaryItem(printer, shown[i] + QLatin1Char(':'), defects.asString(shown[i]), i % 2 == 0 ? 300 : 1000);
      if (i % 2 == 1 || i + 1 == shown.size()) printer.PrinterNewLine();
    }
    // A blank line separates defects, but only when column lines were printed.
    if (!shown.empty()) printer.PrinterNewLine();
  }
  // PrintTotal begins with two new lines, so the total stands apart from the last defect.
  PrintTotal(printer, "Program", program, defects.recordCount());
  return defects.recordCount();
}

void PrintProgramSummary(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "ProgramSummaryReport");
  printer.PrintHeading();
  PrintSortLine(run, printer, 900);
  PrintReleaseInfo(run, printer);
  PrintProgramSummary(run, printer, run.program);
}

void PrintReleaseSummary(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseSummary");
  printer.PrintHeading();
  PrintSortLine(run, printer, 800);
  PrintReleaseInfo(run, printer);
  // The sum of the program blocks' counts, with 0 for each block that printed nothing.
  const int total = ForEachChosenProgram(
      run, printer, [&](const QString &program) { return PrintProgramSummary(run, printer, program); });
  PrintTotal(printer, "Release", run.release, total);
}

int PrintProgramDetail(const ReportRun &run, TListingPrinter &printer, const QString &program) {
  TRACE_ROUTINE("printrpt", "PrintProgramDetail");
  // The first defect prints on the page the caller is on. Here that is after the heading; in
  // Release Detail it is after the release block, and for later programs after a fresh page and
  // heading.
  const int count = PrintEachDefect(
      run, printer, MakeReportSQL(QStringLiteral("Defect"), run.product, run.release, 0, program, run.selections));
  PrintTotal(printer, "Program", program, count);
  return count;
}

void PrintProgramDetail(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "ProgramDetailReport");
  printer.PrintHeading();
  // Unlike the summary, no release block or sort line comes before the defects.
  PrintProgramDetail(run, printer, run.program);
}

void PrintReleaseDetail(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseDetail");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  const int total = ForEachChosenProgram(
      run, printer, [&](const QString &program) { return PrintProgramDetail(run, printer, program); });
  PrintTotal(printer, "Release", run.release, total);
}

void PrintReleaseDetailByRelease(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseDetailByRelease");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  const int total = PrintEachDefect(
      run, printer, MakeReportSQL(QStringLiteral("Defect"), run.product, run.release, 0, QString(), run.selections));
  PrintTotal(printer, "Release", run.release, total);
}

void PrintCurrentDefectView(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintCurrentDefectView");
  struct Shown {
    int x;
    int width;
    const ReportViewColumn *column;
  };
  std::vector<Shown> shown;
  // x accumulates the widths: widths 300, 0 and 500 give columns at 50 and 350, and the zero-width
  // column is left out.
  int x = 50;
  for (const ReportViewColumn &column : run.viewColumns) {
    if (column.width <= 0) continue;
    shown.push_back({x, column.width, &column});
    x += column.width;
  }
  // A value is cut to its column, one character short of the next, as the list shows it,
  // so a long value never runs over its neighbour.
  const auto fitted = [&](const Shown &s, const QString &text) {
    return printer.PrinterClipString(text, s.width - TListingPrinter::kUnitsPerCharacter);
  };
  const auto printTitles = [&] {
    // An HTML file is one page: its titles stand once, as its heading does.
    if (printer.HtmlMode() && printer.FileOpen() && printer.PageNumber() != 1) return;
    for (const Shown &s : shown) printer.PrintText(s.x, TListingPrinter::Bold, 10, fitted(s, s.column->title));
    printer.PrinterNewLine();
  };
  printer.PrintHeading();
  printTitles();
  db::Query rows(run.database, run.defectListSql);
  rows.open();
  for (rows.first(); !rows.eof(); rows.next()) {
    // Checked before each row, so a full page is ended before the row is drawn, and the new page
    // gets its heading and titles first.
    if (printer.PageFull()) {
      printer.PrinterNewPage();
      printer.PrintHeading();
      printTitles();
    }
    for (const Shown &s : shown) printer.PrintText(s.x, fitted(s, rows.asString(s.column->field)));
    printer.PrinterNewLine();
  }
  printer.PrinterNewLine();
  printer.PrinterNewLine();
  // The record count of the list statement, which counts every row printed.
  printer.PrintText(50, QStringLiteral("Total Defects Listed:  %1").arg(rows.recordCount()));
}
