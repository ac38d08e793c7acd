/*
 * Dialog over a ResourceEdit, which holds the resource names, the selected resource and its
 * address; the form only shows that state and forwards user actions to it. The constructor lays
 * out and connects the widgets, then ShowResources fills the list. Picking a row calls select and
 * shows that resource's address, and typing calls setAddress. New and Delete change the set and
 * redraw the list, and done stores the pending address before the dialog closes. The showing_ flag
 * keeps the list's own row changes during a refill from counting as picks.
 */
#include "structure/gui/resource_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "data/data_model.h"
#include "structure/resource_setup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TResourceForm::TResourceForm(const std::shared_ptr<db::Database> &database, QWidget *parent)
    : QDialog(parent), edit_(std::make_unique<ResourceEdit>(database)) {
  TRACE_ROUTINE("resource", "TResourceForm.Create");
  FormCreate();
  ShowResources();
}

TResourceForm::~TResourceForm() = default;

void TResourceForm::FormCreate() {
  TRACE_ROUTINE("resource", "TResourceForm.FormCreate");
  setObjectName(QStringLiteral("ResourceForm"));
  setWindowTitle(QStringLiteral("Manage Resources"));

  auto *resourcesGrp = new QGroupBox(QStringLiteral("Resources"), this);
  resourceList_ = new QListWidget(resourcesGrp);
  resourceList_->setObjectName(QStringLiteral("ResourceList"));
  // One row at a time and no in-place editing: names change only through New and Delete.
  resourceList_->setSelectionMode(QAbstractItemView::SingleSelection);
  resourceList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  resourceList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  newBtn_ = NamedButton(QStringLiteral("&New"), "NewBtn", resourcesGrp);
  deleteBtn_ = NamedButton(QStringLiteral("&Delete"), "DeleteBtn", resourcesGrp);
  auto *listButtons = new QVBoxLayout;
  listButtons->addWidget(newBtn_);
  listButtons->addWidget(deleteBtn_);
  listButtons->addStretch(1);
  auto *resourcesRow = new QHBoxLayout(resourcesGrp);
  resourcesRow->addWidget(resourceList_, 1);
  resourcesRow->addLayout(listButtons);

  auto *informationGrp = new QGroupBox(QStringLiteral("Resource Information"), this);
  // The edit's width comes from the EMailAddr field of the Resource table, as db::TextFieldWidth
  // reports it.
  eMailAddrEdit_ = NamedEdit("EMailAddrEdit", db::TextFieldWidth(QStringLiteral("Resource"), QStringLiteral("EMailAddr")),
                             informationGrp);
  auto *informationColumn = new QVBoxLayout(informationGrp);
  informationColumn->addWidget(new QLabel(QStringLiteral("E-Mail Address"), informationGrp));
  informationColumn->addWidget(eMailAddrEdit_);

  closeBtn_ = NamedButton(QStringLiteral("&Close"), "CloseBtn", this);
  QPushButton *helpBtn = HelpButton(this);
  QHBoxLayout *buttons = ButtonRow({closeBtn_, helpBtn});

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(resourcesGrp, 1);
  frame->addWidget(informationGrp);
  frame->addLayout(buttons);

  // currentRowChanged also fires during the clear, addItems and setCurrentRow calls of
  // ShowResources, which is why ResourceListClick checks showing_.
  connect(resourceList_, &QListWidget::currentRowChanged, this, &TResourceForm::ResourceListClick);
  // textEdited fires only when the user types, not on setText, so showing an address never writes
  // it back through setAddress.
  connect(eMailAddrEdit_, &QLineEdit::textEdited, this, &TResourceForm::EMailAddrChange);
  connect(newBtn_, &QPushButton::clicked, this, &TResourceForm::NewBtnClick);
  connect(deleteBtn_, &QPushButton::clicked, this, &TResourceForm::DeleteBtnClick);
  // Close goes through accept, which ends in done, so the address is stored there as well.
  connect(closeBtn_, &QPushButton::clicked, this, &QDialog::accept);
}

// The list in key order on the selected resource, and that resource's address.
void TResourceForm::ShowResources() {
  TRACE_ROUTINE("resource", "TResourceForm.ShowResources");
  showing_ = true;
  const QStringList names = edit_->names();
  resourceList_->clear();
  resourceList_->addItems(names);
  // indexOf gives -1 when the selected name is not in the list, and row -1 leaves no row current.
  resourceList_->setCurrentRow(static_cast<int>(names.indexOf(edit_->selected())));
  showing_ = false;
  eMailAddrEdit_->setText(edit_->address());
  // The edit is disabled while the list is empty, so no address can be typed without a resource.
  eMailAddrEdit_->setEnabled(!names.isEmpty());
}

void TResourceForm::ResourceListClick() {
  TRACE_ROUTINE("resource", "TResourceForm.ResourceListClick");
  // During a refill, or after the list is cleared and no item is current, the handler returns
  // without selecting anything.
  if (showing_ || !resourceList_->currentItem())
    return;
  edit_->select(resourceList_->currentItem()->text());
  eMailAddrEdit_->setText(edit_->address());
}

void TResourceForm::EMailAddrChange(const QString &typed) {
  TRACE_ROUTINE("resource", "TResourceForm.EMailAddrChange");
  edit_->setAddress(typed);
}

void TResourceForm::NewBtnClick() {
  TRACE_ROUTINE("resource", "TResourceForm.NewBtnClick");
  // newResource runs first and the list is redrawn either way; the focus moves to the address only
  // when a resource was actually added.
  const bool added = edit_->newResource();
  ShowResources();
  if (added)
    eMailAddrEdit_->setFocus();
}

void TResourceForm::DeleteBtnClick() {
  TRACE_ROUTINE("resource", "TResourceForm.DeleteBtnClick");
  // The list is redrawn only when deleteSelected reports that a resource went.
  if (edit_->deleteSelected())
    ShowResources();
}

void TResourceForm::done(int result) {
  TRACE_ROUTINE("resource", "TResourceForm.CloseBtnClick");
  // postAddress runs before QDialog::done, while the form and edit_ still exist.
  edit_->postAddress();
  QDialog::done(result);
}
