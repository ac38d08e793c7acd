#pragma once
// TLoginForm: the login at start, when the data directory requires one. Each OK is one
// attempt of LoginAttempts; the window closes with OK once one succeeds, with Cancel
// after the third failure or on Cancel.

#include "security/sign_in.h"

#include <QDialog>

class LoginAttempts;
class QLineEdit;

class TLoginForm : public QDialog {
  Q_OBJECT

public:
  TLoginForm(LoginAttempts &attempts, const QString &userId, QWidget *parent = nullptr);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormCreate();
  void OKBtnClick();

  LoginAttempts &attempts_;
  QLineEdit *userIdEdit_ = nullptr;
  QLineEdit *passwordEdit_ = nullptr;
};

// The sign-in's prompt at start: the login window, owned by no other window.
LoginPrompt LoginWindowPrompt();

// Makes an edit a password box: at most PasswordMaxLength characters, each shown as
// "*", letters turned to upper case as they are typed.
void MakePasswordEdit(QLineEdit &edit);
