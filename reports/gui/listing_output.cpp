/*
 * Checks that a printer is installed and plays a recorded listing onto a QPrinter. PrintDocument
 * limits the requested range to the document's pages and applies the document's page layout and
 * title. It then paints each page through PaintPage, repeating the whole range once per copy, so
 * the copies come out collated.
 */
#include "reports/gui/listing_output.h"

#include "base/ui_services.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

bool PrinterAvailable() {
  if (!QPrinterInfo::availablePrinters().isEmpty()) return true;
  Ui().beep(BeepKind::Hand);
  Ui().error(QStringLiteral("A default printer must be installed and selected before printing or previewing "
                            "reports.  Please use the Control Panel to add a default printer first."));
  return false;
}

bool PrintDocument(const PrintedDocument &document, QPrinter &printer, const PrintOptions &options,
                   QString *error) {
  const int pageCount = int(document.pages.size());
  const int from = std::max(1, options.fromPage);
  // Example: a 12-page document asked for pages 0 to 20 prints pages 1 to 12. Asked for pages 15
  // to 20, from is 15 and to is 12, so nothing prints and the message names 12 pages and the range
  // as it was asked.
  const int to = std::min(pageCount, options.toPage);
  if (from > to) {
    if (error)
      *error = QStringLiteral("The listing has %1 pages: there is nothing to print from page %2 to page %3. "
                              "Choose pages within the listing.")
                   .arg(pageCount)
                   .arg(options.fromPage)
                   .arg(options.toPage);
    return false;
  }
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(document.pageSize, document.orientation, QMarginsF()));
  printer.setDocName(document.title);
  // Copies are made here, so every kind of printer gives the same sheets.
  printer.setCopyCount(1);
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error) *error = QStringLiteral("The printer could not be started. Check that it is ready and try again.");
    return false;
  }
  // Pages are recorded at 300 pixels per inch; the printer may have more or fewer.
  painter.scale(printer.resolution() / double(TListingPrinter::kPixelsPerInch),
                printer.resolution() / double(TListingPrinter::kPixelsPerInch));
  bool first = true;
  // A copies count of 0 or less still prints the range once.
  for (int copy = 0; copy < std::max(1, options.copies); ++copy) {
    for (int page = from; page <= to; ++page) {
      // newPage is called before every page except the first, so no blank sheet comes before the
      // listing; when it fails, the painter is ended before returning.
      if (!first && !printer.newPage()) {
        painter.end();
        if (error) *error = QStringLiteral("The printer stopped at page %1. Check that it is ready and print again.").arg(page);
        return false;
      }
      first = false;
      PaintPage(document, page - 1, painter);
    }
  }
  // Even after every page was painted without complaint, ending the painter can fail or leave the
  // printer in its error state, and that is reported as a failure too.
  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    if (error) *error = QStringLiteral("The printer reported an error. Check that it is ready and print again.");
    return false;
  }
  return true;
}
