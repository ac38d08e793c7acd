/*
 * Shows one defect's history in a read-only grid, one row per DefectHistoryRow read once in the
 * constructor. Rows that belong to a save (transaction set) are shaded with the button colour and
 * change rows with the base colour, so each save stands out above its changes. View Field is
 * enabled only while the current cell is in the Old Value or New Value column; the button and a
 * double click there both open a tool window with that cell's whole text. Print hands this
 * defect's key to a built-in report, and a notice explains an empty list when changes are not
 * being logged.
 */
#include "defects/gui/defect_hist_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "defects/defect_history.h"
#include "reports/gui/report_print_dialog.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the grid; ColumnCount sizes the header labels, the width table and each row's
// cell array, so a new column goes before it and into all three.
enum Column { Updated, Field, Action, OldValue, NewValue, UserId, ColumnCount };

}  // namespace

TDefectHistForm::TDefectHistForm(const std::shared_ptr<db::Database> &database, const DefectKey &key,
                                 QWidget *parent)
    : QDialog(parent) {
  TRACE_ROUTINE("bugdef", "TDefectHistForm.FormShow");
  setObjectName(QStringLiteral("DefectHistForm"));
  setWindowTitle(QStringLiteral("View Defect History"));

  grid_ = new QTableWidget(0, ColumnCount, this);
  grid_->setObjectName(QStringLiteral("HistGrid"));
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("Updated"), QStringLiteral("Field"), QStringLiteral("Action"), QStringLiteral("Old Value"),
       QStringLiteral("New Value"), QStringLiteral("User ID")});
  // Pixel widths, indexed by Column.
  const int widths[ColumnCount] = {120, 110, 80, 120, 120, 60};
  for (int column = 0; column < ColumnCount; ++column)
    grid_->setColumnWidth(column, widths[column]);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);

  const QList<DefectHistoryRow> rows = ReadDefectHistory(database, key);
  // At least one row, so an empty history still shows one blank row (with no items) and
  // setCurrentCell below has a cell to stand on.
  grid_->setRowCount(std::max<int>(1, rows.size()));
  const QBrush saveBackground = palette().button();
  const QBrush changeBackground = palette().base();
  for (int r = 0; r < rows.size(); ++r) {
    const DefectHistoryRow &row = rows[r];
    const QString cells[ColumnCount] = {row.updated, row.field, row.action, row.oldValue, row.newValue, row.userId};
    for (int column = 0; column < ColumnCount; ++column) {
      auto *item = new QTableWidgetItem(cells[column]);
      // A row with transaction set marks a save; every cell of that row gets the save background,
      // the others the change background.
      item->setBackground(row.transaction ? saveBackground : changeBackground);
      item->setForeground(palette().buttonText());
      grid_->setItem(r, column, item);
    }
  }
  // The currentCellChanged connection is made further down, so CellChanged does not run here; View
  // Field stays disabled, which matches the Updated column.
  grid_->setCurrentCell(0, 0);

  auto *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  viewFieldBtn_ = NamedButton(QStringLiteral("&View Field"), "ViewFieldBtn", this);
  viewFieldBtn_->setDefault(true);
  viewFieldBtn_->setEnabled(false);
  QPushButton *helpBtn = HelpButton(this);
  QPushButton *printBtn = NamedButton(QStringLiteral("&Print"), "PrintBtn", this);
  // The database and key are captured by value, so the report can still be printed after the
  // constructor has returned.
  connect(printBtn, &QPushButton::clicked, this, [this, database, key] {
    ReportRun run;
    run.database = database;
    run.product = key.product;
    run.release = key.release;
    run.program = key.program;
    // The report runs on exactly this one defect, named by program and number.
    run.defects = {{key.program, key.defect}};
    PrintReport(this, *FindBuiltInReport(24), run);
  });
  QHBoxLayout *buttons = ButtonRow({closeBtn, viewFieldBtn_, helpBtn, printBtn});

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(new QLabel(QStringLiteral("The following changes have occurred  on this item:"), this));
  // An empty history says nothing by itself: tell whether changes are being recorded.
  if (!Prefs().logDefectChanges) {
    auto *off = new QLabel(QStringLiteral("Changes to defects are not being recorded now: changes made from here on "
                                          "do not appear in this list. A user with the Security right turns recording "
                                          "on with \"Record changes to defects.\" on the System page of Setup, "
                                          "Preferences."),
                           this);
    off->setObjectName(QStringLiteral("RecordingOffLbl"));
    off->setWordWrap(true);
    frame->addWidget(off);
  }
  frame->addWidget(grid_, 1);
  frame->addLayout(buttons);
  resize(680, 360);

  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(viewFieldBtn_, &QPushButton::clicked, this, &TDefectHistForm::ViewFieldClick);
  connect(grid_, &QTableWidget::currentCellChanged, this, &TDefectHistForm::CellChanged);
  // A double click acts only where View Field is enabled, that is, in the Old Value or New Value
  // column.
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
    if (viewFieldBtn_->isEnabled())
      ViewFieldClick();
  });
}

void TDefectHistForm::CellChanged() {
  const int column = grid_->currentColumn();
  // The enabling rule: the whole text is offered only for the two value columns.
  viewFieldBtn_->setEnabled(column == OldValue || column == NewValue);
}

void TDefectHistForm::ViewFieldClick() {
  TRACE_ROUTINE("bugdef", "TDefectHistForm.ViewFieldClick");
  // currentItem is null on the blank row of an empty history; the window then opens with no text.
  const QTableWidgetItem *item = grid_->currentItem();
  // Modal tool window on the stack; the memo is parented to it and goes with it when the function
  // returns.
  QDialog text(this, Qt::Tool);
  text.setObjectName(QStringLiteral("HistTextForm"));
  text.setWindowTitle(QStringLiteral("View History Text"));
  auto *memo = new QPlainTextEdit(item ? item->text() : QString(), &text);
  memo->setObjectName(QStringLiteral("HistText"));
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *layout = new QVBoxLayout(&text);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  text.resize(400, 240);
  text.exec();  // Escape closes it
}
