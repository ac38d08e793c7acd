#pragma once
// TCustomerForm, "Manage Customers": the customers, filtered by product and by the
// beginning of their names, with New, Edit, Copy and Delete (structure/customers.h).

#include "structure/customers.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

class TCustomerForm : public QDialog {
  Q_OBJECT

public:
  TCustomerForm(std::shared_ptr<db::Database> database, CustomerInputs inputs, QWidget *parent = nullptr);

  // The customer the grid stands on; empty when the list is empty.
  QString selectedCustomer() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  void BuildQuery();
  void SetButtons();
  void NewBtnClick();
  void EditBtnClick();
  void CopyBtnClick();
  void DeleteBtnClick();
  void Select(const QString &customer);

  std::shared_ptr<db::Database> database_;
  CustomerInputs inputs_;

  QComboBox *productBox_ = nullptr;
  QLineEdit *startsWithEdit_ = nullptr;
  QCheckBox *caseSensitiveChk_ = nullptr;
  QTableWidget *customerGrid_ = nullptr;
  QLabel *countPanel_ = nullptr;
  QMenu *gridPopup_ = nullptr;
  QPushButton *newBtn_ = nullptr;
  QPushButton *editBtn_ = nullptr;
  QPushButton *copyBtn_ = nullptr;
  QPushButton *deleteBtn_ = nullptr;
  QAction *newItem_ = nullptr;
  QAction *editItem_ = nullptr;
  QAction *copyItem_ = nullptr;
  QAction *deleteItem_ = nullptr;
};
