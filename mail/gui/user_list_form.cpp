/*
 * A dialog that lists the users running the program now, refilled each time it is shown. A
 * double-click on a name, Enter in the list or the Message button gathers the selected names in
 * list order and opens a message window addressed to them. The dialog stays open after each
 * message, so several can be written in turn until Close rejects it.
 */
#include "mail/gui/user_list_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "mail/gui/message_form.h"
#include "mail/user_messages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TUserListForm::TUserListForm(std::shared_ptr<db::Database> database, QWidget *parent)
    : QDialog(parent), database_(std::move(database)) {
  TRACE_ROUTINE("TUserListForm", "FormCreate");
  setObjectName(QStringLiteral("UserListForm"));
  setWindowTitle(QStringLiteral("Instant Messaging"));
  auto *note = new QLabel(QStringLiteral("To send a message, highlight the user(s) to whom you want to send a message "
                                         "and click the Message button."));
  note->setWordWrap(true);
  users_ = new QListWidget;
  users_->setObjectName(QStringLiteral("UserList"));
  users_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The filter sees Enter before the list or the dialog does; eventFilter turns it into a Message
  // click.
  users_->installEventFilter(this);
  connect(users_, &QListWidget::itemDoubleClicked, this, &TUserListForm::MessageBtnClick);
  QPushButton *message = NamedButton(QStringLiteral("&Message"), "MessageBtn");
  message->setDefault(true);
  QPushButton *close = NamedButton(QStringLiteral("&Close"), "CloseBtn");
  connect(message, &QPushButton::clicked, this, &TUserListForm::MessageBtnClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(users_, 1);
  layout->addLayout(ButtonRow({message, close}));
  resize(320, 360);
}

void TUserListForm::GetActiveUserList() {
  users_->clear();
  // The leading :: calls the free function of the same name; without it this method would call
  // itself.
  users_->addItems(::GetActiveUserList(database_));
  if (users_->count() > 0)
    users_->setCurrentRow(0);
}

void TUserListForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The list is refilled on every show, so a reopened window lists the users running now, not the
  // ones from the last opening.
  GetActiveUserList();
  users_->setFocus();
}

// Enter in the list writes to the selected users, as the button does.
bool TUserListForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == users_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      MessageBtnClick();
      // Returning true swallows the key, so the dialog's default Message button does not act on
      // the same Enter a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TUserListForm::MessageBtnClick() {
  TRACE_ROUTINE("TUserListForm", "MessageBtnClick");
  QStringList recipients;
  // Rows are walked top to bottom, so recipients keep the order shown rather than the order in
  // which they were selected.
  for (int row = 0; row < users_->count(); ++row)
    if (users_->item(row)->isSelected())
      recipients << users_->item(row)->text();
  // With nothing selected, only a warning is shown and no message window opens.
  if (recipients.isEmpty()) {
    Ui().warn(QStringLiteral("You must select at least one user to receive the message."));
    return;
  }
  // The form is local, so it ends when this call returns after run().
  TMessageForm form(database_, this);
  form.ComposeTo(recipients);
  form.run();
}
