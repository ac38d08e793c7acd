#pragma once
// TCopyRightsForm, "Copy User Access Rights": picks the user whose rights, products and
// All Products the user access window copies to the user it shows.

#include <QDialog>
#include <QStringList>

class QListWidget;

class TCopyRightsForm : public QDialog {
  Q_OBJECT

public:
  // `users`: the IDs that may be picked (CopyRightsSources).
  explicit TCopyRightsForm(const QStringList &users, QWidget *parent = nullptr);

  // The ID picked; empty when none is selected.
  QString chosen() const;

private:
  QListWidget *userList_ = nullptr;
};
