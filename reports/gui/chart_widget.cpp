/*
 * Draws a counted chart (ChartData) in the style of a ChartLook into any painter area. paintChart
 * puts the title band at the top and an optional single foot line at the bottom. It places a
 * legend column on the right, capped at half the body width, and gives the rest to PaintPie or
 * PaintBars, chosen by chart_.isPie(). paintEvent, image() and printing all use paintChart, so
 * every size here is in the chart's own coordinates. setChart and setLook replace the state and
 * schedule a repaint.
 */
#include "reports/gui/chart_widget.h"

#include "views/colors.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

// Sizes in pixels of the chart's own coordinates; printing scales the whole.
constexpr int Margin = 12;
constexpr int TitlePixels = 16;
constexpr int TextPixels = 12;
constexpr int LegendSwatch = 12;
constexpr double TiltOf3D = 0.55;  // the pie's height to its width, seen from above at an angle

// Copies the widget's font and changes only its pixel size and weight.
QFont FontOfPixels(const QFont &base, int pixels, bool bold = false) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Legend swatches, slices and bars all take their colour from here, so they match.
QColor ColorOf(const ChartEntry &entry) { return TranslateColor(entry.colorIndex); }

// Draws `lines` centred in a band from `top` downwards; returns the height used.
int PaintLines(QPainter &painter, const QStringList &lines, const QRect &area, int top, const QFont &font) {
  // Each line is one font height tall and spans the area's full width. For example, two title
  // lines at a height of 19 return 38; no lines return 0.
  painter.setFont(font);
  const int height = QFontMetrics(font).height();
  for (int i = 0; i < lines.size(); ++i)
    painter.drawText(QRect(area.left(), top + i * height, area.width(), height), Qt::AlignCenter, lines.at(i));
  return int(lines.size()) * height;
}

// A row is the label's width, plus the value's width and a 2*Margin gap when the legend shows a
// value. For example, label 60 and value 30 give 114; adding the swatch and 3*Margin makes 162.
// With no entries the width is 0, and paintChart then leaves out the legend.
int LegendWidth(const ChartData &chart, const ChartLook &look, const QFont &font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const ChartEntry &entry : chart.entries) {
    const QString value = LegendValueText(look.legend, entry, chart.sum());
    widest = std::max(widest, metrics.horizontalAdvance(entry.label) +
                                  (value.isEmpty() ? 0 : metrics.horizontalAdvance(value) + 2 * Margin));
  }
  return chart.entries.isEmpty() ? 0 : widest + LegendSwatch + 3 * Margin;
}

void PaintLegend(QPainter &painter, const ChartData &chart, const ChartLook &look, const QRect &area,
                 const QFont &font) {
  painter.setFont(font);
  // Rows are one font height plus 2. The block of rows is centred vertically in the area, and the
  // frame reaches Margin/2 above and below it.
  const int line = QFontMetrics(font).height() + 2;
  const int top = area.center().y() - int(chart.entries.size()) * line / 2;
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(area.left(), top - Margin / 2, area.width() - 1, int(chart.entries.size()) * line + Margin));
  for (int i = 0; i < chart.entries.size(); ++i) {
    const ChartEntry &entry = chart.entries.at(i);
    const int y = top + i * line;
    // The swatch is centred vertically in its row, half a margin in from the frame.
    painter.fillRect(QRect(area.left() + Margin / 2, y + (line - LegendSwatch) / 2, LegendSwatch, LegendSwatch),
                     ColorOf(entry));
    const QRect text(area.left() + LegendSwatch + Margin, y, area.width() - LegendSwatch - 2 * Margin, line);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entry.label);
    // The label and the value share one rectangle: the label is aligned left and the value right.
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, LegendValueText(look.legend, entry, chart.sum()));
  }
}

// A point on the rim of an ellipse at `degrees` counter-clockwise from three o'clock.
QPointF Rim(const QRectF &ellipse, double degrees) {
  // y is subtracted because screen y grows downwards, so a positive sine moves up.
  const double radians = qDegreesToRadians(degrees);
  return {ellipse.center().x() + ellipse.width() / 2 * std::cos(radians),
          ellipse.center().y() - ellipse.height() / 2 * std::sin(radians)};
}

void PaintPie(QPainter &painter, const ChartData &chart, const ChartLook &look, const QRect &area,
              const QFont &font) {
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const qint64 total = chart.sum();
  // Room for the marks around the pie.
  const int markRoom = metrics.height() * 2;
  // Two font heights are kept free on each side for the marks; a tiny area clamps the diameter at
  // 0. For example, a 400x300 area with a font height of 15 gives a markRoom of 30 and a diameter
  // of 240. In 3-D the height is 132 and the depth 28.8, and the ellipse is placed so that it and
  // its depth are centred together.
  const double diameter = std::max(0, std::min(area.width(), area.height()) - 2 * markRoom);
  const double height = look.view3D ? diameter * TiltOf3D : diameter;
  const double depth = look.view3D ? diameter * 0.12 : 0;  // half the pie's depth setting
  const QRectF ellipse(area.center().x() - diameter / 2, area.center().y() - (height + depth) / 2, diameter, height);
  painter.setPen(QPen(Qt::black, 1));
  if (total <= 0) {  // nothing counted: an empty outline, no slices
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ellipse);
    return;
  }
  // Slices go clockwise from twelve o'clock, largest first.
  struct Span {
    // Points into chart.entries, so it is valid only during this call.
    const ChartEntry *entry;
    double start, sweep;
  };
  QList<Span> spans;
  // Start at 90 degrees (twelve o'clock); negative sweeps run clockwise, in chart.entries order.
  // An entry of 25 out of 100 sweeps -90, so the next slice starts at 0. drawPie takes sixteenths
  // of a degree, hence the factor of 16.
  double start = 90;
  for (const ChartEntry &entry : chart.entries) {
    const double sweep = -360.0 * double(entry.value) / double(total);
    spans.append({&entry, start, sweep});
    start += sweep;
  }
  if (depth > 0) {  // the rim: each slice's side, darker, drawn below the top
    // The side is built from copies of each slice shifted down 1 to depth pixels, deepest first.
    // Each higher layer covers the one below, and the top pies drawn next cover them all.
    for (int step = int(depth); step > 0; --step)
      for (const Span &span : spans) {
        const QColor side = ColorOf(*span.entry).darker(150);
        painter.setPen(side);
        painter.setBrush(side);
        painter.drawPie(ellipse.translated(0, step), qRound(span.start * 16), qRound(span.sweep * 16));
      }
    // The rim loop left the pen in the side colour.
    painter.setPen(QPen(Qt::black, 1));
  }
  for (const Span &span : spans) {
    painter.setBrush(ColorOf(*span.entry));
    painter.drawPie(ellipse, qRound(span.start * 16), qRound(span.sweep * 16));
  }
  // Marks outside the rim, at each slice's middle, without frame.
  const QRectF markRing = ellipse.adjusted(-markRoom / 2.0, -markRoom / 2.0, markRoom / 2.0, markRoom / 2.0);
  painter.setPen(Qt::black);
  for (const Span &span : spans) {
    const QString text = MarkText(look.pieMarks, *span.entry, total);
    const double middle = span.start + span.sweep / 2;
    // Marks below the pie's middle clear its rim.
    const QPointF at = Rim(markRing, middle) + QPointF(0, std::sin(qDegreesToRadians(middle)) < 0 ? depth : 0);
    // The box is the text width plus 4 by one font height, centred on the point.
    const QSizeF size(metrics.horizontalAdvance(text) + 4, metrics.height());
    painter.drawText(QRectF(at - QPointF(size.width() / 2, size.height() / 2), size), Qt::AlignCenter, text);
  }
}

void PaintBars(QPainter &painter, const ChartData &chart, const ChartLook &look, const QRect &area,
               const QFont &font) {
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int count = int(chart.entries.size());
  // A font height plus a margin is kept above the plot for marks and below it for labels. The
  // baseline is drawn even when there are no entries.
  const QRect plot = area.adjusted(Margin, metrics.height() + Margin, -Margin, -metrics.height() - Margin);
  painter.setPen(Qt::black);
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  if (count == 0)
    return;
  // highest starts at 0, and when it stays 0 every bar has height 0.
  qint64 highest = 0;
  for (const ChartEntry &entry : chart.entries)
    highest = std::max(highest, entry.value);
  // Each entry gets an equal slot, and the bar fills the middle 60% of it. In 3-D the depth is a
  // quarter of the slot, at most 20. For example, a 500-pixel plot with 5 entries gives slots of
  // 100, bars 60 wide and a depth of 20.
  const double slot = double(plot.width()) / count;
  const double width = slot * 0.6;
  const double depth = look.view3D ? std::min(slot * 0.25, 20.0) : 0;
  for (int i = 0; i < count; ++i) {
    const ChartEntry &entry = chart.entries.at(i);
    // The highest value reaches the plot height minus depth, which leaves room for the 3-D top
    // face.
    const double barHeight = highest > 0 ? double(plot.height() - depth) * double(entry.value) / double(highest) : 0;
    const QRectF bar(plot.left() + slot * i + (slot - width) / 2, plot.bottom() - barHeight, width, barHeight);
    const QColor color = ColorOf(entry);
    painter.setPen(QPen(Qt::black, 1));
    // The lighter top face and darker right face are parallelograms shifted by (depth, -depth).
    // They are drawn before the front rectangle, whose outline then lies over their shared edges.
    if (depth > 0 && barHeight > 0) {  // the top and right side, seen from above and to the right
      painter.setBrush(color.lighter(130));
      painter.drawPolygon(QPolygonF{bar.topLeft(), bar.topLeft() + QPointF(depth, -depth),
                                    bar.topRight() + QPointF(depth, -depth), bar.topRight()});
      painter.setBrush(color.darker(150));
      painter.drawPolygon(QPolygonF{bar.topRight(), bar.topRight() + QPointF(depth, -depth),
                                    bar.bottomRight() + QPointF(depth, -depth), bar.bottomRight()});
    }
    painter.setBrush(color);
    painter.drawRect(bar);
    // A slot-wide text row. The mark sits above the bar's top and its 3-D face, and the label sits
    // just under the baseline, elided to the slot width.
    const QRectF column(plot.left() + slot * i, 0, slot, metrics.height());
    painter.drawText(column.translated(0, bar.top() - depth - metrics.height()), Qt::AlignCenter,
                     MarkText(look.barMarks, entry, chart.sum()));
    painter.drawText(column.translated(0, plot.bottom() + 2), Qt::AlignCenter,
                     metrics.elidedText(entry.label, Qt::ElideRight, int(slot)));
  }
}

}  // namespace

ChartWidget::ChartWidget(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Chart"));
  setMinimumSize(320, 240);
  // With autoFillBackground the widget's background is filled before painting; paintEvent also
  // fills with the palette's window colour.
  setAutoFillBackground(true);
}

void ChartWidget::setChart(const ChartData &chart) {
  chart_ = chart;
  // update() only schedules a repaint, so several changes in a row cause one paint.
  update();
}

void ChartWidget::setLook(const ChartLook &look) {
  look_ = look;
  update();
}

QImage ChartWidget::image(const QSize &size) const {
  // Filled white first, so areas the chart does not paint are white rather than undefined.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintChart(painter, image.rect());
  return image;
}

void ChartWidget::paintChart(QPainter &painter, const QRect &area) const {
  const QFont title = FontOfPixels(font(), TitlePixels, true);
  const QFont text = FontOfPixels(font(), TextPixels);
  // save and restore leave the caller's pen, brush and font as they were, although the painting
  // routines change all three.
  painter.save();
  painter.setPen(Qt::black);
  // The title starts a margin below the top, and the foot ends a margin above the bottom. The body
  // keeps two margins from each.
  const int titleHeight = PaintLines(painter, chart_.title, area, area.top() + Margin, title);
  const QStringList foot = chart_.foot.isEmpty() ? QStringList() : QStringList{chart_.foot};
  const int footHeight = int(foot.size()) * QFontMetrics(text).height();
  PaintLines(painter, foot, area, area.bottom() - Margin - footHeight, text);
  const QRect body = area.adjusted(Margin, titleHeight + 2 * Margin, -Margin, -footHeight - 2 * Margin);
  // The legend takes at most half the body. The plot gives up the legend's width plus a margin
  // only when there is a legend.
  const int legend = std::min(LegendWidth(chart_, look_, text), body.width() / 2);
  const QRect plot = body.adjusted(0, 0, legend > 0 ? -legend - Margin : 0, 0);
  if (chart_.isPie())
    PaintPie(painter, chart_, look_, plot, text);
  else
    PaintBars(painter, chart_, look_, plot, text);
  if (legend > 0)
    PaintLegend(painter, chart_, look_, QRect(plot.right() + Margin, body.top(), legend, body.height()), text);
  painter.restore();
}

void ChartWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Fills with the palette's window colour; image() uses white instead.
  painter.fillRect(rect(), palette().window());
  paintChart(painter, rect());
}
