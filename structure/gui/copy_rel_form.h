#pragma once
// The product/release chooser, TCopyRelForm: the tree of products and their releases,
// from which the release editor, the program editor and the copy and move commands pick
// the release to copy from or to. Created once and reused; the last choice is kept.

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Database;
}

class TCopyRelForm : public QDialog {
  Q_OBJECT

public:
  static const QString DefaultCaption;  // "Copy List"
  static const QString DefaultPrompt;   // "Select a Product && Release to copy from and click OK."

  explicit TCopyRelForm(std::shared_ptr<db::Database> database, QWidget *parent = nullptr);
  // The chooser a window keeps for its whole run, made at the first use as its child.
  static TCopyRelForm &ForWindow(QWidget &window, std::shared_ptr<db::Database> database);

  // Opens the chooser modally with this caption and prompt (a doubled ampersand shows
  // one). True when the user chose a release that still exists, with OK, a double
  // click or a character key on it; chosenProduct() and chosenRelease() then name it.
  bool ChooseRelease(const QString &caption = DefaultCaption, const QString &prompt = DefaultPrompt);
  // The release node selected last, kept between uses.
  QString chosenProduct() const { return chosenProduct_; }
  QString chosenRelease() const { return chosenRelease_; }

  // Closing clears the tree and remembers "Show Hidden Releases".
  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormShow();
  void ProdTreeChange(QTreeWidgetItem *current);
  // OK, a double click or a character key on a release node.
  void ChooseSelectedRelease();
  void ShowHiddenChkClick();
  void BuildTree();

  std::shared_ptr<db::Database> database_;
  QString chosenProduct_;
  QString chosenRelease_;

  QLabel *PromptLbl;
  QTreeWidget *ProdTree;
  QCheckBox *ShowHiddenChk;
  QPushButton *OKBtn;
  QPushButton *CancelBtn;
};
