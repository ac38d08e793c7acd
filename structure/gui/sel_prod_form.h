#pragma once
// TSelProdForm, "Select Product": the product picker of the customer editor.

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;

namespace db {
class Database;
}

class TSelProdForm : public QDialog {
  Q_OBJECT

public:
  explicit TSelProdForm(const std::shared_ptr<db::Database> &database, QWidget *parent = nullptr);
  // The product chosen (after OK).
  QString product() const;

private:
  QListWidget *productList_ = nullptr;
  QPushButton *okBtn_ = nullptr;
};
