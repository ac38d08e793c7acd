#pragma once
// What a chart of the current release shows, counted from the defects and read by the
// chart widget and by tests alike: the title lines, the foot, and the slices of a pie
// (by severity or status) or the bars of a bar chart (by release of origin), each with
// its label, count and colour index. Also the texts the marks and legend entries show.

#include "data/release_lists.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
}

// The three charts; the value is the one the window keeps between openings.
enum class ChartView { Severity = 0, Status = 1, Release = 2 };

struct ChartEntry {
  QString label;
  qint64 value = 0;
  int colorIndex = 0;  // as TranslateColor takes it
  bool operator==(const ChartEntry &) const = default;
};

struct ChartData {
  ChartView view = ChartView::Severity;
  QStringList title;  // one line, or two when a nature is chosen in a pie
  QString foot;
  QList<ChartEntry> entries;  // pie: largest first, none of 0; bars: every release in order
  bool isPie() const { return view != ChartView::Release; }
  qint64 sum() const;
};

// What a chart is counted over.
struct ChartRequest {
  QString product;
  QString release;
  ReleaseLists lists;      // the current release's
  int natureIndex = 0;     // 0 all natures, else the line of lists.nature at index - 1
  bool exceptNature = false;
  bool userColors = false; // the release's colour lists colour the slices
};

ChartData CountChart(const std::shared_ptr<db::Database> &database, ChartView view, const ChartRequest &request);

// What the marks of a series show ("Chart Labels").
enum class MarkStyle { Label = 0, Percent = 1, Value = 2, LabelPercent = 3, LabelValue = 4 };
// What legend entries show beside their label ("Legend Labels").
enum class LegendStyle { Label = 0, LabelValue = 1, LabelPercent = 2 };

// A share of `total` as the chart writes it ("40%"); 0% when the total is 0.
QString PercentText(qint64 value, qint64 total);
QString MarkText(MarkStyle style, const ChartEntry &entry, qint64 total);
// The text to the right of an entry's label in the legend; empty for Label.
QString LegendValueText(LegendStyle style, const ChartEntry &entry, qint64 total);
