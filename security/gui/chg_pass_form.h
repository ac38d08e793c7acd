#pragma once
// TChgPassForm, "Password Dialog": the current user changes their own password through
// PasswordChange. The old password is asked for only when one is set.

#include <QDialog>

#include <memory>

class PasswordChange;
class QLineEdit;

namespace db {
class Database;
}

class TChgPassForm : public QDialog {
  Q_OBJECT

public:
  TChgPassForm(const std::shared_ptr<db::Database> &database, const QString &userId, QWidget *parent = nullptr);
  ~TChgPassForm() override;

private:
  void FormCreate();
  void OKBtnClick();

  std::unique_ptr<PasswordChange> change_;
  QLineEdit *oldPasswordEdit_ = nullptr;
  QLineEdit *passwordEdit_ = nullptr;
  QLineEdit *confirmEdit_ = nullptr;
};
