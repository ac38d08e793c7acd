#pragma once
// TGroupAddForm, "Add Defect to Group": the groups of the release in a grid; "&Add" (or
// a double click) puts the defects it was opened for into the selected group
// (AddDefectsToGroup) and closes with OK when any was added.

#include "data/defect_key.h"
#include "structure/defect_groups.h"

#include <QDialog>
#include <QList>

#include <memory>

class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

class TGroupAddForm : public QDialog {
  Q_OBJECT

public:
  // `addition`: the defect being edited, or the main window's current and marked
  // defects, all of the release (product, release). A release without groups is said at
  // once, and Add is greyed.
  TGroupAddForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                GroupAddition addition, QWidget *parent = nullptr);
  ~TGroupAddForm() override;

private:
  void FormCreate();
  // Fills the grid and selects `group`, else the first one; false when there are none.
  bool ShowGroups(const QString &group);
  void AddBtnClick();

  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  GroupAddition addition_;

  QTableWidget *groupGrid_ = nullptr;
  QPushButton *addBtn_ = nullptr;
};
