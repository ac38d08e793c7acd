/*
 * Builds the password window and turns each OK into one PasswordChange::apply call, which does
 * every check, message and write; the window only maps the result to closing or to the box to
 * retype. The PasswordChange is made in the constructor before FormCreate, because FormCreate asks
 * it whether the old password row is shown.
 */
#include "security/gui/chg_pass_form.h"

#include "base/call_trace.h"
#include "app/gui/named_controls.h"
#include "security/gui/login_form.h"
#include "security/password_change.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChgPassForm::TChgPassForm(const std::shared_ptr<db::Database> &database, const QString &userId, QWidget *parent)
    : QDialog(parent), change_(std::make_unique<PasswordChange>(database, userId)) {
  TRACE_ROUTINE("chgpass", "TChgPassForm.Create");
  FormCreate();
}

TChgPassForm::~TChgPassForm() = default;

void TChgPassForm::FormCreate() {
  TRACE_ROUTINE("chgpass", "TChgPassForm.FormCreate");
  setObjectName(QStringLiteral("ChgPassForm"));
  setWindowTitle(QStringLiteral("Password Dialog"));

  oldPasswordEdit_ = NamedEdit("OldPasswordEdit", 0, this);
  passwordEdit_ = NamedEdit("PasswordEdit", 0, this);
  confirmEdit_ = NamedEdit("ConfirmEdit", 0, this);
  auto *boxes = new QFormLayout;
  // asksOldPassword is true only when the user's record exists and holds a non-empty password;
  // otherwise the box stays hidden and apply gets its empty text, which is what matches a user
  // with no password.
  if (change_->asksOldPassword()) {
    MakePasswordEdit(*oldPasswordEdit_);
    boxes->addRow(QStringLiteral("Old Password"), oldPasswordEdit_);
  } else {
    oldPasswordEdit_->hide();
  }
  for (QLineEdit *edit : {passwordEdit_, confirmEdit_})
    MakePasswordEdit(*edit);
  boxes->addRow(QStringLiteral("Password"), passwordEdit_);
  boxes->addRow(QStringLiteral("Confirm"), confirmEdit_);

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TChgPassForm::OKBtnClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(new QLabel(QStringLiteral("Enter your new password and confirm."), this));
  frame->addLayout(boxes);
  frame->addWidget(buttons);
}

void TChgPassForm::OKBtnClick() {
  TRACE_ROUTINE("chgpass", "TChgPassForm.OKBtnClick");
  QLineEdit *retry = nullptr;
  // The three texts go as typed; apply trims and upper-cases them itself before comparing or
  // hashing.
  switch (change_->apply(oldPasswordEdit_->text(), passwordEdit_->text(), confirmEdit_->text())) {
  case PasswordChangeResult::Changed:
    // Only a stored change closes with Accepted; a missing user record closes with Rejected, since
    // no retry could succeed.
    accept();
    return;
  case PasswordChangeResult::UserMissing:
    reject();
    return;
  case PasswordChangeResult::ConfirmationDiffers:
    retry = confirmEdit_;
    break;
  case PasswordChangeResult::TooLong:
  case PasswordChangeResult::NullCharacter:
    // Both the length and the null-character checks concern the new password, so both send the
    // user back to that box.
    retry = passwordEdit_;
    break;
  case PasswordChangeResult::OldPasswordWrong:
    retry = oldPasswordEdit_;
    break;
  }
  // Every failure that keeps the window open puts focus in the box to fix and selects its text, so
  // typing replaces it.
  retry->setFocus();
  retry->selectAll();
}
