/*
 * Draws the release listings through the listing printer, each reading its rows with SQL built
 * from the run's product, release and selections. Most routines print the page heading, optional
 * release info and the column headings, then one line per row with PrintText at fixed 1/300 inch
 * positions and PrinterNewLine after each. Grouped listings keep the last product, program or
 * group in std::optional, so the first row always starts a group. PageRoom keeps a block of lines
 * on one page, and DefectEffortReport gathers its rows before printing so it can sort them again.
 */
#include "reports/release_listings.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "data/statements.h"
#include "reports/listing_printer.h"
#include "reports/report_catalogue.h"
#include "reports/report_rows.h"
#include "reports/report_run.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Body font size of portrait reports, the same 10 the catalogue gives orientation 0. The origin
// notes use it for their bold severity line.
constexpr int kPortraitBodySize = 10;

// " WHERE  (Product = 'P') and (Release = 'R') ": the run's release, followed by more.
QString ReleaseRowsCondition(const ReportRun &run) { return ReleaseCondition(run.product, run.release) + u' '; }

// Every release in product and release order under the column headings, each product's name
// at 25 after a blank line where the product changes; `row` prints the rest of a release's line.
void PrintReleasesByProduct(const ReportRun &run, TListingPrinter &printer,
                            const std::function<void(const db::DataSet &release)> &row) {
  // Reads every release in the database whatever run.product and run.release are. Only
  // run.database is used here.
  db::Query releases(run.database, QStringLiteral("Select all * from Release order by Product, Release"));
  releases.open();
  // The column headings print once, before the first product's blank line.
  printer.PrintColHeadings();
  // This holds no value until the first row, so the first row always starts a product group
  // whatever the product's name.
  std::optional<QString> lastProduct;
  for (releases.first(); !releases.eof(); releases.next()) {
    const QString product = releases.asString(QStringLiteral("Product"));
    if (product != lastProduct) {
      // A blank line comes before each product, the first one included, and separates it from the
      // headings or the previous product's rows.
      printer.PrinterNewLine();
      // The product name shares its line with the product's first release, whose fields `row`
      // prints further right.
      printer.PrintText(25, product);
      lastProduct = product;
    }
    row(releases);
    // The line is ended here and not in `row`, so each release takes exactly one line.
    printer.PrinterNewLine();
  }
}

// Inserts `text` where the statement's first `clause` (" From ", " Where ") begins. The
// clauses come before any user text in the statements this is used on.
QString InsertBefore(const QString &statement, const QString &clause, const QString &text) {
  QString result = statement;
  // Matching ignores case and takes the first match only. The blanks around the clause keep it
  // from matching inside a longer word. For example, "Select * From Defect Where (A)" with " Where
  // " and ", Origin " becomes "Select * From Defect, Origin Where (A)".
  const qsizetype at = result.indexOf(clause, 0, Qt::CaseInsensitive);
  // With no match the statement comes back unchanged, so the insert is skipped.
  return at < 0 ? result : result.insert(at, text);
}

// Keeps `lines` at the top of a page: when they would pass the page's last usable line,
// the listing goes on on a new page with its headings, unless the headings were just printed
// (then nothing is gained by a new page).
class PageRoom {
public:
  // The starting place counts as the top, so a block asked for right after construction never
  // forces a page.
  explicit PageRoom(TListingPrinter &printer) : printer_(printer) { markTop(); }
  void markTop() {
    page_ = printer_.PageNumber();
    line_ = printer_.LineNumber();
  }
  void keepTogether(int height) {
    // A text file counts in lines up to the fixed 60 a page, while a page counts in pixels up to
    // LastLine. `height` must be in the unit of the current output.
    const int last = printer_.FileOpen() ? TListingPrinter::kTextLinesPerPage : printer_.LastLine();
    // Nothing has been printed since markTop, so a new page would only repeat the headings and
    // leave the block as long as before.
    const bool atTop = printer_.PageNumber() == page_ && printer_.LineNumber() == line_;
    if (atTop || printer_.LineNumber() + height <= last) return;
    // The new page gets both headings, like the first page, and becomes the new top, so a block
    // taller than a page is not pushed on again.
    printer_.PrinterNewPage();
    printer_.PrintHeading();
    printer_.PrintColHeadings();
    markTop();
  }

private:
  TListingPrinter &printer_;
  int page_ = 0;
  int line_ = 0;
};

}  // namespace

void PrintOriginNotes(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintOriginNotes");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  // Origin is opened once and read by key for each defect, not joined into the defect query.
  db::Table origin(run.database, QStringLiteral("Origin"));
  origin.setReadOnly(true);
  origin.open();
  bool firstSeverity = true;
  // Severities come in the order of the release's severity list. Unselected ones are skipped
  // without using a page.
  for (const QString &severity : ReadReleaseLists(run.database, run.product, run.release).severity) {
    if (!SeveritySelected(run.selections, severity)) continue;
    // Each severity after the first starts a new page with the page heading. The release info
    // prints only on the first page.
    if (!firstSeverity) {
      printer.PrinterNewPage();
      printer.PrintHeading();
    }
    firstSeverity = false;
    // The severity line uses the portrait body size in bold, with the label at 25 and the value at
    // 375.
    printer.PrintText(25, TListingPrinter::Bold, kPortraitBodySize, QStringLiteral("Severity:"));
    printer.PrintText(375, TListingPrinter::Bold, kPortraitBodySize, severity);
    printer.PrinterNewLine();
    printer.PrinterNewLine();
    // The query selects the run's release defects of this one severity, by program and defect. The
    // severity passes through FixQuote before it goes inside the quoted literal.
    db::Query defects(run.database, QStringLiteral("Select All * From Defect") + ReleaseRowsCondition(run) +
                                        QStringLiteral("and Severity = '") + FixQuote(severity) +
                                        QStringLiteral("' Order By Program, Defect"));
    defects.open();
    printer.PrintColHeadings();
    // The block is built after the column headings, so the first defect counts as at the top and
    // is never pushed to a new page.
    PageRoom room(printer);
    for (defects.first(); !defects.eof(); defects.next()) {
      const QString program = defects.asString(QStringLiteral("Program"));
      const qint64 defect = defects.asInteger(QStringLiteral("Defect"));
      // A defect without an Origin row gets empty notes. The notes also size the block kept
      // together below. In a text file that is 70 characters a line plus four lines, so 150
      // characters ask for 2 + 4 = 6 lines. On a page it is the memo's height plus four font
      // heights.
      const QString notes = origin.findKey({run.product, run.release, program, defect})
                                ? origin.asString(QStringLiteral("Notes"))
                                : QString();
      // The defect's lines, the notes and a blank line stay on one page where they can.
      room.keepTogether(printer.FileOpen() ? int(notes.size()) / 70 + 4
                                           : printer.GetMemoHeight(300, 2100, notes) + 4 * printer.FontHeight());
      // The defect's program, number and status share one line at 200, 700 and 1100.
      printer.PrintText(200, program);
      printer.PrintText(700, QString::number(defect));
      printer.PrintText(1100, defects.asString(QStringLiteral("Status")));
      printer.PrinterNewLine();
      printer.PrintText(200, QStringLiteral("Notes:"));
      printer.PrinterNewLine();
      // Notes wrap between 300 and 2100, the same bounds their height was measured with above.
      printer.PrintMemo(300, 2100, notes);
      printer.PrinterNewLine();
    }
  }
}

void PrintReleaseListing(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseListing");
  printer.PrintHeading();
  // Eight fields from 275 to 2400 follow the product name at 25, laid out for report 16's
  // landscape column headings.
  PrintReleasesByProduct(run, printer, [&](const db::DataSet &release) {
    const std::pair<int, const char *> columns[] = {
        {275, "Release"},       {550, "Description"},   {1100, "ProdStatus"}, {1400, "StartDate"},
        {1600, "DeliveryDate"}, {1800, "Responsible1"}, {2100, "Responsible2"}, {2400, "Notes"},
    };
    // Each field is printed as a string with PrintText, so on a page an earlier field that runs
    // into the next column is cut there.
    for (const auto &[x, field] : columns) printer.PrintText(x, release.asString(QLatin1String(field)));
  });
}

void PrintReleaseShipList(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseShipList");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  // The column headings follow the release info and come once, before the first program.
  printer.PrintColHeadings();
  // The query takes only the programs of the run's release, in program order.
  db::Query programs(run.database, QStringLiteral("Select all * from Program") + ReleaseRowsCondition(run) +
                                       QStringLiteral("Order By Program"));
  programs.open();
  for (programs.first(); !programs.eof(); programs.next()) {
    printer.PrintText(25, programs.asString(QStringLiteral("Program")));
    printer.PrintText(375, programs.asString(QStringLiteral("EXE Date")));
    printer.PrintText(650, programs.asString(QStringLiteral("EXE Time")));
    printer.PrintText(1025, programs.asString(QStringLiteral("EXE Size")));
    printer.PrintText(1300, programs.asString(QStringLiteral("Status")));
    printer.PrinterNewLine();
  }
}

// Every release of every product, each with a count of defects.
void PrintReleaseComparison(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseComparison");
  printer.PrintHeading();
  PrintReleasesByProduct(run, printer, [&](const db::DataSet &releases) {
    // The product used for the count comes from the release row, not from run.product.
    const QString product = releases.asString(QStringLiteral("Product"));
    const QString release = releases.asString(QStringLiteral("Release"));
    // The product's chosen defects that were reported against this release.
    QString reported = InsertBefore(MakeReportSQL(QStringLiteral("Defect"), product, QString(), 0, QString(),
                                                  run.selections),
                                    QStringLiteral(" Where "), QStringLiteral(", Origin "));
    // The join conditions tie each defect to its Origin row and keep only those whose "Original
    // Release" is this release. A defect therefore counts under the release it was reported
    // against. The ", Origin " added before " Where " above puts Origin into the From list for
    // this join.
    const QString originJoin =
        QStringLiteral(" and (Origin.Product = Defect.Product) and (Origin.Release = Defect.Release)"
                       " and (Origin.Program = Defect.Program) and (Origin.Defect = Defect.Defect)"
                       " and (Origin.\"Original Release\" = '") +
        FixQuote(release) + QStringLiteral("') ");
    // The conditions go before any Order By, or at the end when there is none, so they stay inside
    // the Where clause.
    const int order = FindOrderBy(reported);
    reported.insert(order < 0 ? reported.size() : order, originJoin);
    printer.PrintText(300, release);
    printer.PrintText(550, releases.asString(QStringLiteral("Description")));
    printer.PrintText(1500, releases.asString(QStringLiteral("ProdStatus")));
    // One count query runs for each release row.
    printer.PrintText(2000, QString::number(CountRows(run.database, reported)));
  });
}

void PrintDefectCustList(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectCustList");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  // The query joins each customer link to its defect's summary. Ordering by program, defect and
  // customer puts each defect's customers on consecutive lines.
  db::Query rows(run.database,
                 QStringLiteral("Select all CustDef.*, Defect.Summary From CustDef, Defect Where (Product = '") +
                     FixQuote(run.product) + QStringLiteral("') and (Release = '") + FixQuote(run.release) +
                     QStringLiteral("') and (Defect.Product = CustDef.Product) and "
                                    "(Defect.Release = CustDef.Release) and "
                                    "(Defect.Program = CustDef.Program) and "
                                    "(Defect.Defect = CustDef.Defect) "
                                    "Order by Product, Release, Program, Defect, Customer"));
  rows.open();
  printer.PrintColHeadings();
  // A blank line separates the headings from the first program.
  printer.PrinterNewLine();
  std::optional<QString> lastProgram;
  // This 0 matters only once a program has been seen, because a new program always counts as a new
  // defect.
  qint64 lastDefect = 0;
  for (rows.first(); !rows.eof(); rows.next()) {
    const QString program = rows.asString(QStringLiteral("Program"));
    const qint64 defect = rows.asInteger(QStringLiteral("Defect"));
    const bool newProgram = program != lastProgram;
    const bool newDefect = newProgram || defect != lastDefect;
    // A new program gets two blank lines before it (none before the first) and its name on its
    // first defect's line. A new defect in the same program gets one blank line.
    if (newProgram) {
      if (lastProgram) {
        printer.PrinterNewLine();
        printer.PrinterNewLine();
      }
      printer.PrintText(25, program);
    } else if (newDefect) {
      printer.PrinterNewLine();
    }
    // The defect number and summary appear only on a defect's first customer line. Later customers
    // show just their name at 650.
    if (newDefect) printer.PrintText(375, QString::number(defect));
    printer.PrintText(650, rows.asString(QStringLiteral("Customer")));
    // The summary is flattened to one line and clipped to 1150 units, so it ends by 2350.
    if (newDefect)
      printer.PrintText(1200,
                        printer.PrinterClipString(SingleLine(rows.asString(QStringLiteral("Summary"))), 1150));
    printer.PrinterNewLine();
    lastProgram = program;
    lastDefect = defect;
  }
}

void PrintDefectGroupList(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintDefectGroupList");
  printer.PrintHeading();
  PrintReleaseInfo(run, printer);
  // A defect in several groups is listed once under each of them, because the join returns one row
  // per group link.
  db::Query rows(run.database,
                 QStringLiteral("Select all Groups.*, Defect.Status, Defect.Nature, Defect.Severity, "
                                "Defect.AssignedTo, Defect.Summary From Groups, Defect Where (Product = '") +
                     FixQuote(run.product) + QStringLiteral("') and (Release = '") + FixQuote(run.release) +
                     QStringLiteral("') and (Defect.Product = Groups.Product) And "
                                    "(Defect.Release = Groups.Release) And "
                                    "(Defect.Program = Groups.Program) And "
                                    "(Defect.Defect  = Groups.Defect)  "
                                    "Order by GroupName, Product, Release, Program, Defect"));
  rows.open();
  printer.PrintColHeadings();
  printer.PrinterNewLine();
  std::optional<QString> lastGroup;
  std::optional<QString> lastProgram;
  for (rows.first(); !rows.eof(); rows.next()) {
    const QString group = rows.asString(QStringLiteral("GroupName"));
    const QString program = rows.asString(QStringLiteral("Program"));
    if (group != lastGroup) {
      if (lastGroup) {
        printer.PrinterNewLine();
        printer.PrinterNewLine();
      }
      // The group name goes on a line of its own in bold 9.
      printer.PrintText(25, TListingPrinter::Bold, 9, group);
      printer.PrinterNewLine();
      lastGroup = group;
      // Resetting this makes the first program of each group print even when the previous group
      // ended with the same program.
      lastProgram.reset();
    }
    if (program != lastProgram) printer.PrintText(100, program);
    lastProgram = program;
    printer.PrintText(475, rows.asString(QStringLiteral("Defect")));
    printer.PrintText(650, rows.asString(QStringLiteral("Status")));
    printer.PrintText(975, rows.asString(QStringLiteral("Nature")));
    printer.PrintText(1275, rows.asString(QStringLiteral("Severity")));
    printer.PrintText(1575, rows.asString(QStringLiteral("AssignedTo")));
    // This summary is flattened to one line but not clipped.
    printer.PrintText(1925, SingleLine(rows.asString(QStringLiteral("Summary"))));
    printer.PrinterNewLine();
  }
}

namespace {

// One defect of the effort report, gathered so the rows can be sorted in C++.
struct EffortRow {
  QString program;
  qint64 defect = 0;
  QString summary;
  QString assignedTo;
  double hours[6] = {};  // programmers estimated, actual, remaining; then testers
  double remaining = 0;  // both remaining values together
};

// The width is fixed at 9 with three decimals, so 12.5 becomes "   12.500" and the Courier columns
// line up.
QString Hours(double value) { return QString::asprintf("%9.3f", value); }

}  // namespace

void DefectEffortReport(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "DefectEffortReport");
  // The report reads its own catalogue entry for its font sizes. The pointer is used directly, so
  // code 27 has to stay in the catalogue.
  const BuiltInReport &report = *FindBuiltInReport(27);
  printer.PrintHeading();
  QString sql = MakeReportSQL(QStringLiteral("Defect"), run.product, run.release, 0, QString(), run.selections);
  const int order = FindOrderBy(sql);
  // The Order By is cut off so the joins and the new order can be added after the Where clause.
  if (order >= 0) sql.truncate(order);
  // The hours and their differences join the select list before the first " From ". RemTotHrs is
  // the sum of both remaining values.
  sql = InsertBefore(sql, QStringLiteral(" From "),
                     QStringLiteral(", Program.Description, Correct.EstProgHrs, Correct.ActProgHrs, "
                                    "Correct.EstTestHrs, Correct.ActTestHrs,  "
                                    "(Correct.EstProgHrs - Correct.ActProgHrs) As RemProgHrs,  "
                                    "(Correct.EstTestHrs - Correct.ActTestHrs) As RemTestHrs,  "
                                    "(Correct.EstProgHrs - Correct.ActProgHrs) + "
                                    "(Correct.EstTestHrs - Correct.ActTestHrs) As RemTotHrs "));
  // The LEFT JOINs keep defects that have no Correct or Program row. Their hour columns come back
  // null.
  sql = InsertBefore(sql, QStringLiteral(" Where "),
                     QStringLiteral(" LEFT JOIN Correct on  (Defect.Product = Correct.Product) and  "
                                    "(Defect.Release = Correct.Release) and  (Defect.Program = Correct.Program) and  "
                                    "(Defect.Defect = Correct.Defect)  LEFT JOIN Program on  "
                                    "(Defect.Product = Program.Product) and  (Defect.Release = Program.Release) and  "
                                    "(Defect.Program = Program.Program) "));
  // The statement orders by RemTotHrs, descending.
  sql += QStringLiteral(" Order By RemTotHrs DESC ");
  db::Query query(run.database, sql);
  query.open();
  std::vector<EffortRow> rows;
  // The field order follows the layout of EffortRow::hours: programmers first, then testers.
  static const char *const hourFields[6] = {"EstProgHrs", "ActProgHrs", "RemProgHrs",
                                            "EstTestHrs", "ActTestHrs", "RemTestHrs"};
  for (query.first(); !query.eof(); query.next()) {
    EffortRow row;
    row.program = query.asString(QStringLiteral("Program"));
    row.defect = query.asInteger(QStringLiteral("Defect"));
    row.summary = query.asString(QStringLiteral("Summary"));
    row.assignedTo = query.asString(QStringLiteral("AssignedTo"));
    // A defect without correction hours has none of them: it counts as 0.
    for (int i = 0; i < 6; ++i) row.hours[i] = query.asFloat(QLatin1String(hourFields[i]));
    // The remaining total is taken from the two values read, so a defect without hours gets 0.
    row.remaining = row.hours[2] + row.hours[5];
    rows.push_back(row);
  }
  // The statement puts defects without hours after the negative ones; they count as none.
  std::stable_sort(rows.begin(), rows.end(), [](const EffortRow &a, const EffortRow &b) {
    // Rows sort by remaining hours, most first, with ties by program and then defect. Remaining
    // values of 5, -2 and none come out as 5, 0 and -2.
    if (a.remaining != b.remaining) return a.remaining > b.remaining;
    return a.program != b.program ? a.program < b.program : a.defect < b.defect;
  });

  // The six hour columns sit 300 units apart. The third and sixth hold the remaining values.
  static const int hourX[6] = {1350, 1650, 1950, 2250, 2550, 2850};
  const QString arial = QStringLiteral("Arial");
  // Text columns use Arial and the hour columns switch to Courier New, so the fixed-width numbers
  // line up.
  const QString courier = QStringLiteral("Courier New");
  double programmersLeft = 0, testersLeft = 0;
  // Column headings print only when there are rows. An empty result still prints the totals, "0
  // Defects listed." with 0.000 hours.
  if (!rows.empty()) printer.PrintColHeadings();
  for (const EffortRow &row : rows) {
    // Arial is set again on each row because the previous row's hour columns left the printer in
    // Courier.
    printer.PrinterFont(arial, report.bodySize, report.headingSize);
    printer.PrintText(25, QString::number(row.defect));
    printer.PrintText(175, printer.PrinterClipString(SingleLine(row.summary), 725));
    printer.PrintText(950, row.assignedTo);
    printer.PrinterFont(courier, report.bodySize, report.headingSize);
    for (int i = 0; i < 6; ++i) {
      const bool remaining = i == 2 || i == 5;
      // A negative remaining value, an overrun, prints in bold.
      if (remaining && row.hours[i] < 0)
        printer.PrintText(hourX[i], TListingPrinter::Bold, report.bodySize, Hours(row.hours[i]));
      else
        printer.PrintText(hourX[i], Hours(row.hours[i]));
    }
    printer.PrinterNewLine();
    // Only positive remaining hours add to the totals, so an overrun does not lower them. Rows
    // with 4 and -1.5 total 4.000.
    programmersLeft += std::max(0.0, row.hours[2]);
    testersLeft += std::max(0.0, row.hours[5]);
  }
  printer.PrinterFont(arial, report.bodySize, report.headingSize);
  // The rule lines sit under the two remaining columns, the same x as the totals below.
  printer.PrintText(1950, QStringLiteral("========="));
  printer.PrintText(2850, QStringLiteral("========="));
  printer.PrinterNewLine();
  printer.PrintText(1000, QStringLiteral("%1 Defects listed.").arg(rows.size()));
  printer.PrinterFont(courier, report.bodySize, report.headingSize);
  printer.PrintText(1950, Hours(programmersLeft));
  printer.PrintText(2850, Hours(testersLeft));
  printer.PrinterNewLine();
  // The report ends back in Arial at the body size.
  printer.PrinterFont(arial, report.bodySize, report.headingSize);
}
