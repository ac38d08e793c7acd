// Release Detail of a large release (every defect on a page of its own) through the listing
// printer: written to PDF in pages per second (goal: at least 200), and run to the preview,
// timed until the preview window shows its first page (goal: at most 1 s however long the
// listing), the median of a few rounds each.
//
//   listing_report_bench [DEFECTS [ROUNDS]]      (10000 defects, 3 rounds)

#include "bench/bench_release.h"
#include "data/engine.h"
#include "reports/gui/listing_run.h"
#include "reports/gui/prev_form.h"
#include "reports/listing_file.h"
#include "reports/listing_reports.h"
#include "reports/report_catalogue.h"
#include "reports/report_options.h"
#include "reports/report_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Notes when a preview window first shows, and closes it: the rest of the layout stops.
class PreviewWatch : public QObject {
public:
  QElapsedTimer clock;
  double shownAfter = -1;
  bool eventFilter(QObject *object, QEvent *event) override {
    if (event->type() == QEvent::Show && shownAfter < 0)
      if (auto *preview = qobject_cast<TPrevForm *>(object)) {
        shownAfter = clock.nsecsElapsed() / 1e9;
        QTimer::singleShot(0, preview, &QWidget::close);
      }
    return false;
  }
};

}  // namespace

int main(int argc, char **argv) {
  QTemporaryDir folder;
  bench::PrepareWindowRun(folder.path());
  QApplication app(argc, argv);
  const int defects = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
  const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
  const QString data = folder.filePath("data");
  std::printf("filled %d defects in %.2f s\n", defects, bench::FillDataDirectory(data, defects));

  ReportRun run;
  run.database = db::Database::open(data);
  run.product = bench::Product;
  run.release = bench::Release;
  run.selections = SetReportDefaultSelections(run.database, run.product, run.release);
  const BuiltInReport &detail = *FindBuiltInReport(11);
  auto draw = [&](TListingPrinter &printer) { RunListingReport(detail, run, printer); };

  size_t pages = 0;
  const QString pdf = folder.filePath("detail.pdf");
  const double pdfSeconds = bench::MedianSeconds(rounds, {}, [&] {
    TListingPrinter printer;
    QString error;
    if (!WriteListing(printer, ListingFormat::Pdf, pdf, draw, &error)) qFatal("%s", qPrintable(error));
    pages = printer.Document().pages.size();
  });
  std::printf("release detail to PDF: %zu pages in %.2f s, %.0f pages/s (goal 200)\n", pages, pdfSeconds,
              pages / pdfSeconds);

  std::vector<double> shown;
  for (int round = 0; round < rounds; ++round) {
    PreviewWatch watch;
    app.installEventFilter(&watch);
    watch.clock.start();
    RunListing(nullptr, detail.busyText, {ListingTarget::Preview, {}, {}}, draw);
    app.removeEventFilter(&watch);
    shown.push_back(watch.shownAfter);
  }
  std::printf("preview: first page shown after %.3f s (median of %d, goal at most 1 s)\n", bench::Median(shown),
              rounds);
  return 0;
}
