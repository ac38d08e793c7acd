// The chart by status of a large release, on the offscreen platform: the counting
// alone, the painting alone, and the chart window's "View By Status" with the chart
// painted as the screen shows it (goal under 0.3 s); the severity and release charts
// beside them. Prints medians.
//
//   chart_bench [DEFECTS] [ROUNDS]      (100000 defects, 5 rounds)

#include "bench_release.h"
#include "data/engine.h"
#include "data/release_lists.h"
#include "reports/chart_model.h"
#include "reports/gui/chart_widget.h"
#include "reports/gui/graph_form.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
  // The folder is made before the application object so that PrepareWindowRun can point the
  // settings at it; QTemporaryDir removes it and the data inside on exit.
  QTemporaryDir folder;
  bench::PrepareWindowRun(folder.path());
  QApplication application(argc, argv);
  // atoi gives 0 for unreadable text; zero rounds still time one run, since MedianSeconds runs at
  // least once.
  const int defects = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  const QString dataDirectory = folder.filePath(QStringLiteral("data"));
  const double fill = bench::FillDataDirectory(dataDirectory, defects);
  std::printf("data directory: %d defects in %d programs of one release (filled in %.1f s)\n", defects,
              bench::Programs, fill);

  const std::shared_ptr<db::Database> database = db::Database::open(dataDirectory);
  const QString product = QString::fromLatin1(bench::Product), release = QString::fromLatin1(bench::Release);
  // The release's lists are read once and shared by every counting round, so only CountChart is
  // timed.
  const ChartRequest request{product, release, ReadReleaseLists(database, product, release), 0, false, false};
  std::printf("lists: %lld statuses, %lld severities\n", qint64(request.lists.defectStatus.size()),
              qint64(request.lists.severity.size()));

  ChartData status;
  // The empty prepare means no setup between rounds; the last round's result stays in status for
  // the painting.
  const double count = bench::MedianSeconds(rounds, {}, [&] { status = CountChart(database, ChartView::Status, request); });
  std::printf("status chart counted:             %.3f s (%lld slices, %lld defects)\n", count,
              qint64(status.entries.size()), status.sum());
  ChartWidget widget;
  widget.resize(640, 420);
  widget.setChart(status);
  widget.setLook({MarkStyle::LabelPercent, MarkStyle::Value, LegendStyle::LabelValue, true});
  // Paints to an image of the widget's size without showing it, so only the drawing is timed.
  const double paint = bench::MedianSeconds(rounds, {}, [&] { widget.image(widget.size()); });
  std::printf("status chart painted in 3-D:      %.3f s\n", paint);

  // The form works on the same database and release; show gives its widgets a size, so grab has
  // something to paint.
  TGraphForm form(database, product, release);
  form.show();
  // Each click counts and sets the chart, and grabbing the Chart child forces its paint, so one
  // timing covers both.
  const auto byButton = [&](const char *button) {
    return bench::MedianSeconds(rounds, {}, [&] {
      form.findChild<QPushButton *>(QString::fromLatin1(button))->click();
      if (form.findChild<ChartWidget *>(QStringLiteral("Chart"))->grab().isNull())
        std::fprintf(stderr, "nothing painted\n");
    });
  };
  std::printf("View By Status, counted and painted:   %.3f s (goal under 0.3 s)\n", byButton("StatusBtn"));
  std::printf("View By Severity, counted and painted: %.3f s\n", byButton("SeverityBtn"));
  std::printf("View By Release, counted and painted:  %.3f s (%lld bars)\n", byButton("ReleaseBtn"),
              qint64(form.chartWidget().chart().entries.size()));
  form.reject();
  return 0;
}
