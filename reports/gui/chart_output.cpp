/*
 * Sends a ChartWidget's picture to the clipboard or to a page. CopyChartImage renders it through
 * image() at the widget's current size. PrintChart writes to the default printer, or to a PDF file
 * the user picks when there is none. It turns the page to landscape, maps a logical window onto
 * the page and lets paintChart draw there. Each failure goes through PageFailed, which reports it
 * and yields false.
 */
#include "reports/gui/chart_output.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "reports/gui/chart_widget.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

void CopyChartImage(const ChartWidget &chart) {
  TRACE_ROUTINE("graph", "CopyChartImage");
  QGuiApplication::clipboard()->setImage(chart.image(chart.size()));
}

namespace {

// Names the output file when one was set (the PDF route), otherwise the printer. It always returns
// false, so callers can return its result directly.
bool PageFailed(const QPrinter &printer) {
  const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  Ui().error(QStringLiteral("The chart could not be printed: the printer or file %1 cannot be written. "
                            "Check the printer, or choose another file.")
                 .arg(DoubleQuoted(where)));
  return false;
}

}  // namespace

bool PrintChart(const ChartWidget &chart) {
  TRACE_ROUTINE("graph", "PrintChart");
  const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
  QPrinter printer(defaultPrinter, QPrinter::HighResolution);
  if (defaultPrinter.isNull()) {
    const QString file = Ui().pickSaveFile(QStringLiteral("Print Chart"), QDir::homePath() + QStringLiteral("/chart.pdf"),
                                           QStringLiteral("PDF files (*.pdf)"));
    // An empty name means the user cancelled the file dialog; that returns false with no message.
    if (file.isEmpty())
      return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
  }
  printer.setPageOrientation(QPageLayout::Landscape);
  // value(0) gives the first title line, or an empty string when the chart has no title.
  printer.setDocName(chart.chart().title.value(0));
  QPainter painter;
  if (!painter.begin(&printer))
    return PageFailed(printer);
  // The chart keeps its screen proportions, scaled to fill the page.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // For example, a 640x480 widget becomes a 1000x750 logical window; on a 3000x2000 page rectangle
  // that is drawn at 2667x2000. Because the window maps onto the viewport, margins and text grow
  // with the chart.
  const QSize logical = chart.size().scaled(1000, 1000, Qt::KeepAspectRatio);
  const QSize onPage = logical.scaled(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(QRect(QPoint(0, 0), onPage));
  painter.setWindow(QRect(QPoint(0, 0), logical));
  painter.setRenderHint(QPainter::Antialiasing);
  chart.paintChart(painter, QRect(QPoint(0, 0), logical));
  // The error is reported only when end() fails.
  return painter.end() || PageFailed(printer);
}
