// A listing run to the preview: its first page is shown while the rest is laid out, and
// closing the preview stops the layout.

#include "reports/gui/listing_run.h"
#include "reports/gui/prev_form.h"

#include "tests/support/scripted_ui_services.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TPrevForm *OpenPreview() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *preview = qobject_cast<TPrevForm *>(widget); preview && preview->isVisible()) return preview;
  return nullptr;
}

QString PageLabel(TPrevForm *preview) { return preview->findChild<QLabel *>("PageLabel")->text(); }

// Draws `pages` pages and notes what the preview showed when page 2 began.
struct ThreePageListing {
  int pages = 3;
  QString shownWhileDrawing;
  int pagesDrawn = 0;
  void operator()(TListingPrinter &printer) {
    printer.PrinterOpen();
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) printer.PrinterNewPage();
      if (page == 2 && OpenPreview()) shownWhileDrawing = PageLabel(OpenPreview());
      printer.PrintText(25, QStringLiteral("sheet %1").arg(page));
      pagesDrawn = page;
    }
  }
};

TEST(ListingRunTest, PreviewShowsTheFirstPageWhileTheRestIsLaidOut) {
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  ThreePageListing listing;
  QString shownAtEnd;
  // The preview's own loop starts once the layout is done: read it there and close it.
  std::function<void()> closeWhenDone = [&] {
    TPrevForm *preview = OpenPreview();
    if (preview && preview->isModal() && PageLabel(preview) == "Page 1 of 3") {
      shownAtEnd = PageLabel(preview);
      preview->close();
      return;
    }
    QTimer::singleShot(10, closeWhenDone);
  };
  QTimer::singleShot(10, closeWhenDone);
  EXPECT_TRUE(RunListing(nullptr, "Printing Release Detail", {ListingTarget::Preview, {}, {}},
                         [&](TListingPrinter &printer) { listing(printer); }));
  EXPECT_EQ(listing.shownWhileDrawing, "Page 1 of 1...");
  EXPECT_EQ(shownAtEnd, "Page 1 of 3");
}

TEST(ListingRunTest, ClosingThePreviewStopsTheLayout) {
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  ThreePageListing listing;
  listing.pages = 50;
  bool closed = false;
  auto draw = [&](TListingPrinter &printer) {
    printer.PrinterOpen();
    for (int page = 1; page <= listing.pages; ++page) {
      if (page > 1) printer.PrinterNewPage();
      if (page == 3 && OpenPreview() && !closed) {
        OpenPreview()->close();
        closed = true;
      }
      printer.PrintText(25, QStringLiteral("sheet %1").arg(page));
      listing.pagesDrawn = page;
    }
  };
  EXPECT_FALSE(RunListing(nullptr, "Printing Release Detail", {ListingTarget::Preview, {}, {}}, draw));
  EXPECT_TRUE(closed);
  EXPECT_LT(listing.pagesDrawn, listing.pages);
  EXPECT_EQ(OpenPreview(), nullptr);
}

}  // namespace
