#pragma once
// TGroupViewForm, "Manage Groups": the groups of one release, the members (program and
// defect) of the selected one, New, Delete and Remove. The steps are those of
// structure/defect_groups.h; the lists are read again after each of them.

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

class TGroupViewForm : public QDialog {
  Q_OBJECT

public:
  TGroupViewForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                 QWidget *parent = nullptr);
  ~TGroupViewForm() override;

protected:
  // Insert in the member grid is New, Delete is Remove.
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  // Fills the group list and selects `group`, else the first one, and shows its members.
  void ShowGroups(const QString &group);
  void ShowMembers();
  QString SelectedGroup() const;
  void NewBtnClick();
  void DeleteBtnClick();
  void RemoveBtnClick();

  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  bool showing_ = false;  // the group list is being filled: its moves show nothing

  QListWidget *groupList_ = nullptr;
  QTableWidget *memberGrid_ = nullptr;
  QPushButton *newBtn_ = nullptr;
  QPushButton *deleteBtn_ = nullptr;
  QPushButton *removeBtn_ = nullptr;
};
