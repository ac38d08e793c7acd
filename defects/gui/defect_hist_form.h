#pragma once
// TDefectHistForm, "View Defect History": the saves of one defect, newest first, each
// with its changes, and the whole text of an old or new value in a window of its own.

#include "data/defect_key.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

class TDefectHistForm : public QDialog {
  Q_OBJECT

public:
  TDefectHistForm(const std::shared_ptr<db::Database> &database, const DefectKey &key, QWidget *parent = nullptr);

  QTableWidget *grid() const { return grid_; }
  // "View History Text" on the selected cell's whole text.
  void ViewFieldClick();

private:
  void CellChanged();

  QTableWidget *grid_ = nullptr;
  QPushButton *viewFieldBtn_ = nullptr;
};
