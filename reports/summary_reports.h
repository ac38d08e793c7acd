#pragma once
// The release and program listings: summaries (one entry per defect), details (every page of
// each defect, one defect a page) and the current defect view. Each routine draws into a
// printer the caller has opened (OpenListingReport) and closes.

#include <QString>

class TListingPrinter;
struct ReportRun;

// Release Summary: the release block, then the block of each program whose status is chosen,
// one program a page, and the release's total.
void PrintReleaseSummary(const ReportRun &run, TListingPrinter &printer);
// Program Summary: the release block and the block of run.program.
void PrintProgramSummary(const ReportRun &run, TListingPrinter &printer);
// The block of one program: its information, its defects with the chosen columns and its
// total. Nothing and 0 when the program does not exist or its status is not chosen;
// otherwise the number of defects listed.
int PrintProgramSummary(const ReportRun &run, TListingPrinter &printer, const QString &program);
// One label at x and its value 200 units to the right.
void PrintSummaryItem(TListingPrinter &printer, const QString &label, const QString &value, int x);

// Release Detail: the release block, then the defects of each program whose status is chosen
// as in Program Detail, one program a page, and the release's total.
void PrintReleaseDetail(const ReportRun &run, TListingPrinter &printer);
// Program Detail: the defects of run.program, one a page, and the program's total.
void PrintProgramDetail(const ReportRun &run, TListingPrinter &printer);
// The defects of one program, one a page (the first on the current one), and the program's
// total; the number of defects printed.
int PrintProgramDetail(const ReportRun &run, TListingPrinter &printer, const QString &program);
// Release Detail by Release: the release block and every chosen defect of the release, one a
// page, whatever its program, and the release's total.
void PrintReleaseDetailByRelease(const ReportRun &run, TListingPrinter &printer);

// Current Defect View: the rows of run.defectListSql in the columns of run.viewColumns, side
// by side from x = 50, titles on top of each page, and the number of rows.
void PrintCurrentDefectView(const ReportRun &run, TListingPrinter &printer);
