#pragma once
// The release editor, TReleaseForm ("Edit Product / Release"): creates a release (and
// with it a new product when the name is new) or edits one, with its five value lists
// and their colours. It works on the main window's release table, whose current record
// is the working context; the rules it follows live in release_setup.h.

#include "structure/release_setup.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCopyRelForm;

namespace db {
class Table;
}

class TReleaseForm : public QDialog {
  Q_OBJECT

public:
  // `releaseTbl`: the main window's release table. `copyRelForm`: the shared chooser of
  // "Co&py List..." and "Copy &All...". `reapplyView`: applies the main window's
  // current view again after a saved change to the lists its views select on.
  TReleaseForm(db::Table &releaseTbl, TCopyRelForm &copyRelForm, std::function<void()> reapplyView,
               QWidget *parent = nullptr);

  // Puts the release table into insert mode and opens the editor modally for a new
  // release, with `defaultProduct` chosen when the user may see it. True when the
  // release was saved; otherwise the insert is discarded.
  bool NewRelease(const QString &defaultProduct);
  // Puts the table's current release into edit mode (ErrRecordLocked when another user
  // edits it) and opens the editor modally. True when the release was saved;
  // otherwise the edit is discarded.
  bool EditRelease();

  // The list page shown, its entries without blank lines and its colour list: what
  // the colour window of "&Set Colors..." shows and changes. The button is enabled on
  // every page but "Release Status".
  ReleaseListPage shownPage() const;
  QStringList shownListValues() const;
  QStringList shownListColors() const;

  // OK stores the release and closes; every other way of closing discards it.
  void OKBtnClick();
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormActivate();
  void ResetProductList();
  bool ProductKeyPress(QKeyEvent *event);  // true: the key is dropped
  void ProductChange();
  void ReleaseChange();
  void ListPagesChange(int index);
  void ListEdited(ReleaseListPage page);

  // The list commands, each on the page shown.
  void EditListBtnClick();
  void DefaultListBtnClick();
  void DefaultAllBtnClick();
  void CopyListBtnClick();
  void CopyAllBtnClick();
  void SetColorsBtnClick();
  // Lets the user choose a release to copy from; its lists, or none when cancelled.
  std::optional<ReleaseLists> ChooseListsToCopy(const QString &caption);
  // After a command replaced lists: marks them changed and runs the release-status
  // check when the Release Status list was among them.
  void ListsReplaced(bool releaseStatus, bool others);
  // The release-status check (ProdStatusListExit): when the Release Status list
  // changed since the last check, the Status box offers its lines again.
  void ProdStatusListExit();

  ReleaseLists ShownLists() const;  // the boxes' lists with the colours kept aside
  void ShowLists(const ReleaseLists &lists);
  void FillStatusBox(const QStringList &statuses, const QString &status);
  QPlainTextEdit *ListEdit(ReleaseListPage page) const;

  db::Table &releaseTbl_;
  TCopyRelForm &copyRelForm_;
  std::function<void()> reapplyView_;

  bool isNew_ = false;
  QString defaultProduct_;
  int productTextCase_ = 0;
  int releaseTextCase_ = 0;
  ReleaseLists colorLists_;  // the colour lists; the value lists live in the boxes
  bool releaseStatusChanged_ = false;  // since the last release-status check
  bool valueListsChanged_ = false;     // the other four, since the editor opened
  bool showingLists_ = false;          // the boxes are being filled, not typed in
  bool checkingStatus_ = false;

  QComboBox *ProductBox;
  QLineEdit *ReleaseEdit;
  QComboBox *StatusBox;
  QCheckBox *HiddenChk;
  QLineEdit *DescriptionEdit;
  QLineEdit *NotesEdit;
  QLineEdit *Responsible1Edit;
  QLineEdit *Responsible2Edit;
  QLineEdit *StartDateEdit;
  QLineEdit *DeliveryDateEdit;
  QTabWidget *ListPages;
  QPlainTextEdit *ListEdits[ReleaseListPageCount];
  QPushButton *EditListBtn;
  QPushButton *DefaultListBtn;
  QPushButton *DefaultAllBtn;
  QPushButton *CopyListBtn;
  QPushButton *CopyAllBtn;
  QPushButton *SetColorsBtn;
  QPushButton *OKBtn;
  QPushButton *CancelBtn;
};
