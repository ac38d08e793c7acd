#pragma once
// TSelectForm, the modal product/release selector ("Select Product / Release"): the
// products with their releases as a tree, from which the user picks the release to
// work in. Opened from the main window's "Products && &Releases" and at start-up when
// no last release is known; it is made for one use. Which buttons it enables is
// decided by SelectorButtonStatesFor (main_view_rules.h).

#include "mainwin/main_view_rules.h"
#include "structure/gui/release_tree.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QMenu;
class QToolButton;
class QTreeWidget;
class TMainForm;

class TSelectForm : public QDialog {
  Q_OBJECT
public:
  // Opens on the main window's working context, with the tree built.
  explicit TSelectForm(TMainForm &mainForm);

  // Leaving with no release at all means leaving the program: the user is asked first,
  // and No keeps the selector open.
  void done(int result) override;
  // Cancel: the context the selector opened on stays the working context.
  void reject() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct Command {
    QAbstractButton *button;
    QAction *item;  // its popup item
  };

  void CreateControls();
  Command NewCommand(QAbstractButton *button, const QString &itemCaption);
  void BuildTree(const TreeRelease &selected);
  void ProdTreeChange();
  void SelectBtnClick();
  void NewBtnClick();
  void EditBtnClick();
  // Deletes the selected release with its programs and defects, after a question; the
  // working release, when it went, gives way to another.
  void DeleteBtnClick();
  void NotifyBtnClick();
  void ReqdBtnClick();
  void ShowReleaseWindow(const std::function<void(const TreeRelease &)> &show);
  // Copies another release's setup into the selected, still empty, release.
  void CopyBtnClick();
  // The release editor moves the release table: the context the selector opened on
  // comes back.
  void RestoreEntryContext();
  void ShowHiddenClick();
  void ProdTreePopup(const QPoint &at);
  void SetCommandEnabled(const Command &command, bool enabled);

  TMainForm &mainForm_;
  QString entryProduct_;
  QString entryRelease_;
  bool allowSelect_ = false;
  SelectorButtonStates states_;

  QTreeWidget *prodTree_ = nullptr;
  QCheckBox *showHiddenChk_ = nullptr;
  QMenu *popup_ = nullptr;
  Command select_{};
  Command new_{};
  Command edit_{};
  Command delete_{};
  Command notify_{};
  Command required_{};
  Command copy_{};
};
