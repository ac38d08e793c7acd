#pragma once
// The palette of the sixteen list colours in one row of swatches, one of them
// selected. Clicking a swatch (or moving with the arrow keys) selects it and reports it.

#include <QWidget>

class TColorGrid : public QWidget {
  Q_OBJECT
public:
  explicit TColorGrid(QWidget *parent = nullptr);

  // 0..15.
  int selectedColor() const { return selected_; }
  // Takes any colour index the way the lists do (ColorIndexInRange).
  void setSelectedColor(int index);
  // Where swatch `index` is drawn.
  QRect swatchRect(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  // The user chose a colour.
  void colorClicked(int index);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void choose(int index);
  int selected_ = 0;
};
