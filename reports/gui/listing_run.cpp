/*
 * Sends a listing, drawn by the caller's callback, to its target. RunListing dispatches: the
 * preview goes through RunPreview, which opens a TPrevForm on the first finished page and feeds it
 * each later page as it is laid out. The printer target records all pages and then hands them to
 * PrintDocument; file targets go to WriteListing. The shared QPrinter from ListingPrinterDevice
 * carries the user's printer and paper between runs, and each run takes its page size from it.
 */
#include "reports/gui/listing_run.h"

#include "base/ui_services.h"
#include "app/gui/calc_msg_form.h"
#include "app/settings.h"
#include "data/conversion_errors.h"
#include "reports/gui/listing_output.h"
#include "reports/gui/prev_form.h"
#include "reports/listing_file.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>

#include <memory>

namespace {

ListingFormat FileFormatOf(ListingTarget target) {
  return target == ListingTarget::Pdf ? ListingFormat::Pdf
         : target == ListingTarget::Html ? ListingFormat::Html
                                         : ListingFormat::Text;
}

QPageSize ChosenPaper() { return ListingPrinterDevice().pageLayout().pageSize(); }

// The page count in the busy notice, painted at once: a listing of thousands of pages says
// how far it is.
void ShowProgress(const QString &busyText, int finishedPages) {
  if (TCalcMsgForm *notice = CalcMsgForm(); notice && notice->isVisible()) {
    // finishedPages counts the pages already done, so the notice names the page now being laid
    // out: after 4 finished pages it shows Page 5.
    notice->setMessage(QStringLiteral("%1\nPage %2").arg(busyText).arg(finishedPages + 1));
    notice->repaint();
  }
}

bool RunPreview(QWidget *parent, const QString &busyText, const std::function<void(TListingPrinter &)> &draw) {
  TListingPrinter printer;
  printer.SetPageSize(ChosenPaper());
  QPointer<TPrevForm> preview;
  auto busy = std::make_unique<BusyNotice>(QStringLiteral("Printing"), busyText);
  auto open = [&](PrintedDocument pages) {
    busy.reset();
    preview = new TPrevForm(std::move(pages), Prefs().previewZoom, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
  };
  printer.SetPageDone([&](int finished) {
    const PrintedDocument &document = printer.Document();
    // On the first finished page the preview opens with a copy of the document emptied of pages.
    // That page is then added through AppendPage like every later one, which also marks the
    // preview's layout as not done.
    if (!preview && finished == 1) {
      PrintedDocument none = document;
      none.pages.clear();
      open(std::move(none));
      preview->AppendPage(document.pages.front());
    } else if (preview) {
      preview->AppendPage(document.pages.at(finished - 1));
    }
    Ui().processEvents();
    // Closing the preview while the pages are laid out stops the listing.
    if (!preview || !preview->isVisible()) throw OperationAborted();
  });
  try {
    draw(printer);
  } catch (const OperationAborted &) {
    // Every failure closes a preview that is already open; an abort is answered with false, and
    // any other exception goes on to the caller.
    if (preview) preview->close();
    return false;
  } catch (...) {
    if (preview) preview->close();
    throw;
  }
  const PrintedDocument &document = printer.Document();
  // A listing that reported no finished page opens the preview here with the whole document;
  // otherwise, pages recorded after the last callback are appended before the layout is marked
  // done.
  if (!preview) {
    open(document);
  } else {
    for (int page = preview->PageCount(); page < int(document.pages.size()); ++page)
      preview->AppendPage(document.pages.at(page));
  }
  preview->SetLayoutDone();
  // exec runs the already visible preview as a modal loop until it is closed; WA_DeleteOnClose
  // then deletes it.
  preview->exec();
  return true;
}

}  // namespace

QPrinter &ListingPrinterDevice() {
  // One high-resolution printer for the whole program, created on first use, so the Printer Setup
  // choices outlive each dialog and each listing.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

void PrinterSetup(QWidget *parent) {
  if (!PrinterAvailable()) return;
  QPageSetupDialog dialog(&ListingPrinterDevice(), parent);
  dialog.exec();
}

bool RunListing(QWidget *parent, const QString &busyText, const ListingRequest &request,
                const std::function<void(TListingPrinter &)> &draw) {
  if (request.target == ListingTarget::Preview) return RunPreview(parent, busyText, draw);
  if (request.target == ListingTarget::Printer && !PrinterAvailable()) return false;
  TListingPrinter printer;
  printer.SetPageSize(ChosenPaper());
  printer.SetPageDone([&](int finished) { ShowProgress(busyText, finished); });
  QString error;
  bool done = false;
  {
    BusyNotice busy(QStringLiteral("Printing"), busyText);
    ScopedBusyCursor cursor;
    switch (request.target) {
    case ListingTarget::Printer: {
      draw(printer);
      QPrinter &device = ListingPrinterDevice();
      // The report's orientation is the document's; the printer keeps the user's own.
      const QPageLayout layout = device.pageLayout();
      done = PrintDocument(printer.Document(), device, request.options, &error);
      // Restored whatever PrintDocument answered.
      device.setPageLayout(layout);
      break;
    }
    case ListingTarget::Pdf:
    case ListingTarget::Text:
    case ListingTarget::Html:
      done = WriteListing(printer, FileFormatOf(request.target), request.path, draw, &error);
      break;
    case ListingTarget::Preview:
      break;
    }
  }
  // error holds the message filled by PrintDocument or WriteListing; it is shown only after the
  // block above has closed the busy notice and restored the cursor.
  if (!done) Ui().error(error);
  return done;
}
