#pragma once
// TDefectInfoForm, "Defect Information": the defect editor. What it may do and what a
// save writes are DefectEdit's (defects/defect_edit.h); this window shows the six pages,
// passes each change on, and runs what follows a save: the move to a changed key, the
// return to the list, the step to the previous or next defect.

#include "data/defect_key.h"
#include "defects/defect_edit.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TCopyRelForm;

namespace db {
class Database;
}

// What the editor asks of the defect list it was opened from.
struct DefectListLink {
  // Steps the list by one row (-1 back, +1 on), clearing its marks, and returns the key
  // of the defect then current; nothing when the list is empty. At either end the list
  // stays where it is and the same key comes back.
  std::function<std::optional<DefectKey>(int step)> step;
  // After a save: the list read again and standing on the saved defect.
  std::function<void(const DefectKey &saved)> showSaved;
};

class TDefectInfoForm : public QDialog {
  Q_OBJECT

public:
  // Opens on the defect `key`; for a new defect `reservation` is the record that
  // ReserveNewDefect made for it. `chooser` is the product/release chooser the Move
  // button opens; `inputs` the user and preferences of the run (DefectEditInputsOfRun).
  TDefectInfoForm(std::shared_ptr<db::Database> database, const DefectKey &key,
                  std::optional<DefectKey> reservation, TCopyRelForm &chooser, DefectListLink list,
                  DefectEditInputs inputs, QWidget *parent = nullptr);
  ~TDefectInfoForm() override;

  // Whether the window could open its defect; when not, it is not to be shown.
  bool opened() const { return edit_ != nullptr; }
  // The edit shown now (tests read its state).
  const DefectEdit &edit() const { return *edit_; }

  // Cancel and the close box leave the defect unsaved; a new one gives its number back.
  void done(int result) override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Files dropped on the window are attached to the defect, when attachments may be added.
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void FormCreate();
  QWidget *CreateInformationPage();
  QWidget *CreateOriginPage();
  QWidget *CreateEnvironmentPage();
  QWidget *CreateWorkaroundPage();
  QWidget *CreateCorrectionPage();
  QWidget *CreateVerificationPage();
  QLineEdit *DateBox(const char *name, QWidget *page, QWidget *&row);
  QPushButton *FindButton(const char *prefix, QWidget *page);
  // Opens the window on a defect; false, with the engine's message and the window left
  // on what it showed, when the defect cannot be opened.
  bool Activate(const DefectKey &key, std::optional<DefectKey> reservation);
  void FillControls();
  void EnableControls();
  void FillKeyedLists();
  void ControlChanged(QWidget *control);
  void ShowControl(const QString &control);
  void TimeEditFocus(QLineEdit *edit);
  void FindFileClick(const QString &prefix);
  void MoveBtnClick();
  void AddCustomerClick();
  void CustomerInfoClick();
  void RemoveCustomerClick();
  void AddGroupClick();
  void RemoveGroupClick();
  void HistoryBtnClick();
  void PrintBtnClick();
  void AttachBtnClick();
  void OKBtnClick();
  void StepClick(int step);
  // The save and what follows it: the key the defect is stored under when it was
  // saved (and moved); nothing when it was refused or failed (the window stays on it).
  std::optional<DefectKey> Save();
  void QueueSaveNotice(const DefectKey &saved, const QString &transactionId);

  std::shared_ptr<db::Database> database_;
  TCopyRelForm &chooser_;
  DefectListLink list_;
  DefectEditInputs inputs_;
  std::unique_ptr<DefectEdit> edit_;
  bool filling_ = false;

  QLineEdit *productEdit_ = nullptr;
  QLineEdit *releaseEdit_ = nullptr;
  QComboBox *progName_ = nullptr;
  QLineEdit *defectEdit_ = nullptr;
  QPushButton *moveBtn_ = nullptr;
  QTabWidget *pages_ = nullptr;
  QCheckBox *notifyChk_ = nullptr;
  QListWidget *custList_ = nullptr;
  QListWidget *groupList_ = nullptr;
  QPushButton *attachBtn_ = nullptr;
  QLabel *attachImg_ = nullptr;
  QList<QPushButton *> greyed_;  // the buttons of windows that are not part of the program yet
  QPushButton *addCustomerBtn_ = nullptr;
  QPushButton *removeCustomerBtn_ = nullptr;
  QPushButton *addGroupBtn_ = nullptr;
  QPushButton *removeGroupBtn_ = nullptr;
  QPushButton *okBtn_ = nullptr;
  QPushButton *cancelBtn_ = nullptr;
  QPushButton *historyBtn_ = nullptr;
  QPushButton *prevBtn_ = nullptr;
  QPushButton *nextBtn_ = nullptr;
  QList<QWidget *> dateButtons_;
  QList<QPushButton *> findButtons_;
};
