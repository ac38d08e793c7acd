#pragma once
// The release statistics: how the defects of one release spread over its severities and
// statuses, and over its programs, with counts and shares. They count every value of the
// release's lists, whatever the report selections choose.

struct ReportRun;
class TListingPrinter;

// Per severity of the release, the count of each status, then the severity's subtotal.
void PrintReleaseStatisticsBySeverity(const ReportRun &run, TListingPrinter &printer);
// Per status of the release, the count of each severity, then the status's subtotal.
void PrintReleaseStatisticsByStatus(const ReportRun &run, TListingPrinter &printer);
// Per program of the release, its count and share.
void PrintReleaseStatisticsByProgram(const ReportRun &run, TListingPrinter &printer);
