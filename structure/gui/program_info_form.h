#pragma once
// TProgramInfoForm, "Program Information": the program editor on the main window's
// program table. The decisions are ProgramEdit's (program_setup.h); this window shows
// the boxes and passes them on.

#include "structure/program_setup.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace db {
class Table;
}

class TProgramInfoForm : public QDialog {
  Q_OBJECT

public:
  using RightsCheck = std::function<bool(int)>;

  // The table is in insert for a new program (Product and Release set), or stands on
  // the program to edit. Rights are the current user's unless others are given.
  explicit TProgramInfoForm(db::Table &programTbl, QWidget *parent = nullptr, RightsCheck hasRight = {});
  ~TProgramInfoForm() override;

  // The program saved by OK.
  ProgramKey savedKey() const;

  // Cancel, and closing the window in any other way, leave the record unsaved.
  void done(int result) override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FormCreate();
  void ShowEntry(const ProgramEntry &entry);
  ProgramEntry Entry() const;
  void EnableControls(const ProgramControls &controls);
  void ProgramEditChange(const QString &typed);
  void TimeEditFocus();
  void DateBtnClick();
  void GetProgFileInfo();
  void OKBtnClick();

  std::unique_ptr<ProgramEdit> edit_;
  bool fileInformation_ = false;  // the user may change the file information

  QLineEdit *productEdit_ = nullptr;
  QLineEdit *releaseEdit_ = nullptr;
  QPushButton *moveBtn_ = nullptr;
  QLineEdit *programEdit_ = nullptr;
  QComboBox *statusCombo_ = nullptr;
  QLineEdit *descriptionEdit_ = nullptr;
  QLineEdit *dateEdit_ = nullptr;
  QToolButton *dateBtn_ = nullptr;
  QLineEdit *timeEdit_ = nullptr;
  QLineEdit *sizeEdit_ = nullptr;
  QPushButton *findBtn_ = nullptr;
  QPushButton *okBtn_ = nullptr;
  QPushButton *cancelBtn_ = nullptr;
};
