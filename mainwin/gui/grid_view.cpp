/*
 * Implements the grid used by both main lists: a QTableView with a cell delegate, a bold header
 * that draws the sort mark, and row marking built on GridMarks. The delegate and header read
 * marks, marking mode, row style and sort state back from TDataGrid, so the setters repaint after
 * each change. The mouse and key handlers turn clicks and row moves into mark changes according to
 * the marking mode, each through MarksChangedBy, which repaints and emits marksChanged. A model
 * reset drops the marks, and a header drag into or out of the fixed columns is undone.
 */
#include "mainwin/gui/grid_view.h"

#include "base/call_trace.h"
#include "mainwin/grid_columns.h"
#include "views/colors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws a cell in its row's colour and weight; a Boolean field (and the mark column)
// as a check centred in the cell, with no text.
class GridItemDelegate : public QStyledItemDelegate {
public:
  explicit GridItemDelegate(TDataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem cell = option;
    // initStyleOption fills the text, check state and font from the model before the row's style
    // is applied.
    initStyleOption(&cell, index);
    const int row = index.row();
    const bool marked = grid_->isMarked(row);
    // In plain marking a marked row is drawn selected; in CheckBoxes marking the mark shows only
    // as the check in the mark column.
    if (marked && grid_->marking() == GridMarking::Plain)
      cell.state |= QStyle::State_Selected;
    const GridRowStyle style = grid_->rowStyle(row);
    cell.palette.setColor(QPalette::Text, TranslateColor(style.colorIndex));
    cell.font.setBold(style.bold);

    QStyle *widgetStyle = grid_->style();
    const QVariant check = index.data(Qt::CheckStateRole);
    const bool markColumn = index.column() == grid_->markColumn();
    // A cell with no check state outside the mark column is drawn normally, text included.
    if (!check.isValid() && !markColumn) {
      widgetStyle->drawControl(QStyle::CE_ItemViewItem, &cell, painter, grid_);
      return;
    }
    // A mark column cell is checked when its model value is checked or its row is marked.
    const bool checked = check.toInt() == Qt::Checked || (markColumn && marked);
    // The style's own indicator and the text are switched off so only the centred box drawn below
    // appears.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    widgetStyle->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, grid_);
    const int width = widgetStyle->pixelMetric(QStyle::PM_IndicatorWidth, &cell, grid_);
    const int height = widgetStyle->pixelMetric(QStyle::PM_IndicatorHeight, &cell, grid_);
    QStyleOptionViewItem box = cell;
    // Centres the indicator: a 60-pixel-wide cell and a 13-pixel indicator give an x offset of
    // qRound(47 / 2.0) = 24.
    box.rect = QRect(cell.rect.x() + qRound((cell.rect.width() - width) / 2.0),
                     cell.rect.y() + qRound((cell.rect.height() - height) / 2.0), width, height);
    // The old on, off and focus bits are cleared so the box shows only the computed check state.
    box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus)) |
                (checked ? QStyle::State_On : QStyle::State_Off);
    widgetStyle->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, grid_);
  }

private:
  TDataGrid *grid_;
};

// Titles in bold with the sort mark just after the sorted column's title, where it
// shows however wide the column is.
class GridHeader : public QHeaderView {
public:
  explicit GridHeader(TDataGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    QFont titleFont = font();
    titleFont.setBold(true);
    setFont(titleFont);
  }

protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // Only the sorted column with a non-zero direction gets a mark, and only when there is a model
    // to read its title from.
    if (logicalIndex != grid_->sortColumn() || grid_->sortDirection() == 0 || !model())
      return;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int size = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    const int titleEnd = rect.left() + margin + QFontMetrics(font()).horizontalAdvance(title);
    QStyleOptionHeader mark;
    mark.initFrom(this);
    // The arrow sits one margin past the end of the title but never beyond the section: margin 4,
    // size 10, section 0 to 99 and a 120-pixel title give titleEnd + margin = 128, so the arrow
    // goes at 99 - 10 - 4 = 85.
    mark.rect = QRect(qMin(titleEnd + margin, rect.right() - size - margin), rect.center().y() - size / 2, size, size);
    // The styles draw an ascending sort with the "down" mark, as every list does.
    mark.sortIndicator = grid_->sortDirection() > 0 ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
    painter->save();
    // Clipping keeps the arrow of a narrow section from spilling into its neighbour.
    painter->setClipRect(rect);
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &mark, painter, this);
    painter->restore();
  }

private:
  TDataGrid *grid_;
};

// The keys that move the current row, and so can extend a Shift selection in plain marking.
bool IsRowMoveKey(int key) {
  switch (key) {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
  case Qt::Key_Home:
  case Qt::Key_End:
    return true;
  default:
    return false;
  }
}

}  // namespace

TDataGrid::TDataGrid(const QString &name, int fixedColumns, QWidget *parent)
    : QTableView(parent), fixedColumns_(fixedColumns) {
  TRACE_ROUTINE("bugmain", "TDataGrid.Create");
  setObjectName(name);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The current row is the selection; several defects are marked, not selected.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setItemDelegate(new GridItemDelegate(this));
  // A row dragged onto a release moves there (the release tree decides).
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::MoveAction);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font height plus 6 pixels, and rows cannot be resized.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  auto *titles = new GridHeader(this);
  setHorizontalHeader(titles);
  titles->setHighlightSections(false);
  titles->setMinimumSectionSize(4);  // the mark columns are narrower than a title
  titles->setSectionsMovable(true);
  titles->setSectionsClickable(true);
  titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(titles, &QHeaderView::sectionClicked, this, &TDataGrid::titleClicked);
  // Every header move, including the one ColumnMoved makes itself, comes back through ColumnMoved.
  connect(titles, &QHeaderView::sectionMoved, this, &TDataGrid::ColumnMoved);
}

void TDataGrid::setModel(QAbstractItemModel *model) {
  TRACE_ROUTINE("bugmain", "TDataGrid.SetModel");
  QTableView::setModel(model);
  // The new model's rows all start unmarked; without a model the marks are empty.
  marks_.reset(model ? model->rowCount() : 0);
  if (!model)
    return;
  // A list read again has other rows: its marks go with the old ones.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    // marksChanged is emitted only when there were marks to lose, so a reread of an unmarked list
    // signals nothing.
    const bool hadMarks = marks_.count() > 0;
    marks_.reset(this->model()->rowCount());
    // The old anchor row means nothing among the new rows.
    anchorRow_ = -1;
    if (hadMarks)
      emit marksChanged();
  });
}

void TDataGrid::setMarking(GridMarking marking) {
  TRACE_ROUTINE("bugmain", "TDataGrid.SetMarking");
  if (marking_ == marking)
    return;
  marking_ = marking;
  // Repaints so the delegate draws the rows for the new mode.
  viewport()->update();
}

void TDataGrid::MarksChangedBy(const std::function<void()> &change) {
  TRACE_ROUTINE("bugmain", "TDataGrid.MarksChangedBy");
  change();
  // Every mark change repaints the cells and emits marksChanged, even when the change left the
  // marks as they were.
  viewport()->update();
  emit marksChanged();
}

void TDataGrid::toggleMark(int row) {
  TRACE_ROUTINE("bugmain", "TDataGrid.ToggleMark");
  MarksChangedBy([&] { marks_.toggle(row); });
}

void TDataGrid::setAllMarks(bool marked) {
  TRACE_ROUTINE("bugmain", "TDataGrid.SetAllMarks");
  MarksChangedBy([&] { marks_.setAll(marked); });
}

void TDataGrid::toggleAllMarks() {
  TRACE_ROUTINE("bugmain", "TDataGrid.ToggleAllMarks");
  MarksChangedBy([&] { marks_.toggleAll(); });
}

void TDataGrid::setSortMark(int column, int direction) {
  TRACE_ROUTINE("bugmain", "TDataGrid.SetSortMark");
  // Direction 0 clears the column; column -1 with a non-zero direction also ends as no mark, since
  // the direction then becomes 0.
  sortColumn_ = direction == 0 ? -1 : column;
  sortDirection_ = sortColumn_ < 0 ? 0 : direction;
  horizontalHeader()->viewport()->update();
}

void TDataGrid::ColumnMoved(int, int oldVisual, int newVisual) {
  TRACE_ROUTINE("bugmain", "TDataGrid.ColumnMoved");
  // Moving the section back emits sectionMoved again; undoingMove_ makes that second call return
  // at once.
  if (undoingMove_ || ColumnMoveAllowed(oldVisual, newVisual, fixedColumns_))
    return;
  undoingMove_ = true;
  // Swapping the arguments puts the section back where the drag began.
  horizontalHeader()->moveSection(newVisual, oldVisual);
  undoingMove_ = false;
}

void TDataGrid::mousePressEvent(QMouseEvent *event) {
  TRACE_ROUTINE("bugmain", "TDataGrid.MouseDown");
  const QModelIndex index = indexAt(event->position().toPoint());
  const Qt::MouseButton button = event->button();
  // In CheckBoxes marking only a left or middle click in the mark column flips the row's mark;
  // every other click leaves the marks.
  if (index.isValid() && marking_ == GridMarking::CheckBoxes) {
    if (index.column() == markColumn_ && (button == Qt::LeftButton || button == Qt::MiddleButton))
      toggleMark(index.row());
  } else if (index.isValid() && marking_ == GridMarking::Plain && button == Qt::LeftButton) {
    const int row = index.row();
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Without a current row the clicked row serves as the start of a Shift range.
    const int current = currentIndex().isValid() ? currentIndex().row() : row;
    MarksChangedBy([&] {
      // Shift-click marks from the anchor to the clicked row, clearing earlier marks first unless
      // Ctrl is held: anchor 2, Shift-click row 5 marks 2 to 5. The early return leaves the
      // anchor, so the next Shift-click ranges from the same row.
      if (keys & Qt::ShiftModifier) {
        if (anchorRow_ < 0)
          anchorRow_ = current;
        if (!(keys & Qt::ControlModifier))
          marks_.setAll(false);
        marks_.setRange(anchorRow_, row, true);
        return;
      }
      if (keys & Qt::ControlModifier) {
        // The row shown selected is among the marked ones from the first Ctrl click on.
        if (marks_.count() == 0 && row != current)
          marks_.set(current, true);
        marks_.toggle(row);
      } else {
        // A plain click clears the marks; the base handler below makes the clicked row current,
        // and that row alone shows selected.
        marks_.setAll(false);
      }
      anchorRow_ = row;
    });
  }
  // The base handler always runs, so the current row moves and a row drag can start whatever the
  // marks did.
  QTableView::mousePressEvent(event);
}

void TDataGrid::keyPressEvent(QKeyEvent *event) {
  TRACE_ROUTINE("bugmain", "TDataGrid.KeyDown");
  // Only plain marking with a row-move key can change the marks.
  if (marking_ != GridMarking::Plain || !IsRowMoveKey(event->key())) {
    QTableView::keyPressEvent(event);
    return;
  }
  const int before = currentIndex().isValid() ? currentIndex().row() : -1;
  // The base handler moves the current row first; the marks follow from where it ended.
  QTableView::keyPressEvent(event);
  const int after = currentIndex().isValid() ? currentIndex().row() : -1;
  // No move, such as Up on the first row, or no current row leaves the marks untouched.
  if (after == before || after < 0)
    return;
  const Qt::KeyboardModifiers keys = event->modifiers();
  MarksChangedBy([&] {
    if (keys & Qt::ShiftModifier) {
      if (anchorRow_ < 0)
        anchorRow_ = before < 0 ? after : before;
      // Shift replaces the marks with the range from the anchor to the new row: anchor 4,
      // Shift+Down twice to row 6 marks 4 to 6.
      marks_.setAll(false);
      marks_.setRange(anchorRow_, after, true);
    } else if (!(keys & Qt::ControlModifier)) {
      // A move without Shift or Ctrl clears the marks and starts a new anchor; a move with Ctrl
      // alone changes neither marks nor anchor.
      marks_.setAll(false);
      anchorRow_ = after;
    }
  });
}
