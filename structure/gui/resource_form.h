#pragma once
// TResourceForm, "Manage Resources": the list of resources with New and Delete, and the
// e-mail address of the selected one. The steps are ResourceEdit's (resource_setup.h).

#include <QDialog>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;
class ResourceEdit;

namespace db {
class Database;
}

class TResourceForm : public QDialog {
  Q_OBJECT

public:
  explicit TResourceForm(const std::shared_ptr<db::Database> &database, QWidget *parent = nullptr);
  ~TResourceForm() override;

  // However the window closes, a pending address is stored first.
  void done(int result) override;

private:
  void FormCreate();
  void ShowResources();
  void ResourceListClick();
  void EMailAddrChange(const QString &typed);
  void NewBtnClick();
  void DeleteBtnClick();

  std::unique_ptr<ResourceEdit> edit_;
  bool showing_ = false;  // the list is being filled: its moves select nothing

  QListWidget *resourceList_ = nullptr;
  QPushButton *newBtn_ = nullptr;
  QPushButton *deleteBtn_ = nullptr;
  QLineEdit *eMailAddrEdit_ = nullptr;
  QPushButton *closeBtn_ = nullptr;
};
