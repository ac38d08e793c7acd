// A long listing through the listing printer's page output and written to PDF, on the
// offscreen platform: the layout alone and the PDF alone, in pages per second (goal for the
// PDF: at least 200 pages a second).
//
//   listing_pdf_bench [ROWS] [PDF FILE]      (10000 rows, a temporary file)

#include "reports/listing_printer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
  QTemporaryDir dir;
  const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("listing.pdf");

  QElapsedTimer timer;
  timer.start();
  TListingPrinter printer;
  printer.PrinterPreviewDesc("Release Detail");
  printer.PrinterTitle("Release Detail", "Defect    Status        Severity      Summary");
  printer.PrinterOpen();
  printer.PrintHeading();
  printer.PrintColHeadings();
  for (int i = 1; i <= rows; ++i) {
    printer.PrintText(25, QString::number(i));
    printer.PrintText(250, i % 3 ? "Open" : "Closed");
    printer.PrintText(650, i % 5 ? "Minor" : "Critical");
    printer.PrintText(1050, QString("The summary of defect %1, long enough to be clipped at the right margin of the page").arg(i));
    printer.PrinterNewLine();
  }
  const double layout = timer.nsecsElapsed() / 1e9;
  const auto pages = printer.Document().pages.size();

  timer.restart();
  QString error;
  if (!WritePdf(printer.Document(), path, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const double pdf = timer.nsecsElapsed() / 1e9;
  std::printf("rows %d, pages %zu\n", rows, pages);
  std::printf("layout: %.3f s (%.0f pages/s)\n", layout, pages / layout);
  std::printf("pdf:    %.3f s (%.0f pages/s, goal 200)\n", pdf, pages / pdf);
  return 0;
}
