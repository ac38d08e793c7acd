/*
 * Builds the start-up login window and the password box setup shared with the password window.
 * Each OK hands both boxes to the LoginAttempts it was given, which checks, warns and counts; the
 * window only accepts on success, moves focus to the box at fault, or rejects once the attempts
 * are used up. The caller reads the outcome from LoginAttempts, not from the dialog's result.
 */
#include "security/gui/login_form.h"

#include "base/call_trace.h"
#include "app/gui/named_controls.h"
#include "security/login.h"
#include "security/passwords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void MakePasswordEdit(QLineEdit &edit) {
  TRACE_ROUTINE("login", "MakePasswordEdit");
  edit.setMaxLength(PasswordMaxLength);
  edit.setEchoMode(QLineEdit::Password);
  // Qt emits textEdited only for the user's own edits, so each keystroke is rewritten in upper
  // case as the user types it; the lambda captures the edit by reference and is tied to the edit's
  // own lifetime by using it as the context object.
  QObject::connect(&edit, &QLineEdit::textEdited, &edit,
                   [&edit](const QString &typed) { RewriteEditText(edit, typed.toUpper()); });
}

TLoginForm::TLoginForm(LoginAttempts &attempts, const QString &userId, QWidget *parent)
    : QDialog(parent), attempts_(attempts) {
  TRACE_ROUTINE("login", "TLoginForm.Create");
  FormCreate();
  // Set after FormCreate so the box exists; showEvent then sees a prefilled ID and starts in the
  // password box.
  userIdEdit_->setText(userId);
}

void TLoginForm::FormCreate() {
  TRACE_ROUTINE("login", "TLoginForm.FormCreate");
  setObjectName(QStringLiteral("LoginForm"));
  setWindowTitle(QStringLiteral("Login"));
  // No system buttons: the login is left through OK or Cancel only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

  userIdEdit_ = NamedEdit("UserIDEdit", PasswordMaxLength, this);
  passwordEdit_ = NamedEdit("PasswordEdit", 0, this);
  MakePasswordEdit(*passwordEdit_);
  auto *boxes = new QFormLayout;
  boxes->addRow(QStringLiteral("User ID"), userIdEdit_);
  boxes->addRow(QStringLiteral("Password"), passwordEdit_);

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TLoginForm::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(new QLabel(QStringLiteral("Enter your user ID and password to log in."), this));
  frame->addLayout(boxes);
  frame->addWidget(buttons);
}

void TLoginForm::showEvent(QShowEvent *event) {
  TRACE_ROUTINE("login", "TLoginForm.FormShow");
  QDialog::showEvent(event);
  // A blank or all-space ID leaves the default focus, so the user starts by typing the ID.
  if (!userIdEdit_->text().trimmed().isEmpty())
    passwordEdit_->setFocus();
}

void TLoginForm::OKBtnClick() {
  TRACE_ROUTINE("login", "TLoginForm.OKBtnClick");
  switch (attempts_.attempt(userIdEdit_->text(), passwordEdit_->text())) {
  case LoginResult::SignedIn:
    accept();
    return;
  case LoginResult::UnknownUser:
    userIdEdit_->setFocus();
    userIdEdit_->selectAll();
    break;
  case LoginResult::WrongPassword:
    passwordEdit_->setFocus();
    passwordEdit_->selectAll();
    break;
  }
  // Checked after each failure: the third failed attempt rejects the window, while earlier ones
  // leave it open for another try.
  if (attempts_.exhausted())
    reject();
}

LoginPrompt LoginWindowPrompt() {
  // The form has no parent and exec blocks until it closes; the result of exec is dropped because
  // the prompt's caller asks `attempts` whether the user signed in.
  return [](LoginAttempts &attempts, const QString &userId) {
    TLoginForm form(attempts, userId);
    form.exec();
  };
}
