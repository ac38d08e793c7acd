/*
 * Edits the colour list for a value list in a two-column table with one row per value: the value's
 * text and its colour index as text. The index column is the only state: colorList() reads it
 * back. Selecting a row shows that index in the TColorGrid. Clicking a swatch writes the swatch's
 * index into the current row and recolours the row's text. ColorRowDelegate keeps those text
 * colours visible on the selected row.
 */
#include "views/gui/color_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "views/colors.h"
#include "views/gui/color_grid.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ValueColumn = 0;
constexpr int IndexColumn = 1;

// Rows keep their colours when selected: white background, the row's own text
// colour, and a dotted frame around the selected row.
class ColorRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The selected state is saved before the flags are cleared. With the flags gone, the base
    // paint uses the item's own foreground and not the highlight colours.
    QStyleOptionViewItem plain(option);
    const bool selected = plain.state & QStyle::State_Selected;
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    painter->fillRect(plain.rect, Qt::white);
    QStyledItemDelegate::paint(painter, plain, index);
    if (selected) {
      painter->save();
      painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
      // Shrinking by one pixel keeps the one-pixel pen inside the cell.
      painter->drawRect(plain.rect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }
};

}  // namespace

TColorForm::TColorForm(const QString &pageCaption, const QStringList &values, const QStringList &colors,
                       QWidget *parent)
    : QDialog(parent) {
  TRACE_ROUTINE("colorfrm", "TColorForm.FormCreate");
  setObjectName(QStringLiteral("ColorForm"));
  setWindowTitle(QStringLiteral("Set ") + pageCaption);
  auto *prompt = new QLabel(QStringLiteral("Select an item, then click on a display color."));
  prompt->setObjectName(QStringLiteral("PromptLbl"));

  // There is one row per value. Extra colour lines are ignored, and missing ones show 0 through
  // ColorIndexAt.
  rows_ = new QTableWidget(static_cast<int>(values.size()), 2);
  rows_->setObjectName(QStringLiteral("ColorRows"));
  rows_->horizontalHeader()->hide();
  rows_->verticalHeader()->hide();
  rows_->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
  rows_->horizontalHeader()->setSectionResizeMode(IndexColumn, QHeaderView::ResizeToContents);
  rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The index text can change only through the palette, so it is always a number written by
  // QString::number or read by ColorIndexAt.
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows_->setShowGrid(false);
  rows_->setItemDelegate(new ColorRowDelegate(rows_));
  for (int row = 0; row < rows_->rowCount(); ++row) {
    rows_->setItem(row, ValueColumn, new QTableWidgetItem(values[row]));
    rows_->setItem(row, IndexColumn, new QTableWidgetItem(QString::number(ColorIndexAt(colors, row))));
    ShowRowColor(row);
  }
  rows_->setMinimumWidth(260);

  palette_ = new TColorGrid;

  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn"));

  // currentCellChanged passes the new row first. The lambda takes only that argument.
  connect(rows_, &QTableWidget::currentCellChanged, this, [this](int row) { RowChanged(row); });
  connect(palette_, &TColorGrid::colorClicked, this, &TColorForm::ColorClicked);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(rows_, 1);
  layout->addWidget(palette_, 0, Qt::AlignHCenter);
  layout->addWidget(buttons);

  // The first row is selected so that the palette starts on its colour. With no values there is no
  // current row, and swatch clicks do nothing.
  if (rows_->rowCount() > 0)
    rows_->setCurrentCell(0, ValueColumn);
  rows_->setFocus();
}

QStringList TColorForm::colorList() const {
  QStringList list;
  for (int row = 0; row < rows_->rowCount(); ++row)
    list << rows_->item(row, IndexColumn)->text();
  return list;
}

void TColorForm::RowChanged(int row) {
  TRACE_ROUTINE("colorfrm", "TColorForm.ColorListSelectCell");
  if (row >= 0)
    palette_->setSelectedColor(rows_->item(row, IndexColumn)->text().toInt());
}

void TColorForm::ColorClicked(int index) {
  TRACE_ROUTINE("colorfrm", "TColorForm.ColorGridChange");
  const int row = rows_->currentRow();
  if (row < 0)
    return;
  // The palette's index is written as it comes, then the row's text colour is redrawn from it.
  rows_->item(row, IndexColumn)->setText(QString::number(index));
  ShowRowColor(row);
}

void TColorForm::ShowRowColor(int row) {
  const int index = rows_->item(row, IndexColumn)->text().toInt();
  // The value column takes the colour; the index column keeps the default text colour.
  rows_->item(row, ValueColumn)->setForeground(TranslateColor(index));
}

std::optional<QStringList> EditColorList(const QString &pageCaption, const QStringList &values,
                                         const QStringList &colors, QWidget *parent) {
  TRACE_ROUTINE("colorfrm", "EditColorList");
  TColorForm form(pageCaption, values, colors, parent);
  // On Cancel nothing is returned. On OK the list is read before the form is destroyed.
  if (form.exec() != QDialog::Accepted)
    return std::nullopt;
  return form.colorList();
}
