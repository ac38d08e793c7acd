/*
 * Builds the "Manage Customers" dialog: a product combo, a starts-with edit and a case checkbox
 * that filter a read-only grid of customers, a count line, four command buttons and a context menu
 * whose actions mirror them. Every filter change calls BuildQuery, which runs
 * CustomerListStatement, refills the grid, restores the selection through Select and sets the
 * commands through SetButtons. New, Edit, Copy and Delete each call their customers.h routine and
 * then BuildQuery, so the grid shows the stored state afterwards. Return, Enter, Insert and Delete
 * pressed in the grid reach the same handlers through eventFilter.
 */
#include "structure/gui/customer_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "security/user_rights.h"
#include "structure/gui/cust_edit_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each name is both a column header and the field that rows.asString reads for that column, by
// position; adding a name adds a grid column and needs a field of that name in the query's rows.
const QStringList GridFields{QStringLiteral("Customer"), QStringLiteral("Contact"), QStringLiteral("Phone"),
                             QStringLiteral("Fax")};

}  // namespace

TCustomerForm::TCustomerForm(std::shared_ptr<db::Database> database, CustomerInputs inputs, QWidget *parent)
    : QDialog(parent), database_(std::move(database)), inputs_(std::move(inputs)) {
  TRACE_ROUTINE("customer", "TCustomerForm.FormCreate");
  FormCreate();
  // The combo is already connected to BuildQuery here, so filling it can run a query too; the call
  // below fills the grid even when no choices come back. Index 0 stands for no product filter.
  productBox_->addItems(CustomerProductChoices(database_));
  productBox_->setCurrentIndex(0);
  BuildQuery();
}

void TCustomerForm::FormCreate() {
  setObjectName(QStringLiteral("CustomerForm"));
  setWindowTitle(QStringLiteral("Manage Customers"));

  productBox_ = new QComboBox(this);
  productBox_->setObjectName(QStringLiteral("ProductBox"));
  startsWithEdit_ = NamedEdit("StartsWithEdit", 40, this);
  caseSensitiveChk_ = new QCheckBox(QStringLiteral("Case Sensitive"), this);
  caseSensitiveChk_->setObjectName(QStringLiteral("CaseSensitiveChk"));
  // Case-sensitive matching is the filter's starting state.
  caseSensitiveChk_->setChecked(true);
  auto *filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("Product"), this));
  filters->addWidget(productBox_, 1);
  filters->addWidget(new QLabel(QStringLiteral("Show customers starting with:"), this));
  filters->addWidget(startsWithEdit_, 1);
  filters->addWidget(caseSensitiveChk_);

  customerGrid_ = new QTableWidget(0, static_cast<int>(GridFields.size()), this);
  customerGrid_->setObjectName(QStringLiteral("CustomerGrid"));
  customerGrid_->setHorizontalHeaderLabels(GridFields);
  customerGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  customerGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  customerGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  customerGrid_->verticalHeader()->hide();
  customerGrid_->setWordWrap(false);
  customerGrid_->horizontalHeader()->setStretchLastSection(true);
  // With a custom policy the grid emits customContextMenuRequested, which the lambda below turns
  // into gridPopup_.
  customerGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Key presses on the grid reach eventFilter before the grid handles them.
  customerGrid_->installEventFilter(this);
  countPanel_ = new QLabel(this);
  countPanel_->setObjectName(QStringLiteral("CountPanel"));

  newBtn_ = NamedButton(QStringLiteral("&New"), "NewBtn", this);
  editBtn_ = NamedButton(QStringLiteral("&Edit"), "EditBtn", this);
  copyBtn_ = NamedButton(QStringLiteral("&Copy..."), "CopyBtn", this);
  deleteBtn_ = NamedButton(QStringLiteral("&Delete"), "DeleteBtn", this);
  QPushButton *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  auto *buttons = new QVBoxLayout;
  for (QPushButton *button : {newBtn_, editBtn_, copyBtn_, deleteBtn_})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(closeBtn);
  buttons->addWidget(HelpButton(this));

  gridPopup_ = new QMenu(this);
  gridPopup_->setObjectName(QStringLiteral("GridPopup"));
  newItem_ = gridPopup_->addAction(QStringLiteral("&New"));
  editItem_ = gridPopup_->addAction(QStringLiteral("&Edit"));
  copyItem_ = gridPopup_->addAction(QStringLiteral("&Copy..."));
  deleteItem_ = gridPopup_->addAction(QStringLiteral("&Delete"));

  auto *listColumn = new QVBoxLayout;
  listColumn->addWidget(customerGrid_, 1);
  listColumn->addWidget(countPanel_);
  auto *body = new QHBoxLayout;
  body->addLayout(listColumn, 1);
  body->addLayout(buttons);
  auto *frame = new QVBoxLayout(this);
  frame->addLayout(filters);
  frame->addLayout(body, 1);
  resize(640, 420);

  connect(productBox_, &QComboBox::currentIndexChanged, this, &TCustomerForm::BuildQuery);
  connect(startsWithEdit_, &QLineEdit::textChanged, this, &TCustomerForm::BuildQuery);
  connect(caseSensitiveChk_, &QCheckBox::toggled, this, &TCustomerForm::BuildQuery);
  connect(customerGrid_, &QTableWidget::cellDoubleClicked, this, &TCustomerForm::EditBtnClick);
  connect(customerGrid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { gridPopup_->popup(customerGrid_->viewport()->mapToGlobal(at)); });
  connect(newBtn_, &QPushButton::clicked, this, &TCustomerForm::NewBtnClick);
  connect(editBtn_, &QPushButton::clicked, this, &TCustomerForm::EditBtnClick);
  connect(copyBtn_, &QPushButton::clicked, this, &TCustomerForm::CopyBtnClick);
  connect(deleteBtn_, &QPushButton::clicked, this, &TCustomerForm::DeleteBtnClick);
  connect(newItem_, &QAction::triggered, this, &TCustomerForm::NewBtnClick);
  connect(editItem_, &QAction::triggered, this, &TCustomerForm::EditBtnClick);
  connect(copyItem_, &QAction::triggered, this, &TCustomerForm::CopyBtnClick);
  connect(deleteItem_, &QAction::triggered, this, &TCustomerForm::DeleteBtnClick);
  // Close ends the dialog with Accepted.
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// The list for the filters shown, the count and the buttons; the grid stays on the
// customer it stood on when that one is still listed.
void TCustomerForm::BuildQuery() {
  TRACE_ROUTINE("customer", "TCustomerForm.BuildQuery");
  // Taken before setRowCount(0), which drops the current row.
  const QString current = selectedCustomer();
  CustomerFilter filter;
  // Index 0 means all products; only a later choice sets filter.product.
  if (productBox_->currentIndex() > 0)
    filter.product = productBox_->currentText();
  filter.startsWith = startsWithEdit_->text();
  filter.caseSensitive = caseSensitiveChk_->isChecked();
  int total = 0;
  // Emptied before the query, so an engine error leaves an empty grid and a listed count of zero.
  customerGrid_->setRowCount(0);
  try {
    db::Query rows(database_, CustomerListStatement(filter));
    rows.open();
    // Rows are presized from recordCount and filled in cursor order, row advancing with next().
    customerGrid_->setRowCount(rows.recordCount());
    int row = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++row)
      for (int column = 0; column < GridFields.size(); ++column)
        customerGrid_->setItem(row, column, new QTableWidgetItem(rows.asString(GridFields[column])));
    // CustomerCount takes no filter; total stays 0 when the query throws before this line.
    total = CustomerCount(database_);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  // For example 3 rows listed out of 12 gives CustomerCountText(3, 12).
  countPanel_->setText(CustomerCountText(customerGrid_->rowCount(), total));
  Select(current);
  SetButtons();
}

void TCustomerForm::Select(const QString &customer) {
  // The search covers every cell; only a hit in column 0, the Customer column, selects a row.
  const auto found = customerGrid_->findItems(customer, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Defaults to the first row, so a customer no longer listed moves the selection to the top; -1
  // means an empty grid and no selection.
  int row = customerGrid_->rowCount() > 0 ? 0 : -1;
  for (QTableWidgetItem *item : found)
    if (item->column() == 0)
      row = item->row();
  if (row >= 0)
    customerGrid_->setCurrentCell(row, 0);
}

QString TCustomerForm::selectedCustomer() const {
  const int row = customerGrid_->currentRow();
  if (row < 0 || !customerGrid_->item(row, 0))
    return {};
  return customerGrid_->item(row, 0)->text();
}

void TCustomerForm::SetButtons() {
  // The states come from whether any row is listed and from the user's rights; each button shares
  // its state with its menu action.
  const CustomerListCommands states = CustomerListCommandStates(customerGrid_->rowCount() > 0, inputs_.hasRight);
  newBtn_->setEnabled(states.create);
  newItem_->setEnabled(states.create);
  editBtn_->setEnabled(states.edit);
  editItem_->setEnabled(states.edit);
  copyBtn_->setEnabled(states.copy);
  copyItem_->setEnabled(states.copy);
  deleteBtn_->setEnabled(states.remove);
  deleteItem_->setEnabled(states.remove);
}

bool TCustomerForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == customerGrid_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // The three keys are the grid's commands, taken even without their right.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return and Enter check CustomerModify as well as the button; every listed key returns
      // true, so the grid never handles it itself.
      if (inputs_.hasRight(Right::CustomerModify) && editBtn_->isEnabled())
        EditBtnClick();
      return true;
    case Qt::Key_Insert:
      if (newBtn_->isEnabled())
        NewBtnClick();
      return true;
    case Qt::Key_Delete:
      if (deleteBtn_->isEnabled())
        DeleteBtnClick();
      return true;
    default: break;
    }
  }
  // Every other key and event gets normal handling.
  return QDialog::eventFilter(watched, event);
}

void TCustomerForm::NewBtnClick() {
  TRACE_ROUTINE("customer", "TCustomerForm.NewBtnClick");
  // The enabled check also covers the menu action and the Insert key.
  if (!newBtn_->isEnabled())
    return;
  TCustEditForm editor(database_, std::nullopt, inputs_, this);
  if (editor.opened() && editor.exec() == QDialog::Accepted) {
    BuildQuery();
    // Select after the refill moves the grid to the new customer by its key; BuildQuery alone
    // would keep the previous selection.
    Select(editor.edit().key());
  }
}

void TCustomerForm::EditBtnClick() {
  TRACE_ROUTINE("customer", "TCustomerForm.EditBtnClick");
  const QString customer = selectedCustomer();
  if (customer.isEmpty())
    return;
  {
    // The editor lives in its own block, so it is destroyed before BuildQuery reads the list
    // again.
    TCustEditForm editor(database_, customer, inputs_, this);
    if (editor.opened())
      editor.exec();
  }
  // Refilled whether the editor was accepted, cancelled or never opened.
  BuildQuery();
}

void TCustomerForm::CopyBtnClick() {
  TRACE_ROUTINE("customer", "TCustomerForm.CopyBtnClick");
  const QString source = selectedCustomer();
  if (source.isEmpty() || !copyBtn_->isEnabled())
    return;
  // CopyCustomer yields the copy's name, or nothing when no copy was made; only then is the grid
  // refilled and the copy selected.
  if (const std::optional<QString> copied = CopyCustomer(database_, source)) {
    BuildQuery();
    Select(*copied);
  }
}

void TCustomerForm::DeleteBtnClick() {
  TRACE_ROUTINE("customer", "TCustomerForm.DeleteBtnClick");
  const QString customer = selectedCustomer();
  if (customer.isEmpty() || !deleteBtn_->isEnabled())
    return;
  // Refilled only when DeleteCustomer reports a deletion; Select then falls back to the first row.
  if (DeleteCustomer(database_, customer))
    BuildQuery();
}
