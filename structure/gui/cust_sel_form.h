#pragma once
// TCustSelForm, "Add Customer to Defect": the customers that have the defect's product;
// "&Add" links the chosen one to the defect, "New..." creates a customer first.

#include "data/defect_key.h"
#include "structure/customers.h"

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;

namespace db {
class Database;
}

class TCustSelForm : public QDialog {
  Q_OBJECT

public:
  TCustSelForm(std::shared_ptr<db::Database> database, const DefectKey &defect, CustomerInputs inputs,
               QWidget *parent = nullptr);

private:
  void FillList();
  void AddBtnClick();
  void NewBtnClick();

  std::shared_ptr<db::Database> database_;
  DefectKey defect_;
  CustomerInputs inputs_;
  QListWidget *customerList_ = nullptr;
  QPushButton *addBtn_ = nullptr;
  QPushButton *newBtn_ = nullptr;
};
