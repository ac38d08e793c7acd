#pragma once
// "View Selector": the views of the current release, to apply, customise, delete,
// make anew or clear. The main window passes in how a view is applied.

#include "views/view_selector.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QPushButton;

struct ViewApplying {
  std::function<void()> clearColumnSort;
  // Refills the main window's view box and applies the view (empty: none).
  std::function<void(const QString &)> applyFilter;
};

class TFilterSelForm : public QDialog {
  Q_OBJECT
public:
  TFilterSelForm(std::shared_ptr<db::Database> database, const QString &product, const QString &release,
                 const QString &activeView, ViewApplying applying, QWidget *parent = nullptr);

  QListWidget *viewList() const { return viewList_; }
  QString selectedView() const;

  void ApplyBtnClick();
  void ClearBtnClick();
  void NewBtnClick();
  void CustomizeBtnClick();
  void DeleteBtnClick();

private:
  void ShowViews(const QString &select);
  void SetButtonStates();
  // Opens the editor on `editor`'s values; the criteria saved, or nothing.
  std::optional<ViewFilter> Edit(class ViewEditor &editor, const QString &title);

  ViewSelector selector_;
  std::shared_ptr<db::Database> database_;
  QString product_;
  QString release_;
  ViewApplying applying_;
  QListWidget *viewList_;
  QPushButton *applyBtn_;
  QPushButton *customizeBtn_;
  QPushButton *deleteBtn_;
  QAction *popApply_;
  QAction *popCustomize_;
  QAction *popDelete_;
};
