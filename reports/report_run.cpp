/*
 * Opens a listing report's printer from the settings of a BuiltInReport and prints the release
 * block that many reports begin with. The release block is read from the Release table by the
 * run's product and release.
 */
#include "reports/report_run.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "reports/listing_printer.h"
#include "reports/report_catalogue.h"

void OpenListingReport(const BuiltInReport &report, TListingPrinter &printer) {
  printer.SetPageOrientation(report.orientation);
  printer.PrinterPreviewDesc(report.previewDesc);
  printer.PrinterOpen();
  printer.PrinterFont(QStringLiteral("Arial"), report.bodySize, report.headingSize);
  printer.PrinterTitle(report.title, report.columnHeadings);
}

void PrintReleaseInfo(const ReportRun &run, TListingPrinter &printer) {
  TRACE_ROUTINE("printrpt", "PrintReleaseInfo");
  db::Table release(run.database, QStringLiteral("Release"));
  release.setReadOnly(true);
  release.open();
  const bool found = release.findKey({run.product, run.release});
  // Reads whichever record the table is on, so it is only used after findKey has positioned it.
  auto field = [&](const char *name) { return found ? release.asString(QLatin1String(name)) : QString(); };
  const std::pair<const char *, QString> lines[] = {
      {"Product:", field("Product")},
      {"Release:", field("Release")},
      {"Description:", field("Description")},
      {"Comments:", field("Notes")},
      {"Status:", field("ProdStatus")},
      {"Starting Date:", field("StartDate")},
      {"Delivery Date:", field("DeliveryDate")},
      {"Responsible:", field("Responsible1")},
  };
  for (const auto &[label, value] : lines) {
    printer.PrintLarge(25, QLatin1String(label));
    printer.PrintLarge(500, value);
    printer.PrinterNewLine();
  }
  // The second responsible person prints alone under the first, in the value column, with no
  // label.
  printer.PrintLarge(500, field("Responsible2"));
  printer.PrinterNewLine();
  printer.PrinterNewLine();
}
