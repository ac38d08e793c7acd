/*
 * A row of ColorCount swatches placed by swatchRect, with selected_ always kept in 0..15 by
 * ColorIndexInRange. Clicks and arrow keys go through choose, which selects the swatch and emits
 * colorClicked. setSelectedColor, called from outside, only selects and repaints.
 */
#include "views/gui/color_grid.h"

#include "base/call_trace.h"
#include "views/colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int SwatchSize = 22;
constexpr int SwatchGap = 3;
}  // namespace

TColorGrid::TColorGrid(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ColorGrid"));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TColorGrid::setSelectedColor(int index) {
  const int normal = ColorIndexInRange(index);
  // An unchanged selection triggers no repaint.
  if (normal == selected_)
    return;
  selected_ = normal;
  update();
}

QRect TColorGrid::swatchRect(int index) const {
  // For example, swatch 2 starts at x = 3 + 2 * 25 = 53.
  return {SwatchGap + index * (SwatchSize + SwatchGap), SwatchGap, SwatchSize, SwatchSize};
}

QSize TColorGrid::sizeHint() const {
  // Width 3 + 16 * 25 = 403 and height 28, with the size policy fixed.
  return {SwatchGap + ColorCount * (SwatchSize + SwatchGap), SwatchSize + 2 * SwatchGap};
}

QSize TColorGrid::minimumSizeHint() const {
  return sizeHint();
}

void TColorGrid::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  for (int i = 0; i < ColorCount; ++i) {
    const QRect swatch = swatchRect(i);
    painter.fillRect(swatch, TranslateColor(i));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  }
  // The selected swatch is framed in black and white, so it shows on any colour.
  const QRect chosen = swatchRect(selected_).adjusted(-2, -2, 1, 1);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawRect(chosen);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(chosen.adjusted(2, 2, -2, -2));
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TColorGrid::mousePressEvent(QMouseEvent *event) {
  TRACE_ROUTINE("colorgrid", "TColorGrid.MouseDown");
  for (int i = 0; i < ColorCount; ++i)
    if (swatchRect(i).contains(event->position().toPoint())) {
      choose(i);
      return;
    }
  // Clicks in the gaps select nothing and go to QWidget.
  QWidget::mousePressEvent(event);
}

void TColorGrid::keyPressEvent(QKeyEvent *event) {
  TRACE_ROUTINE("colorgrid", "TColorGrid.KeyDown");
  // The arrows stop at the ends: Left on 0 and Right on 15 pass the key on.
  if (event->key() == Qt::Key_Left && selected_ > 0)
    choose(selected_ - 1);
  else if (event->key() == Qt::Key_Right && selected_ < ColorCount - 1)
    choose(selected_ + 1);
  else
    QWidget::keyPressEvent(event);
}

void TColorGrid::choose(int index) {
  TRACE_ROUTINE("colorgrid", "TColorGrid.Choose");
  setSelectedColor(index);
  emit colorClicked(index);
}
