#pragma once
// Runs a listing to where the user sends it: the printer, the preview, or a PDF, text or
// HTML file, with the busy notice and the page count while it is drawn.

#include "reports/listing_printer.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

enum class ListingTarget { Printer, Preview, Pdf, Text, Html };

struct ListingRequest {
  ListingTarget target = ListingTarget::Preview;
  QString path;          // the file of a file target
  PrintOptions options;  // the pages and copies of a printer target
};

// The printer listings go to, with the printer and paper chosen in "Printer Setup...".
QPrinter &ListingPrinterDevice();
// "Printer Setup...": the printer and its paper; the missing-printer message when there is none.
void PrinterSetup(QWidget *parent);

// Draws the listing with `draw` and sends it to the request's target; the preview shows its
// first page as soon as that page is laid out, and closing it stops the layout. Failures are
// shown to the user; true when the listing reached its target.
bool RunListing(QWidget *parent, const QString &busyText, const ListingRequest &request,
                const std::function<void(TListingPrinter &)> &draw);
