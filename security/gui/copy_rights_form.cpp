/*
 * Lists the user IDs it is given in a single-selection list and lets the caller read back the one
 * picked after exec returns; a double click on an item accepts the window at once, as OK does.
 */
#include "security/gui/copy_rights_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TCopyRightsForm::TCopyRightsForm(const QStringList &users, QWidget *parent) : QDialog(parent) {
  TRACE_ROUTINE("copyrght", "TCopyRightsForm.FormShow");
  setObjectName(QStringLiteral("CopyRightsForm"));
  setWindowTitle(QStringLiteral("Copy User Access Rights"));
  userList_ = new QListWidget(this);
  userList_->setObjectName(QStringLiteral("UserList"));
  userList_->setSelectionMode(QAbstractItemView::SingleSelection);
  userList_->addItems(users);
  auto *frame = new QVBoxLayout(this);
  frame->addWidget(new QLabel(QStringLiteral("Select a user to copy access rights from:"), this));
  frame->addWidget(userList_, 1);
  frame->addWidget(DialogButtons(*this, QStringLiteral("OK"), "OKBtn"));
  connect(userList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString TCopyRightsForm::chosen() const {
  const QList<QListWidgetItem *> selected = userList_->selectedItems();
  // With single selection at most one item is selected, so the first is the pick; none selected,
  // or a Cancel, leaves the caller an empty ID.
  return selected.isEmpty() ? QString() : selected.first()->text();
}
