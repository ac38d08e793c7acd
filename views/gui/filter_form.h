#pragma once
// "Manage Views": the view editor window. It shows a ViewEditor and hands it every
// change; "&Save" checks the lists and the dates, and leaves the criteria in result().

#include "data/view_filter.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class TPairedListPages;
class ViewEditor;

class TFilterForm : public QDialog {
  Q_OBJECT
public:
  TFilterForm(ViewEditor &editor, const QString &title, QWidget *parent = nullptr);

  // Shows what the editor holds (after Select All, Deselect All or Load).
  void ShowEditor();
  // The criteria saved, valid after the window closed with "&Save".
  const ViewFilter &result() const { return result_; }

  QTabWidget *tabs() const { return pages_; }
  QListWidget *availableList(int tab) const;
  QListWidget *chosenList(int tab) const;

  void SelectAllBtnClick();
  void DeselectAllBtnClick();
  void AddBtnClick(int tab, const QStringList &values);
  void RemoveBtnClick(int tab, const QStringList &values);
  void SaveBtnClick();

private:
  QWidget *OptionsPage();
  QWidget *SortingPage();
  QWidget *DateRow(int from, const QString &caption);
  void ShowLists();
  void TakeControls();

  ViewEditor &editor_;
  ViewFilter result_;
  QTabWidget *pages_;
  TPairedListPages *lists_;
  std::array<QLineEdit *, 6> dates_{};
  std::array<QComboBox *, 4> people_{};  // reported, fixed, tested, assigned
  QComboBox *group_;
  QComboBox *customer_;
  QLineEdit *summary_;
  QSpinBox *minPriority_;
  QSpinBox *maxPriority_;
  QComboBox *submitted_;
  QCheckBox *overdue_;
  std::array<QComboBox *, 3> sortFields_{};
  std::array<QCheckBox *, 3> descending_{};
};
