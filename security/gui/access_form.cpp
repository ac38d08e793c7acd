/*
 * Shows and edits user security in a dialog whose state lives in a UserAccessEdit; the widgets
 * only mirror it. Each handler passes the user's action to the edit object and then redraws, with
 * SetScreenFields or with ShowUsers when the user list itself changes, so the widgets show what
 * the edit object accepted. filling_ is raised while the code sets widgets, so the list and tree
 * handlers ignore the change signals that this setting emits. Closing goes through done, which
 * keeps the dialog open when the edit object's close refuses.
 */
#include "security/gui/access_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "security/gui/copy_rights_form.h"
#include "security/user_access.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

Qt::ItemFlags CheckFlags(bool editable) {
  // Items stay enabled either way; only editable ones can be checked by the user.
  return editable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

Qt::CheckState CheckState(bool checked) {
  return checked ? Qt::Checked : Qt::Unchecked;
}

}  // namespace

TAccessForm::TAccessForm(std::shared_ptr<db::Database> database, const QString &currentUserId, bool administrator,
                         QWidget *parent)
    : QDialog(parent), database_(database),
      edit_(std::make_unique<UserAccessEdit>(std::move(database), currentUserId, administrator)) {
  TRACE_ROUTINE("usersec", "TAccessForm.Create");
  FormCreate();
  // FormCreate must come first, because ShowUsers fills the widgets it creates.
  ShowUsers();
}

TAccessForm::~TAccessForm() = default;

void TAccessForm::FormCreate() {
  TRACE_ROUTINE("usersec", "TAccessForm.FormCreate");
  setObjectName(QStringLiteral("AccessForm"));
  setWindowTitle(QStringLiteral("User Access"));

  auto *usersGrp = new QGroupBox(QStringLiteral("Users"), this);
  userList_ = new QListWidget(usersGrp);
  userList_->setObjectName(QStringLiteral("UserList"));
  userList_->setSelectionMode(QAbstractItemView::SingleSelection);
  userList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  newBtn_ = NamedButton(QStringLiteral("&New"), "NewBtn", usersGrp);
  deleteBtn_ = NamedButton(QStringLiteral("&Delete"), "DeleteBtn", usersGrp);
  copyBtn_ = NamedButton(QStringLiteral("&Copy..."), "CopyBtn", usersGrp);
  auto *userButtons = new QHBoxLayout;
  userButtons->addWidget(newBtn_);
  userButtons->addWidget(deleteBtn_);
  userButtons->addWidget(copyBtn_);
  auto *usersColumn = new QVBoxLayout(usersGrp);
  usersColumn->addWidget(userList_, 1);
  usersColumn->addLayout(userButtons);

  auto *rightsGrp = new QGroupBox(QStringLiteral("Access Rights"), this);
  rightsTree_ = new QTreeWidget(rightsGrp);
  rightsTree_->setObjectName(QStringLiteral("RightsTree"));
  rightsTree_->setHeaderHidden(true);
  rightsTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rightsTree_->setSelectionMode(QAbstractItemView::SingleSelection);
  BuildRightsTree();
  auto *rightsColumn = new QVBoxLayout(rightsGrp);
  rightsColumn->addWidget(rightsTree_, 1);

  auto *productsGrp = new QGroupBox(QStringLiteral("Product Access"), this);
  allowAllChk_ = new QCheckBox(QStringLiteral("All Products"), productsGrp);
  allowAllChk_->setObjectName(QStringLiteral("AllowAllChk"));
  productList_ = new QListWidget(productsGrp);
  productList_->setObjectName(QStringLiteral("ProductList"));
  productList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *productsColumn = new QVBoxLayout(productsGrp);
  productsColumn->addWidget(allowAllChk_);
  productsColumn->addWidget(productList_, 1);
  productsColumn->addStretch(0);  // keeps the box at the top while the list is hidden

  auto *panes = new QHBoxLayout;
  panes->addWidget(usersGrp, 1);
  panes->addWidget(rightsGrp, 2);
  panes->addWidget(productsGrp, 1);

  QPushButton *closeBtn = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  closeBtn->setDefault(true);
  QPushButton *helpBtn = HelpButton(this);
  QHBoxLayout *buttons = ButtonRow({closeBtn, helpBtn});
  auto *frame = new QVBoxLayout(this);
  frame->addLayout(panes, 1);
  frame->addLayout(buttons);
  resize(760, 480);

  // Insert and Delete on the user list stand for New and Delete (nothing while greyed).
  auto *insertKey = new QShortcut(QKeySequence(Qt::Key_Insert), userList_, nullptr, nullptr, Qt::WidgetShortcut);
  auto *deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), userList_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(insertKey, &QShortcut::activated, newBtn_, &QPushButton::click);
  connect(deleteKey, &QShortcut::activated, deleteBtn_, &QPushButton::click);
  connect(userList_, &QListWidget::currentRowChanged, this, &TAccessForm::UserListClick);
  connect(rightsTree_, &QTreeWidget::itemChanged, this, &TAccessForm::RightsTreeClick);
  // clicked comes from user interaction or click(), not from setChecked. The setChecked in
  // SetScreenFields therefore does not call back, and AllowAllChkClick needs no filling_ test.
  connect(allowAllChk_, &QCheckBox::clicked, this, &TAccessForm::AllowAllChkClick);
  // itemChanged also fires for setFlags and setCheckState, hence the filling_ test in
  // ProductListClick.
  connect(productList_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem *item) { ProductListClick(productList_->row(item)); });
  connect(newBtn_, &QPushButton::clicked, this, &TAccessForm::NewBtnClick);
  connect(deleteBtn_, &QPushButton::clicked, this, &TAccessForm::DeleteBtnClick);
  connect(copyBtn_, &QPushButton::clicked, this, &TAccessForm::CopyBtnClick);
  // accept ends in done, where the edit object may keep the dialog open.
  connect(closeBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TAccessForm::BuildRightsTree() {
  TRACE_ROUTINE("usersec", "TAccessForm.BuildRightsTree");
  // setCheckState emits itemChanged, which RightsTreeClick ignores while filling_ is set.
  filling_ = true;
  for (const RightsNode &node : RightsTreeNodes()) {
    // node.parent indexes nodes_, so each parent must come before its children in RightsTreeNodes.
    auto *item = node.parent < 0 ? new QTreeWidgetItem(rightsTree_) : new QTreeWidgetItem(nodes_[node.parent]);
    item->setText(0, node.caption);
    item->setCheckState(0, Qt::Unchecked);
    // The index in nodes_ is the node number that toggleRight and tree().checked use.
    nodes_.append(item);
  }
  rightsTree_->expandAll();
  rightsTree_->scrollToTop();
  filling_ = false;
}

void TAccessForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Non-administrators get the warning at most once per form, on its first showing.
  if (warned_ || edit_->administrator())
    return;
  warned_ = true;
  // Said once the window is up, so that it stands behind the message.
  QTimer::singleShot(0, this, [] {
    Ui().warn(QStringLiteral("You do not have rights to add or change user security information."));
  });
}

void TAccessForm::ShowUsers() {
  TRACE_ROUTINE("usersec", "TAccessForm.ShowUsers");
  const QStringList users = edit_->users();
  filling_ = true;
  userList_->clear();
  userList_->addItems(users);
  // indexOf gives -1 when the selected user is not listed, which leaves no current row.
  userList_->setCurrentRow(static_cast<int>(users.indexOf(edit_->selected())));
  filling_ = false;
  newBtn_->setEnabled(edit_->administrator());
  deleteBtn_->setEnabled(edit_->administrator() && !users.isEmpty());
  copyBtn_->setEnabled(edit_->administrator() && users.size() > 1);
  SetScreenFields();
}

void TAccessForm::SetScreenFields() {
  TRACE_ROUTINE("usersec", "TAccessForm.SetScreenFields");
  const bool editable = edit_->editable();
  filling_ = true;
  for (int node = 0; node < nodes_.size(); ++node) {
    nodes_[node]->setFlags(CheckFlags(editable));
    nodes_[node]->setCheckState(0, CheckState(edit_->tree().checked(node)));
  }
  // The items stay while the products do, so that a click's own item outlives it.
  const QList<ProductEntry> products = edit_->products();
  // Rows are compared by name in order. A list with the same names keeps its items and only has
  // its flags and checks reset.
  bool same = productList_->count() == products.size();
  for (int row = 0; same && row < products.size(); ++row)
    same = productList_->item(row)->text() == products[row].name;
  if (!same) {
    productList_->clear();
    for (const ProductEntry &entry : products)
      new QListWidgetItem(entry.name, productList_);
  }
  for (int row = 0; row < products.size(); ++row) {
    productList_->item(row)->setFlags(CheckFlags(editable));
    productList_->item(row)->setCheckState(CheckState(products[row].checked));
  }
  allowAllChk_->setChecked(edit_->allProducts());
  allowAllChk_->setEnabled(editable);
  // With All Products on, the list is hidden.
  productList_->setVisible(!edit_->allProducts());
  filling_ = false;
}

void TAccessForm::UserListClick() {
  TRACE_ROUTINE("usersec", "TAccessForm.UserGridRowChange");
  // Ignores the changes ShowUsers makes, and any row change that leaves no current item.
  if (filling_ || !userList_->currentItem())
    return;
  edit_->select(userList_->currentItem()->text());
  SetScreenFields();
}

void TAccessForm::RightsTreeClick(QTreeWidgetItem *item) {
  TRACE_ROUTINE("usersec", "TAccessForm.RightsTreeClick");
  if (filling_)
    return;
  // The item's place in nodes_ is the node number passed on.
  edit_->toggleRight(static_cast<int>(nodes_.indexOf(item)));
  // The nodes below follow, or the click is taken back when it was refused.
  SetScreenFields();
}

void TAccessForm::AllowAllChkClick(bool checked) {
  TRACE_ROUTINE("usersec", "TAccessForm.AllowAllChkClick");
  // The box's new state is handed over, and the redraw shows or hides the product list.
  edit_->setAllProducts(checked);
  SetScreenFields();
}

void TAccessForm::ProductListClick(int row) {
  TRACE_ROUTINE("usersec", "TAccessForm.ProductListClick");
  if (filling_)
    return;
  // Reads the check the user just set from the row's own item, which SetScreenFields keeps instead
  // of rebuilding while the names are unchanged.
  edit_->setProductChecked(row, productList_->item(row)->checkState() == Qt::Checked);
  SetScreenFields();
}

void TAccessForm::NewBtnClick() {
  TRACE_ROUTINE("usersec", "TAccessForm.NewBtnClick");
  edit_->addUser();
  ShowUsers();
}

void TAccessForm::DeleteBtnClick() {
  TRACE_ROUTINE("usersec", "TAccessForm.DeleteBtnClick");
  edit_->deleteSelected();
  ShowUsers();
}

void TAccessForm::CopyBtnClick() {
  TRACE_ROUTINE("usersec", "TAccessForm.CopyBtnClick");
  // The choice list is built from the database and the selected user; the copy dialog is modal and
  // local to this call.
  TCopyRightsForm copy(CopyRightsSources(database_, edit_->selected()), this);
  if (copy.exec() == QDialog::Accepted)
    edit_->copyFrom(copy.chosen());
  // Redraws whether the copy was accepted or cancelled.
  SetScreenFields();
}

// Every way of closing calls done: accept for Close, and reject for Escape or the title bar.
// edit_->close() therefore sees each of them.
void TAccessForm::done(int result) {
  TRACE_ROUTINE("usersec", "TAccessForm.FormCloseQuery");
  if (!edit_->close()) {
    // A refused close keeps the dialog open, returns focus to the user list and redraws.
    userList_->setFocus();
    SetScreenFields();
    return;
  }
  QDialog::done(result);
}
