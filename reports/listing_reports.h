#pragma once
// The built-in listing reports by code: the frame (orientation, fonts, title, column
// headings) and the report drawn through the listing printer.

struct BuiltInReport;
struct ReportRun;
class TListingPrinter;

// Opens the report on the printer (a text file that is open stays the target) and draws it
// for the run's product, release, program and defects with the run's selections. The
// caller ends the output (the pages' target, or PrinterFileClose).
void RunListingReport(const BuiltInReport &report, const ReportRun &run, TListingPrinter &printer);
