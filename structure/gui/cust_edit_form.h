#pragma once
// TCustEditForm, "Customer Information": a customer's contact data on one page and its
// products, each with its purchase and support contract, on the other. What may be
// changed and what OK stores are CustomerEdit's (structure/customers.h).

#include "structure/customers.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace db {
class Database;
}

class TCustEditForm : public QDialog {
  Q_OBJECT

public:
  // A new customer when `customer` is empty, else the customer of that name.
  TCustEditForm(std::shared_ptr<db::Database> database, const std::optional<QString> &customer, CustomerInputs inputs,
                QWidget *parent = nullptr);
  ~TCustEditForm() override;

  // Whether the customer could be opened; when not, the window is not to be shown.
  bool opened() const { return edit_ != nullptr; }
  const CustomerEdit &edit() const { return *edit_; }

  // Closing without OK leaves a new customer's product rows behind nowhere.
  void done(int result) override;

private:
  void FormCreate();
  QWidget *CreateCustomerPage();
  QWidget *CreateProductPage();
  QLineEdit *DateBox(const char *name, QWidget *parent, QWidget *&row);
  void FillControls();
  void EnableControls();
  void ShowProducts(const QString &select);
  void ProductListClick();
  void ShowProduct(const QString &product);
  // Writes the shown values into the shown product's row; false, with the message, when
  // a date is no date.
  bool SaveProductRecord();
  void ShowExpired();
  void AddBtnClick();
  void RemoveBtnClick();
  void OKBtnClick();

  std::shared_ptr<db::Database> database_;
  std::unique_ptr<CustomerEdit> edit_;
  QString shownProduct_;
  bool filling_ = false;

  QTabWidget *pages_ = nullptr;
  QLineEdit *customerEdit_ = nullptr;
  QList<QWidget *> contactControls_;  // by CustomerEdit::ContactFields
  QPushButton *sendBtn_ = nullptr;
  QListWidget *productList_ = nullptr;
  QPushButton *addBtn_ = nullptr;
  QPushButton *removeBtn_ = nullptr;
  QGroupBox *productGrp_ = nullptr;
  QGroupBox *supportGrp_ = nullptr;
  QLineEdit *purchaseDate_ = nullptr;
  QSpinBox *licenses_ = nullptr;
  QCheckBox *productActive_ = nullptr;
  QLineEdit *supportType_ = nullptr;
  QLineEdit *supportExpires_ = nullptr;
  QLabel *expiredLabel_ = nullptr;
  QCheckBox *supportActive_ = nullptr;
  QPlainTextEdit *productNotes_ = nullptr;
  QPushButton *okBtn_ = nullptr;
};
