/*
 * Counts the defects of a product into the data a chart draws: CountChart sends the release view
 * to a bar chart by release of origin and the other two views to a pie by severity or status. Each
 * slice or bar is the row count of one statement built by MakeChartSQL or ReleaseOriginSQL, so a
 * pie runs one count for its total plus one per list line, and the bars run one count per release.
 * Pie slices of 0 are dropped and the rest sorted largest first, while bars keep the release
 * order. The text functions turn an entry's count into what its mark and legend entry show, with
 * shares taken against a total the caller passes.
 */
#include "reports/chart_model.h"

#include "base/call_trace.h"
#include "data/engine.h"
#include "reports/chart_sql.h"
#include "reports/report_rows.h"

#include <algorithm>

namespace {

// The words of the two pie charts.
struct PieWords {
  QString title;
  QString natureTitle;
};

// With user colours, the colour list line at position - 1, trimmed, is the colour index when it
// reads as a whole number; otherwise, or when that line is missing, the 1-based position itself is
// used. E.g. position 3 with line " 7" gives 7, and with line "red" gives 3.
int ColorOfLine(const QStringList &colorList, int position, bool userColors) {
  if (userColors) {
    bool isNumber = false;
    const int index = colorList.value(position - 1).trimmed().toInt(&isNumber);
    if (isNumber)
      return index;
  }
  return position;
}

// natureIndex is 1-based: 0 gives an empty string, meaning every nature, and an index past the
// list's end also gives an empty string.
QString ChosenNature(const ChartRequest &request) {
  return request.natureIndex > 0 ? request.lists.nature.value(request.natureIndex - 1) : QString();
}

// The natures a pie counts, as its titles name them: a pie of every nature but one
// must not be titled as that one's.
QString CountedNatures(const ChartRequest &request) {
  const QString nature = ChosenNature(request);
  return request.exceptNature && !nature.isEmpty() ? QStringLiteral("All Except ") + nature : nature;
}

ChartLists ListsOf(const ReleaseLists &lists) { return {lists.severity, lists.defectStatus, lists.nature}; }

ChartData CountPie(const std::shared_ptr<db::Database> &database, ChartView view, const ChartRequest &request) {
  TRACE_ROUTINE("graph", "CountPie");
  // Only the Release view is routed elsewhere by CountChart, so any view that is not Severity is
  // counted by status here.
  const bool bySeverity = view == ChartView::Severity;
  const QString words = bySeverity ? QStringLiteral("Entries By Severity") : QStringLiteral("Entries By Status");
  const QStringList &values = bySeverity ? request.lists.severity : request.lists.defectStatus;
  const QStringList &colors = bySeverity ? request.lists.severityColor : request.lists.statusColor;
  const ChartLists lists = ListsOf(request.lists);
  const QString nature = CountedNatures(request);

  ChartData chart;
  chart.view = view;
  // The foot's total counts every defect of the release with no nature, severity or status filter,
  // so it can exceed the sum of the slices: rows whose value is on no list line, or of other
  // natures, are in the total only.
  const qint64 total = CountRows(
      database, MakeChartSQL(QStringLiteral("Defect"), request.product, {}, 0, 0, 0, {}, request.release, lists, false));
  chart.title << (nature.isEmpty() ? words : nature + QLatin1Char(' ') + words);
  qint64 natureSum = 0;
  // The loop is 1-based because MakeChartSQL treats index 0 as no filter. A severity pie passes i
  // as the severity index and 0 as the status, a status pie the reverse. E.g. four severity lines
  // run four counts.
  for (int i = 1; i <= values.size(); ++i) {
    const QString sql = MakeChartSQL(QStringLiteral("Defect"), request.product, {}, request.natureIndex,
                                     bySeverity ? i : 0, bySeverity ? 0 : i, {}, request.release, lists,
                                     request.exceptNature);
    const qint64 count = CountRows(database, sql);
    natureSum += count;
    if (count > 0)
      chart.entries.append({values.at(i - 1), count, ColorOfLine(colors, i, request.userColors)});
  }
  chart.foot = QStringLiteral("Total Entries in This Release: ") + QString::number(total);
  // The second title line appears only when a nature is chosen. With exceptNature it reads like
  // "Total All Except X Entries in This Release: 12".
  if (!nature.isEmpty())
    chart.title << QStringLiteral("Total ") + nature + QStringLiteral(" Entries in This Release: ") +
                       QString::number(natureSum);
  // Largest first; equal counts keep the list's order.
  std::stable_sort(chart.entries.begin(), chart.entries.end(),
                   [](const ChartEntry &a, const ChartEntry &b) { return a.value > b.value; });
  return chart;
}

ChartData CountBars(const std::shared_ptr<db::Database> &database, const ChartRequest &request) {
  TRACE_ROUTINE("graph", "CountBars");
  // The bars take the chosen nature itself, not the "All Except" wording the pie titles use.
  const QString nature = ChosenNature(request);
  ChartData chart;
  chart.view = ChartView::Release;
  chart.title << (nature.isEmpty() ? QStringLiteral("Entries By Release") : nature + QStringLiteral(" Entries By Release"));
  db::Query releases(database, MakeChartSQL(QStringLiteral("Release"), request.product, {}, 0, 0, 0, {}, {},
                                            ListsOf(request.lists), false));
  releases.open();
  int position = 1;
  // Each bar's colour index is its release's 1-based position in the query. A release with a count
  // of 0 still gets its bar.
  for (releases.first(); !releases.eof(); releases.next(), ++position) {
    const QString release = releases.asString(QStringLiteral("Release"));
    chart.entries.append(
        {release, CountRows(database, ReleaseOriginSQL(request.product, nature, release)), position});
  }
  return chart;
}

}  // namespace

// For a pie this equals the nature total of the title, since only slices of 0 were left out.
qint64 ChartData::sum() const {
  qint64 total = 0;
  for (const ChartEntry &entry : entries)
    total += entry.value;
  return total;
}

ChartData CountChart(const std::shared_ptr<db::Database> &database, ChartView view, const ChartRequest &request) {
  return view == ChartView::Release ? CountBars(database, request) : CountPie(database, view, request);
}

// qRound rounds to the nearest whole percent, so the shares of one chart need not add up to 100.
// E.g. 1 of 3 gives "33%" and 2 of 3 gives "67%".
QString PercentText(qint64 value, qint64 total) {
  if (total <= 0)
    return QStringLiteral("0%");
  return QString::number(qRound(100.0 * double(value) / double(total))) + QLatin1Char('%');
}

QString MarkText(MarkStyle style, const ChartEntry &entry, qint64 total) {
  switch (style) {
  case MarkStyle::Label:
    return entry.label;
  case MarkStyle::Percent:
    return PercentText(entry.value, total);
  case MarkStyle::Value:
    return QString::number(entry.value);
  case MarkStyle::LabelPercent:
    return entry.label + QLatin1Char(' ') + PercentText(entry.value, total);
  case MarkStyle::LabelValue:
    return entry.label + QLatin1Char(' ') + QString::number(entry.value);
  }
  // This is reached only for a value outside the five enumerators, e.g. one cast from a stored
  // number, and falls back to the label.
  return entry.label;
}

QString LegendValueText(LegendStyle style, const ChartEntry &entry, qint64 total) {
  switch (style) {
  case LegendStyle::Label:
    return {};
  case LegendStyle::LabelValue:
    return QString::number(entry.value);
  case LegendStyle::LabelPercent:
    return PercentText(entry.value, total);
  }
  // A value outside the three enumerators shows nothing beside the label.
  return {};
}
