/*
 * Runs one built-in listing report for scripts. The code must parse as an integer that
 * FindBuiltInReport knows. Reports fed from the window's defect list are refused, the format
 * defaults to PDF, and program reports need --program. After CheckDefectContext, a ReportRun
 * carrying the options saved for the product, release and report entry goes to WriteListing, which
 * prints through RunListingReport in the lambda and returns its failure text in error.
 */
#include "programs/faultbk-cli/report_command.h"

#include "base/call_trace.h"
#include "security/command_refused.h"
#include "programs/faultbk-cli/defect_commands.h"
#include "reports/listing_file.h"
#include "reports/listing_printer.h"
#include "reports/listing_reports.h"
#include "reports/report_catalogue.h"
#include "reports/report_options.h"
#include "reports/report_run.h"

QStringList ReportCommand(const std::shared_ptr<db::Database> &database, const ReportCommandRequest &request) {
  TRACE_ROUTINE("faultbkcli", "ReportCommand");
  bool numeric = false;
  // A non-numeric code such as "abc" leaves report null and is refused like an unknown number.
  const int code = request.code.toInt(&numeric);
  const BuiltInReport *report = numeric ? FindBuiltInReport(code) : nullptr;
  if (!report)
    throw CommandRefused(QStringLiteral("There is no built-in report with the code \"") + request.code +
                         QStringLiteral("\": give a code from 10 to 27."));
  // These print the defects marked in the window's list, or the list as it is shown.
  if (report->fromDefectList)
    throw CommandRefused(QStringLiteral("The report \"") + report->menuItem +
                         QStringLiteral("\" prints what the defect list shows and runs only in the program."));
  ListingFormat format = ListingFormat::Pdf;
  // ParseListingFormat is consulted only when a format was given; otherwise Pdf stands.
  if (!request.format.isEmpty() && !ParseListingFormat(request.format, &format))
    throw CommandRefused(QStringLiteral("Unknown format \"") + request.format +
                         QStringLiteral("\": use pdf, html or text."));
  if (report->needsProgram && request.program.isEmpty())
    throw CommandRefused(QStringLiteral("The report \"") + report->menuItem +
                         QStringLiteral("\" prints one program: name it with --program."));
  CheckDefectContext(database, request.product, request.release, request.program);

  ReportRun run;
  run.database = database;
  run.product = request.product;
  run.release = request.release;
  run.program = request.program;
  run.selections = LoadReportOptions(database, request.product, request.release, report->entryName);
  TListingPrinter printer;
  QString error;
  if (!WriteListing(printer, format, request.output,
                    [&](TListingPrinter &p) { RunListingReport(*report, run, p); }, &error))
    throw CommandRefused(error);
  // PDF counts the document's pages, while HTML and text use the printer's page number. Example:
  // "Wrote … (3 pages) to out.pdf".
  return {QStringLiteral("Wrote %1 (%2 pages) to %3")
              .arg(report->menuItem)
              .arg(format == ListingFormat::Pdf ? printer.Document().pages.size() : printer.PageNumber())
              .arg(request.output)};
}
