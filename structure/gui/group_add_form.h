#pragma once
// TGroupAddForm, "Add Defect to Group": the groups of the release in a grid; "&Add" (or
// a double click) puts the defects it was opened for into the selected group
// (AddDefectsToGroup) and closes with OK when any was added.

#include "data/defect_key.h"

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
  // `defects`: the defect being edited, or the main window's marked defects (the
  // current one when none is marked), all of the release (product, release). A release
  // without groups is said at once, and Add is greyed.
  TGroupAddForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                QList<DefectKey> defects, QWidget *parent = nullptr);
  ~TGroupAddForm() override;

private:
  void FormCreate();
  // Fills the grid and selects `group`, else the first one; false when there are none.
  bool ShowGroups(const QString &group);
  void AddBtnClick();

  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  QList<DefectKey> defects_;

  QTableWidget *groupGrid_ = nullptr;
  QPushButton *addBtn_ = nullptr;
};
