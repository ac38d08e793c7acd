#pragma once
// "Instant Messaging": the users running the program, several of whom the user selects
// to write a message to. The window stays open for further messages until closed.

#include <QDialog>

#include <memory>

namespace db {
class Database;
}

class QListWidget;

class TUserListForm : public QDialog {
  Q_OBJECT
public:
  TUserListForm(std::shared_ptr<db::Database> database, QWidget *parent = nullptr);

  // Fills the list with the users running now, the first selected.
  void GetActiveUserList();
  // A message window writing to the selected users, in list order.
  void MessageBtnClick();

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  std::shared_ptr<db::Database> database_;
  QListWidget *users_;
};
