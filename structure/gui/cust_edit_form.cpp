/*
 * TCustEditForm edits one customer: the contact fields on the first page and the customer's
 * products on the second. A CustomerEdit in edit_ holds the record and decides whether editing is
 * allowed; the controls read from it and write back to it. The product page shows one product row
 * at a time, and switching rows, Add and OK all store the shown row first, staying on it when a
 * value fails to convert. OK then copies the contact controls into edit_ and saves under the typed
 * name; any other close discards what edit_ holds.
 */
#include "structure/gui/cust_edit_form.h"

#include "base/call_trace.h"
#include "mail/gui/compose_form.h"
#include "mail/mail_session.h"
#include "base/ui_services.h"
#include "app/gui/calendar_form.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/conversion_errors.h"
#include "data/data_model.h"
#include "data/engine.h"
#include "structure/gui/sel_prod_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CustomerTable = QStringLiteral("Customer");
const QString CustProdTable = QStringLiteral("CustProd");

// The captions of the contact fields, in the order of CustomerEdit::ContactFields.
const char *const ContactCaptions[] = {"Contact", "Address 1", "Address 2", "City",    "State",          "Zip",
                                       "Phone",   "Fax",       "Province",  "Country", "E-Mail Address", "Notes"};

// The Notes field is a QPlainTextEdit and every other contact control a QLineEdit, as
// CreateCustomerPage builds them.
QString ControlText(const QWidget *control) {
  if (auto *memo = qobject_cast<const QPlainTextEdit *>(control))
    return memo->toPlainText();
  return static_cast<const QLineEdit *>(control)->text();
}

void SetControlText(QWidget *control, const QString &text) {
  if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
    memo->setPlainText(text);
  else
    static_cast<QLineEdit *>(control)->setText(text);
}

}  // namespace

TCustEditForm::TCustEditForm(std::shared_ptr<db::Database> database, const std::optional<QString> &customer,
                             CustomerInputs inputs, QWidget *parent)
    : QDialog(parent), database_(std::move(database)) {
  TRACE_ROUTINE("custedit", "TCustEditForm.FormActivate");
  FormCreate();
  try {
    // With a name the customer is loaded, without one a new one begins. If construction throws,
    // edit_ stays null, the controls stay unfilled and done skips the discard.
    edit_ = customer ? std::make_unique<CustomerEdit>(database_, *customer, std::move(inputs))
                     : std::make_unique<CustomerEdit>(database_, std::move(inputs));
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  // A lock message is only a warning: the form still opens, and EnableControls lets editAllowed
  // decide what can be changed.
  if (!edit_->lockMessage().isEmpty())
    Ui().warn(edit_->lockMessage());
  FillControls();
  EnableControls();
}

TCustEditForm::~TCustEditForm() = default;

void TCustEditForm::FormCreate() {
  TRACE_ROUTINE("custedit", "TCustEditForm.FormCreate");
  setObjectName(QStringLiteral("CustEditForm"));
  setWindowTitle(QStringLiteral("Customer Information"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("Pages"));
  pages_->addTab(CreateCustomerPage(), QStringLiteral("Customer Information"));
  pages_->addTab(CreateProductPage(), QStringLiteral("Product Information"));

  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), "OKBtn");
  // The OK button is found by the object name that DialogButtons gave it.
  okBtn_ = buttons->findChild<QPushButton *>(QStringLiteral("OKBtn"));
  // OK stores first; only a store that succeeded closes the window.
  disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &TCustEditForm::OKBtnClick);

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(pages_, 1);
  frame->addWidget(buttons);
}

QWidget *TCustEditForm::CreateCustomerPage() {
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  customerEdit_ = NamedEdit("Customer", CustomerNameLength, page);
  form->addRow(QStringLiteral("Customer"), customerEdit_);
  const QStringList &fields = CustomerEdit::ContactFields();
  for (int i = 0; i < fields.size(); ++i) {
    // A control is named after its field with the spaces removed.
    const QString name = QString(fields[i]).remove(QLatin1Char(' '));
    QWidget *control = nullptr;
    if (fields[i] == QLatin1String("Notes")) {
      auto *memo = new QPlainTextEdit(page);
      memo->setObjectName(name);
      control = memo;
    } else {
      // Each line edit is as wide as the field's column in Customer.
      control = NamedEdit(qPrintable(name), db::TextFieldWidth(CustomerTable, fields[i]), page);
    }
    // contactControls_[i] belongs to fields[i] and ContactCaptions[i]; FillControls,
    // EnableControls and OKBtnClick all rely on this shared order.
    contactControls_ << control;
    if (fields[i] == QLatin1String("EMailAddr")) {
      sendBtn_ = NamedButton(QStringLiteral("Send..."), "SendBtn", page);
      // Mail is checked again at the click, so a button enabled at creation does nothing once mail
      // is off.
      sendBtn_->setEnabled(MAPIEnabled());
      auto *address = static_cast<QLineEdit *>(control);
      connect(sendBtn_, &QPushButton::clicked, this, [this, address] {
        if (!MAPIEnabled())
          return;
        // Sends to the address as typed, even when it has not been saved.
        SendMail(database_, address->text(), QString(), QString(), QString(), this);
        address->setFocus();
      });
      auto *row = new QHBoxLayout;
      row->addWidget(control, 1);
      row->addWidget(sendBtn_);
      form->addRow(QLatin1String(ContactCaptions[i]), row);
    } else {
      form->addRow(QLatin1String(ContactCaptions[i]), control);
    }
  }
  return page;
}

// Builds a date edit with a "..." calendar button and hands back the row holding both through
// `row`. A date picked for SupportExpires refreshes the expired label at once.
QLineEdit *TCustEditForm::DateBox(const char *name, QWidget *parent, QWidget *&row) {
  QLineEdit *edit = NamedEdit(name, 0, parent);
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
  button->setText(QStringLiteral("..."));
  connect(button, &QToolButton::clicked, this, [this, edit] {
    if (PickCalendarDate(*edit) && edit == supportExpires_)
      ShowExpired();
  });
  row = new QWidget(parent);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  layout->addWidget(button);
  return edit;
}

QWidget *TCustEditForm::CreateProductPage() {
  auto *page = new QWidget;
  productList_ = new QListWidget(page);
  productList_->setObjectName(QStringLiteral("ProductList"));
  addBtn_ = NamedButton(QStringLiteral("&Add"), "AddBtn", page);
  removeBtn_ = NamedButton(QStringLiteral("&Remove"), "RemoveBtn", page);
  auto *listButtons = new QVBoxLayout;
  listButtons->addWidget(addBtn_);
  listButtons->addWidget(removeBtn_);
  listButtons->addStretch(1);
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(productList_, 1);
  listRow->addLayout(listButtons);

  productGrp_ = new QGroupBox(QStringLiteral("Product Information"), page);
  QWidget *purchasedRow = nullptr;
  purchaseDate_ = DateBox("PurchaseDate", productGrp_, purchasedRow);
  licenses_ = new QSpinBox(productGrp_);
  licenses_->setObjectName(QStringLiteral("Licenses"));
  licenses_->setRange(0, 999);
  productActive_ = new QCheckBox(QStringLiteral("Active"), productGrp_);
  productActive_->setObjectName(QStringLiteral("ProductActive"));
  auto *productForm = new QFormLayout(productGrp_);
  productForm->addRow(QStringLiteral("Purchased"), purchasedRow);
  productForm->addRow(QStringLiteral("Licenses"), licenses_);
  productForm->addRow(QString(), productActive_);

  supportGrp_ = new QGroupBox(QStringLiteral("Support Contract"), page);
  supportType_ = NamedEdit("SupportType", db::TextFieldWidth(CustProdTable, QStringLiteral("SupportType")), supportGrp_);
  QWidget *expiresRow = nullptr;
  supportExpires_ = DateBox("SupportExpires", supportGrp_, expiresRow);
  expiredLabel_ = new QLabel(QStringLiteral("(Expired)"), supportGrp_);
  expiredLabel_->setObjectName(QStringLiteral("ExpiredLabel"));
  expiredLabel_->setStyleSheet(QStringLiteral("color: red"));
  // DateBox gave expiresRow a QHBoxLayout, so the cast holds and the label sits after the button.
  static_cast<QHBoxLayout *>(expiresRow->layout())->addWidget(expiredLabel_);
  supportActive_ = new QCheckBox(QStringLiteral("Active"), supportGrp_);
  supportActive_->setObjectName(QStringLiteral("SupportActive"));
  auto *supportForm = new QFormLayout(supportGrp_);
  supportForm->addRow(QStringLiteral("Contract Type"), supportType_);
  supportForm->addRow(QStringLiteral("Contract Expires"), expiresRow);
  supportForm->addRow(QString(), supportActive_);
  // A typed expiry date refreshes the label when editing finishes.
  connect(supportExpires_, &QLineEdit::editingFinished, this, &TCustEditForm::ShowExpired);

  productNotes_ = new QPlainTextEdit(page);
  productNotes_->setObjectName(QStringLiteral("ProductNotes"));

  auto *groups = new QHBoxLayout;
  groups->addWidget(productGrp_);
  groups->addWidget(supportGrp_);
  auto *layout = new QVBoxLayout(page);
  layout->addLayout(listRow, 1);
  layout->addLayout(groups);
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(productNotes_);

  connect(productList_, &QListWidget::currentRowChanged, this, &TCustEditForm::ProductListClick);
  connect(addBtn_, &QPushButton::clicked, this, &TCustEditForm::AddBtnClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TCustEditForm::RemoveBtnClick);
  return page;
}

void TCustEditForm::FillControls() {
  TRACE_ROUTINE("custedit", "TCustEditForm.FillControls");
  // A new customer shows an empty name rather than edit_'s key.
  customerEdit_->setText(edit_->isNew() ? QString() : edit_->key());
  const QStringList &fields = CustomerEdit::ContactFields();
  for (int i = 0; i < fields.size(); ++i)
    SetControlText(contactControls_[i], edit_->text(fields[i]));
  // An empty selection shows the first product, if there is one.
  ShowProducts({});
  pages_->setCurrentIndex(0);
}

void TCustEditForm::EnableControls() {
  const bool editing = edit_->editAllowed();
  // The name can be typed only for a new customer; an existing customer's name stays read-only.
  customerEdit_->setReadOnly(!edit_->isNew() || !editing);
  for (QWidget *control : contactControls_) {
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
      memo->setReadOnly(!editing);
    else
      static_cast<QLineEdit *>(control)->setReadOnly(!editing);
  }
  okBtn_->setEnabled(editing);
  addBtn_->setEnabled(editing);
  // Remove needs at least one product in the list.
  removeBtn_->setEnabled(editing && productList_->count() > 0);
  // The product groups and notes work only while a row is shown and editing is allowed.
  const bool rowShown = editing && !shownProduct_.isEmpty();
  productGrp_->setEnabled(rowShown);
  supportGrp_->setEnabled(rowShown);
  productNotes_->setEnabled(rowShown);
}

// The customer's products, on `select` (the first when it is not among them).
void TCustEditForm::ShowProducts(const QString &select) {
  const QStringList products = edit_->products();
  // Refilling moves the current row and emits currentRowChanged; filling_ keeps ProductListClick
  // from storing into a row that is being replaced.
  filling_ = true;
  productList_->clear();
  productList_->addItems(products);
  const qsizetype row = products.indexOf(select);
  // Example: products {"A","B"} with select "C" gives indexOf -1, raised to row 0, so "A" shows.
  // An empty list gives row -1, and ShowProduct("") clears the controls.
  productList_->setCurrentRow(products.isEmpty() ? -1 : static_cast<int>(std::max<qsizetype>(row, 0)));
  filling_ = false;
  // Called directly because ProductListClick ignored the change.
  ShowProduct(productList_->currentItem() ? productList_->currentItem()->text() : QString());
}

void TCustEditForm::ProductListClick() {
  TRACE_ROUTINE("custedit", "TCustEditForm.ProductListClick");
  if (filling_)
    return;
  // currentRowChanged comes after the row has moved, but shownProduct_ still names the row whose
  // values fill the controls, so those are stored before the new row is shown.
  if (!SaveProductRecord()) {
    // Back on the row whose date is to be mended.
    filling_ = true;
    // The search matches case exactly so that it finds the shown row itself; filling_ keeps this
    // move from storing again.
    const auto found = productList_->findItems(shownProduct_, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
      productList_->setCurrentItem(found.first());
    filling_ = false;
    return;
  }
  ShowProduct(productList_->currentItem() ? productList_->currentItem()->text() : QString());
}

void TCustEditForm::ShowProduct(const QString &product) {
  shownProduct_ = product;
  const CustomerProductValues values = edit_->productValues(product);  // empty for none
  purchaseDate_->setText(values.purchased);
  licenses_->setValue(values.licenses);
  productActive_->setChecked(values.active);
  supportType_->setText(values.supportType);
  supportExpires_->setText(values.supportExpires);
  supportActive_->setChecked(values.supportActive);
  productNotes_->setPlainText(values.notes);
  // Both refreshes follow the new values: the expired label depends on the expiry date, and the
  // controls' enabling on whether a row is now shown.
  ShowExpired();
  EnableControls();
}

bool TCustEditForm::SaveProductRecord() {
  TRACE_ROUTINE("custedit", "TCustEditForm.SaveProductRecord");
  // With no row or no editing there is nothing to store, and true lets the caller go on.
  if (shownProduct_.isEmpty() || !edit_->editAllowed())
    return true;
  CustomerProductValues values;
  values.purchased = purchaseDate_->text();
  values.licenses = licenses_->value();
  values.active = productActive_->isChecked();
  values.supportType = supportType_->text();
  values.supportExpires = supportExpires_->text();
  values.supportActive = supportActive_->isChecked();
  values.notes = productNotes_->toPlainText();
  try {
    edit_->storeProduct(shownProduct_, values);
  } catch (const ConversionError &error) {
    // The product page is brought forward so the user sees the value that failed to convert.
    pages_->setCurrentIndex(1);
    Ui().error(error.text());
    return false;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
  return true;
}

void TCustEditForm::ShowExpired() { expiredLabel_->setVisible(edit_->supportExpired(supportExpires_->text())); }

void TCustEditForm::AddBtnClick() {
  TRACE_ROUTINE("custedit", "TCustEditForm.AddBtnClick");
  TSelProdForm picker(database_, this);
  // A cancelled or empty pick leaves everything as it was.
  if (picker.exec() != QDialog::Accepted || picker.product().isEmpty())
    return;
  // ShowProducts overwrites the controls, so the shown row is stored first or its edits would be
  // lost.
  if (!SaveProductRecord())
    return;
  try {
    // The list is refilled, with the new product selected, only when addProduct reports that it
    // added one.
    if (edit_->addProduct(picker.product()))
      ShowProducts(picker.product());
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TCustEditForm::RemoveBtnClick() {
  TRACE_ROUTINE("custedit", "TCustEditForm.RemoveBtnClick");
  if (shownProduct_.isEmpty())
    return;
  try {
    // After a removal the list is refilled and the first product shown.
    if (edit_->removeProduct(shownProduct_))
      ShowProducts({});
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TCustEditForm::OKBtnClick() {
  TRACE_ROUTINE("custedit", "TCustEditForm.OKBtnClick");
  // Nothing is stored while OK is disabled; the shown product row is stored first, and a failed
  // store keeps the window open.
  if (!okBtn_->isEnabled() || !SaveProductRecord())
    return;
  const QStringList &fields = CustomerEdit::ContactFields();
  // The contact controls go into edit_ by the same index they were filled from.
  for (int i = 0; i < fields.size(); ++i)
    edit_->setText(fields[i], ControlText(contactControls_[i]));
  try {
    // A save that fails returns to the customer page with the name field focused, and the window
    // stays open.
    if (!edit_->save(customerEdit_->text())) {
      pages_->setCurrentIndex(0);
      customerEdit_->setFocus();
      return;
    }
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  accept();
}

void TCustEditForm::done(int result) {
  TRACE_ROUTINE("custedit", "TCustEditForm.CancelBtnClick");
  // Cancel, Escape and the close box all discard edit_'s pending changes; edit_ is null when
  // construction failed.
  if (edit_ && result != QDialog::Accepted) {
    try {
      edit_->discard();
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
  QDialog::done(result);
}
