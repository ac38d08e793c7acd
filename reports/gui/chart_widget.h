#pragma once
// The chart window's drawing surface: paints a counted chart (pie or bars) with its
// title, foot, marks and legend, flat or with a 3-D look, on the screen, into an image
// and onto a printer page alike.

#include "reports/chart_model.h"

#include <QWidget>

class QPainter;

// How the chart is drawn; each series keeps its own marks.
struct ChartLook {
  MarkStyle pieMarks = MarkStyle::Percent;
  MarkStyle barMarks = MarkStyle::Value;
  LegendStyle legend = LegendStyle::Label;
  bool view3D = false;
  bool operator==(const ChartLook &) const = default;
};

class ChartWidget : public QWidget {
  Q_OBJECT
public:
  explicit ChartWidget(QWidget *parent = nullptr);

  void setChart(const ChartData &chart);
  const ChartData &chart() const { return chart_; }
  void setLook(const ChartLook &look);
  const ChartLook &look() const { return look_; }

  // The chart at `size` on a white background (what Copy puts on the clipboard).
  QImage image(const QSize &size) const;
  // Paints the whole chart into `area` of a painter's device.
  void paintChart(QPainter &painter, const QRect &area) const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  ChartData chart_;
  ChartLook look_;
};
