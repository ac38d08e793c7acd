#pragma once
// The release listings: origin notes by severity, every release's status, one release's
// shipping list, the releases compared by the defects reported against them, the customers
// and groups of a release's defects, and the effort still open on its defects.

struct ReportRun;
class TListingPrinter;

// Per chosen severity (a page each), the release's defects with their origin notes.
void PrintOriginNotes(const ReportRun &run, TListingPrinter &printer);
// Every release of every product with its status, dates, responsible people and comments.
void PrintReleaseListing(const ReportRun &run, TListingPrinter &printer);
// Every program of the release with its file date, time, size and status.
void PrintReleaseShipList(const ReportRun &run, TListingPrinter &printer);
// Every release with the number of the product's chosen defects reported against it.
void PrintReleaseComparison(const ReportRun &run, TListingPrinter &printer);
// The customers linked to each defect of the release.
void PrintDefectCustList(const ReportRun &run, TListingPrinter &printer);
// The release's groups with their defects.
void PrintDefectGroupList(const ReportRun &run, TListingPrinter &printer);
// The release's chosen defects with their estimated, actual and remaining hours, the most
// remaining first; a negative remaining value stands out in bold.
void DefectEffortReport(const ReportRun &run, TListingPrinter &printer);
