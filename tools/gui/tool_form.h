#pragma once
// "Favorite Tools": the user's list of up to five tools, each edited in "Tool
// Information". Every add, edit or remove is stored at once and the Tools menu follows.

#include "tools/favorite_tools.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QLineEdit;
class QPushButton;

class TToolEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TToolEditForm(const FavoriteTool &tool, QWidget *parent = nullptr);
  FavoriteTool tool() const;

  void BrowseBtnClick();
  void OKBtnClick();

private:
  QLineEdit *desc_, *progName_, *workDir_, *params_;
};

class TToolForm : public QDialog {
  Q_OBJECT
public:
  // `menuChanged` runs after every change, so the Tools menu shows the tools as stored.
  explicit TToolForm(std::function<void()> menuChanged, QWidget *parent = nullptr);

  void AddBtnClick();
  void EditBtnClick();
  void RemoveBtnClick();

private:
  void FormActivate();
  void UpdateToolMenu(bool changed);
  void updateButtons();
  bool eventFilter(QObject *watched, QEvent *event) override;

  std::function<void()> menuChanged_;
  bool loaded_ = false;
  QList<FavoriteTool> tools_;
  QListWidget *toolList_;
  QPushButton *addBtn_, *removeBtn_, *editBtn_;
};
