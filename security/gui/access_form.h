#pragma once
// TAccessForm, "User Access": the users, each with the rights tree and the products they
// may reach. An administrator adds, deletes and copies users and ticks their rights; anyone
// else sees their own rights, read-only. The rules are UserAccessEdit's (user_access.h);
// this window shows them and passes on the clicks.

#include <QDialog>

#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UserAccessEdit;

namespace db {
class Database;
}

class TAccessForm : public QDialog {
  Q_OBJECT

public:
  // `administrator`: the signed-in user `currentUserId` holds the Security right.
  TAccessForm(std::shared_ptr<db::Database> database, const QString &currentUserId, bool administrator,
              QWidget *parent = nullptr);
  ~TAccessForm() override;

  // However the window closes: what is pending is written, and an administrator stays
  // while the close guards refuse.
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormCreate();
  void BuildRightsTree();
  // The user list afresh, on the user shown.
  void ShowUsers();
  // The user shown: tree, All Products, product list and what may be changed.
  void SetScreenFields();
  void UserListClick();
  void RightsTreeClick(QTreeWidgetItem *item);
  void AllowAllChkClick(bool checked);
  void ProductListClick(int row);
  void NewBtnClick();
  void DeleteBtnClick();
  void CopyBtnClick();

  std::shared_ptr<db::Database> database_;
  std::unique_ptr<UserAccessEdit> edit_;
  bool filling_ = false;  // the program itself sets the controls: no click to pass on
  bool warned_ = false;

  QListWidget *userList_ = nullptr;
  QPushButton *newBtn_ = nullptr;
  QPushButton *deleteBtn_ = nullptr;
  QPushButton *copyBtn_ = nullptr;
  QTreeWidget *rightsTree_ = nullptr;
  QList<QTreeWidgetItem *> nodes_;  // the tree's items, by node of RightsTreeNodes
  QCheckBox *allowAllChk_ = nullptr;
  QListWidget *productList_ = nullptr;
};
