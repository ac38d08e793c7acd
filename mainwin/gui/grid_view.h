#pragma once
// The grid of the main window's program and defect lists: a read-only table of whole
// rows with bold titles that can be dragged to reorder the columns (the fixed ones at
// the front stay put), a sort mark in one title, rows drawn in their colour and weight,
// and a drag of the current row to a release. The defect list also keeps the marks of
// its rows: the defects its commands act on.

#include "mainwin/grid_marks.h"

#include <QTableView>

#include <functional>

// How a row is drawn: its text colour (an index of the sixteen colours) and weight.
struct GridRowStyle {
  int colorIndex = 0;
  bool bold = false;
};

// How the user marks rows.
enum class GridMarking {
  None,        // the program list: no marks
  CheckBoxes,  // a click in the mark column flips the row's mark; other clicks keep the marks
  Plain,       // Ctrl and Shift with a click or the arrow keys, as in any list; marked rows show selected
};

class TDataGrid : public QTableView {
  Q_OBJECT
public:
  // `fixedColumns`: the columns at the front that no drag moves.
  TDataGrid(const QString &name, int fixedColumns, QWidget *parent = nullptr);

  void setModel(QAbstractItemModel *model) override;

  // The style of each row; rows are drawn plain without one.
  void setRowStyle(std::function<GridRowStyle(int row)> style) { rowStyle_ = std::move(style); }
  GridRowStyle rowStyle(int row) const { return rowStyle_ ? rowStyle_(row) : GridRowStyle(); }

  // The column whose check shows a row's mark as well as its value; -1 for none.
  void setMarkColumn(int column) { markColumn_ = column; }
  int markColumn() const { return markColumn_; }
  void setMarking(GridMarking marking);
  GridMarking marking() const { return marking_; }

  // Marks are lost whenever the model is reset (the list was read again).
  const GridMarks &marks() const { return marks_; }
  int markCount() const { return marks_.count(); }
  bool isMarked(int row) const { return marks_.isMarked(row); }
  void toggleMark(int row);
  void setAllMarks(bool marked);
  void toggleAllMarks();

  // The sort mark: a column and 1 ascending, -1 descending; 0 (or column -1) none.
  void setSortMark(int column, int direction);
  int sortColumn() const { return sortColumn_; }
  int sortDirection() const { return sortDirection_; }

signals:
  // A title was clicked (not dragged).
  void titleClicked(int column);
  // The marks changed, through the user or a call.
  void marksChanged();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void MarksChangedBy(const std::function<void()> &change);
  void ColumnMoved(int logical, int oldVisual, int newVisual);

  int fixedColumns_;
  int markColumn_ = -1;
  GridMarking marking_ = GridMarking::None;
  GridMarks marks_;
  int anchorRow_ = -1;  // where a Shift selection starts, in the plain marking
  int sortColumn_ = -1;
  int sortDirection_ = 0;
  bool undoingMove_ = false;
  std::function<GridRowStyle(int)> rowStyle_;
};
