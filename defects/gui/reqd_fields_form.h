#pragma once
// TReqdFieldsForm, "Set Required Fields": for each defect status of a release, the
// editor fields a save with that status demands. The records are RequiredFieldsSetup's
// (defects/required_fields.h); this window lists and ticks.

#include <QDialog>

#include <memory>

class QListWidget;
class RequiredFieldsSetup;

namespace db {
class Database;
}

class TReqdFieldsForm : public QDialog {
  Q_OBJECT

public:
  TReqdFieldsForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                  QWidget *parent = nullptr);
  ~TReqdFieldsForm() override;

  // "&Close" and the close box store the status shown.
  void done(int result) override;

private:
  void StatusListClick();
  void SetAllChecked(bool checked);
  QStringList Checked() const;
  // Stores the status shown; a failure is said and lets that status's ticks go.
  void StoreSelected();

  std::unique_ptr<RequiredFieldsSetup> setup_;
  QListWidget *statusList_ = nullptr;
  QListWidget *fieldList_ = nullptr;
};
