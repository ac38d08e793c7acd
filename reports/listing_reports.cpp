/*
 * Dispatches a built-in listing report by its code. The report's frame is opened on the printer
 * first, then the one drawing routine for that code prints into it. Codes 14 and 24 share a
 * routine that takes the code to tell them apart, and a code outside 10 to 27 draws nothing after
 * the frame.
 */
#include "reports/listing_reports.h"

#include "base/call_trace.h"
#include "reports/defect_reports.h"
#include "reports/listing_printer.h"
#include "reports/release_listings.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"
#include "reports/statistics_reports.h"
#include "reports/summary_reports.h"

void RunListingReport(const BuiltInReport &report, const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "RunListingReport");
  // The frame is set before the switch because each drawing routine starts with the heading and
  // column headings that the frame supplies.
  OpenListingReport(report, printer);
  switch (report.code) {
  case 10: PrintReleaseSummary(run, printer); break;
  case 11: PrintReleaseDetail(run, printer); break;
  case 12: PrintProgramSummary(run, printer); break;
  case 13: PrintProgramDetail(run, printer); break;
  // The same routine serves codes 14 and 24, so it gets the code to choose between them.
  case 14: PrintDefectReports(run, printer, 14); break;
  case 15: PrintOriginNotes(run, printer); break;
  case 16: PrintReleaseListing(run, printer); break;
  case 17: PrintReleaseStatisticsBySeverity(run, printer); break;
  case 18: PrintReleaseStatisticsByStatus(run, printer); break;
  case 19: PrintReleaseStatisticsByProgram(run, printer); break;
  case 20: PrintReleaseShipList(run, printer); break;
  case 21: PrintReleaseComparison(run, printer); break;
  case 22: PrintDefectCustList(run, printer); break;
  case 23: PrintDefectGroupList(run, printer); break;
  case 24: PrintDefectReports(run, printer, 24); break;
  case 25: PrintReleaseDetailByRelease(run, printer); break;
  case 26: PrintCurrentDefectView(run, printer); break;
  case 27: DefectEffortReport(run, printer); break;
  }
}
