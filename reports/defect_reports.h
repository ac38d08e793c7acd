#pragma once
// The reports of single defects: the detail of a defect's pages and its change history.
// Each routine draws into a printer the caller has opened (OpenListingReport) and closes.

#include <QString>

class TListingPrinter;
struct ReportRun;

// The pages of (run.product, run.release, program, defect) whose page flags are set in
// run.selections, in page order. Nothing when the defect does not exist.
void PrintDefect(const ReportRun &run, TListingPrinter &printer, const QString &program, qint64 defect);

// The defect's key and every recorded change, newest save first, one separator per save.
void PrintDefectHistory(const ReportRun &run, TListingPrinter &printer, const QString &program, qint64 defect);

// Defect Detail (code 14) or Defect Change History (code 24) of every defect in run.defects,
// each on a page of its own under the report's heading.
void PrintDefectReports(const ReportRun &run, TListingPrinter &printer, int code);
