/*
 * Places the program and defect grids in one area and lets the user drag the split between them.
 * Outside split mode both grids cover the whole area and only the front one is visible; in split
 * mode both are visible and layoutGrids sizes them from splitPos through SplitGridGeometry. The
 * mouse handlers see only presses that land on the area itself, the gap between the grids, and
 * turn a left-button drag into new split positions, announced by splitMoved; size changes are
 * announced by resized, and the window lays the grids out again.
 */
#include "mainwin/gui/grid_panel.h"

#include "base/call_trace.h"
#include "mainwin/grid_columns.h"
#include "mainwin/gui/grid_view.h"

#include <QMouseEvent>

TGridPanel::TGridPanel(QWidget *parent)
    : QWidget(parent), programGrid_(new TDataGrid(QStringLiteral("ProgramGrid"), 0, this)),
      defectGrid_(new TDataGrid(QStringLiteral("DefectGrid"), DefectFixedColumns, this)) {
  TRACE_ROUTINE("bugmain", "TGridPanel.Create");
  setObjectName(QStringLiteral("GridPanel"));
  // Starts with the program list alone visible.
  bringToFront(MainViewMode::Programs);
}

void TGridPanel::bringToFront(MainViewMode mode) {
  TRACE_ROUTINE("bugmain", "TGridPanel.BringToFront");
  front_ = mode;
  // In split mode both grids stay visible; front_ is still recorded and applied when split mode
  // ends.
  if (!split_) {
    programGrid_->setVisible(mode == MainViewMode::Programs);
    defectGrid_->setVisible(mode == MainViewMode::Defects);
  }
}

void TGridPanel::setSplit(bool split) {
  TRACE_ROUTINE("bugmain", "TGridPanel.SetSplit");
  split_ = split;
  if (split) {
    setCursor(Qt::SplitVCursor);
    programGrid_->setVisible(true);
    defectGrid_->setVisible(true);
  } else {
    // Ending split mode during a drag stops the drag, so later moves no longer change the split.
    dragging_ = false;
    unsetCursor();
    bringToFront(front_);
  }
}

int TGridPanel::splitPos() const {
  // -1 means no position was given: InitialSplitPos places it from the current height.
  return splitPos_ >= 0 ? splitPos_ : InitialSplitPos(height());
}

void TGridPanel::layoutGrids() {
  TRACE_ROUTINE("bugmain", "TGridPanel.LayoutGrids");
  // Before the window is up the area has no real size yet: a split position measured
  // against it would be lost. The first resize lays the lists out.
  if (!isVisible())
    return;
  const int clientHeight = height();
  if (!split_) {
    programGrid_->setGeometry(0, 0, width(), clientHeight);
    defectGrid_->setGeometry(0, 0, width(), clientHeight);
    return;
  }
  const SplitGeometry g = SplitGridGeometry(clientHeight, splitPos());
  // Keeping the corrected position means the next drag or layout starts from it rather than from a
  // value the area no longer holds.
  splitPos_ = g.splitPos;
  programGrid_->setGeometry(0, 0, width(), g.programHeight);
  defectGrid_->setGeometry(0, g.defectTop, width(), g.defectHeight);
}

void TGridPanel::resizeEvent(QResizeEvent *event) {
  TRACE_ROUTINE("bugmain", "TGridPanel.Resize");
  QWidget::resizeEvent(event);
  emit resized();
}

// Only the gap between the lists belongs to the area itself, so a press that reaches
// it in split mode starts a drag.
void TGridPanel::mousePressEvent(QMouseEvent *event) {
  TRACE_ROUTINE("bugmain", "TGridPanel.MouseDown");
  if (split_ && event->button() == Qt::LeftButton) {
    dragging_ = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void TGridPanel::mouseMoveEvent(QMouseEvent *event) {
  TRACE_ROUTINE("bugmain", "TGridPanel.MouseMove");
  if (!dragging_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  // The pointer's y and the defect grid's current top go to DraggedSplitPos; the grids move only
  // when the window lays out again on splitMoved.
  splitPos_ = DraggedSplitPos(qRound(event->position().y()), defectGrid_->y(), height());
  emit splitMoved();
}

void TGridPanel::mouseReleaseEvent(QMouseEvent *event) {
  TRACE_ROUTINE("bugmain", "TGridPanel.MouseUp");
  if (dragging_) {
    dragging_ = false;
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}
