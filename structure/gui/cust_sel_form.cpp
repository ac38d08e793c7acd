/*
 * Builds the "Add Customer to Defect" dialog: the customers that CustomersOfProduct returns for
 * the defect's product, with Add, New..., Cancel and Help. Add and a double click both reach
 * AddBtnClick, which links the current customer through AddCustomerToDefect and closes with
 * Accepted only when that call returns true. New... opens a TCustEditForm for a new customer and
 * refills the list once that editor is accepted.
 */
#include "structure/gui/cust_sel_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/engine.h"
#include "security/user_rights.h"
#include "structure/gui/cust_edit_form.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TCustSelForm::TCustSelForm(std::shared_ptr<db::Database> database, const DefectKey &defect, CustomerInputs inputs,
                           QWidget *parent)
    : QDialog(parent), database_(std::move(database)), defect_(defect), inputs_(std::move(inputs)) {
  TRACE_ROUTINE("custsel", "TCustSelForm.FormShow");
  setObjectName(QStringLiteral("CustSelForm"));
  setWindowTitle(QStringLiteral("Add Customer to Defect"));
  customerList_ = new QListWidget(this);
  customerList_->setObjectName(QStringLiteral("CustomerList"));
  addBtn_ = NamedButton(QStringLiteral("&Add"), "AddBtn", this);
  addBtn_->setDefault(true);
  newBtn_ = NamedButton(QStringLiteral("New..."), "NewBtn", this);
  // New... depends only on the CustomerCreate right; Add's state is set by FillList from whether
  // any customer is listed.
  newBtn_->setEnabled(inputs_.hasRight(Right::CustomerCreate));
  QPushButton *cancelBtn = NamedButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  auto *frame = new QVBoxLayout(this);
  frame->addWidget(customerList_, 1);
  frame->addLayout(ButtonRow({addBtn_, newBtn_, cancelBtn, HelpButton(this)}));

  connect(addBtn_, &QPushButton::clicked, this, &TCustSelForm::AddBtnClick);
  connect(customerList_, &QListWidget::itemDoubleClicked, this, &TCustSelForm::AddBtnClick);
  connect(newBtn_, &QPushButton::clicked, this, &TCustSelForm::NewBtnClick);
  connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FillList();
}

void TCustSelForm::FillList() {
  TRACE_ROUTINE("custsel", "TCustSelForm.FillList");
  // The current name is taken before clear() so the refilled list can stand on it again; a name no
  // longer listed gives indexOf -1, which max turns into row 0.
  const QString current = customerList_->currentItem() ? customerList_->currentItem()->text() : QString();
  const QStringList customers = CustomersOfProduct(database_, defect_.product);
  customerList_->clear();
  customerList_->addItems(customers);
  if (!customers.isEmpty())
    customerList_->setCurrentRow(static_cast<int>(std::max<qsizetype>(0, customers.indexOf(current))));
  addBtn_->setEnabled(!customers.isEmpty());
}

void TCustSelForm::AddBtnClick() {
  TRACE_ROUTINE("custsel", "TCustSelForm.AddBtnClick");
  // The double click is connected regardless of the button's state, so this guard keeps an empty
  // list from linking anything.
  if (!addBtn_->isEnabled() || !customerList_->currentItem())
    return;
  try {
    if (AddCustomerToDefect(database_, defect_, customerList_->currentItem()->text()))
      accept();
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TCustSelForm::NewBtnClick() {
  TRACE_ROUTINE("custsel", "TCustSelForm.NewBtnClick");
  TCustEditForm editor(database_, std::nullopt, inputs_, this);
  // The list is read again only when the editor opened and was accepted.
  if (editor.opened() && editor.exec() == QDialog::Accepted)
    FillList();
}
