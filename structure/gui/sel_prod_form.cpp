/*
 * Modal product picker filled from ProductPickList. The first row starts as the current row, so OK
 * picks it without a click, and a double click also accepts. After the dialog closes, product()
 * reads whichever row is current.
 */
#include "structure/gui/sel_prod_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "structure/customers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelProdForm::TSelProdForm(const std::shared_ptr<db::Database> &database, QWidget *parent) : QDialog(parent) {
  TRACE_ROUTINE("selprod", "TSelProdForm.FormShow");
  setObjectName(QStringLiteral("SelProdForm"));
  setWindowTitle(QStringLiteral("Select Product"));
  productList_ = new QListWidget(this);
  productList_->setObjectName(QStringLiteral("ProductList"));
  productList_->addItems(ProductPickList(database));
  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("OK"), "OKBtn");
  // The OK button is found by the object name that was passed to DialogButtons.
  okBtn_ = buttons->findChild<QPushButton *>(QStringLiteral("OKBtn"));
  // Without a release there is no product to choose.
  okBtn_->setEnabled(productList_->count() > 0);
  if (productList_->count() > 0)
    productList_->setCurrentRow(0);
  connect(productList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(new QLabel(QStringLiteral("Select a product to add to this customer."), this));
  frame->addWidget(productList_, 1);
  frame->addWidget(buttons);
}

QString TSelProdForm::product() const {
  // Empty when the list has no rows, since no item is then current.
  return productList_->currentItem() ? productList_->currentItem()->text() : QString();
}
