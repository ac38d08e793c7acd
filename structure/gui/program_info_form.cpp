/*
 * Builds the Program Information dialog and moves values between its boxes and a ProgramEdit,
 * which decides what may be edited and how values are stored. The constructor lays out the widgets
 * and creates the ProgramEdit on the program table. It then fills the status list, shows the entry
 * and enables the controls that ProgramControlsFor allows. While the dialog is open, typed program
 * names go through programName, the Time box is reformatted on focus, and Find... or a double
 * click merges a chosen file through takeFile. OK passes Entry() to save and closes only when save
 * succeeds; every other close cancels the edit.
 */
#include "structure/gui/program_info_form.h"

#include "base/call_trace.h"
#include "base/ui_services.h"
#include "app/gui/calendar_form.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "data/conversion_errors.h"
#include "data/data_model.h"
#include "data/dates.h"
#include "data/engine.h"
#include "security/user_rights.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The boxes of the file's time and size, which are converted before they are stored.
constexpr int TimeLength = 10;
constexpr int SizeLength = 10;

// The width the database reports for a text field of the Program table, used for the Program and
// Description boxes.
int ProgramFieldWidth(const char *field) {
  return db::TextFieldWidth(QStringLiteral("Program"), QLatin1String(field));
}

// ProgramTextCase of the data directory's shared options, read as the window opens.
int ProgramTextCase(const db::Table &programTbl) {
  TRACE_ROUTINE("progdef", "ProgramTextCase");
  Preferences shared;
  ReadSharedOptions(programTbl.database()->directory(), shared);
  return shared.programTextCase;
}

}  // namespace

TProgramInfoForm::TProgramInfoForm(db::Table &programTbl, QWidget *parent, RightsCheck hasRight)
    : QDialog(parent) {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.FormActivate");
  FormCreate();
  // The ProgramEdit is created after FormCreate because the status list, the shown entry and the
  // read-only state all come from it and go straight into the widgets.
  edit_ = std::make_unique<ProgramEdit>(programTbl, ProgramTextCase(programTbl));
  // The status list is filled before ShowEntry so that findText can match the entry's status.
  statusCombo_->addItems(edit_->statusList());
  ShowEntry(edit_->shown());
  // An empty RightsCheck falls back to UserHasRights, so a caller passes a check only to replace
  // the current user's rights.
  EnableControls(ProgramControlsFor(edit_->newProgram(), edit_->readOnly(),
                                    hasRight ? hasRight : RightsCheck(UserHasRights)));
  programEdit_->setFocus();
}

TProgramInfoForm::~TProgramInfoForm() = default;

void TProgramInfoForm::FormCreate() {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.FormCreate");
  setObjectName(QStringLiteral("ProgramInfoForm"));
  setWindowTitle(QStringLiteral("Program Information"));

  auto *programGrp = new QGroupBox(QStringLiteral("Program"), this);
  programGrp->setObjectName(QStringLiteral("ProgramGrp"));
  productEdit_ = NamedEdit("ProductEdit", 0, programGrp);
  releaseEdit_ = NamedEdit("ReleaseEdit", 0, programGrp);
  productEdit_->setReadOnly(true);
  releaseEdit_->setReadOnly(true);
  // A program moves to another name or release with all its defects; that move is
  // not part of the program yet.
  moveBtn_ = NamedButton(QStringLiteral("&Move..."), "MoveBtn", programGrp);
  moveBtn_->setEnabled(false);
  programEdit_ = NamedEdit("ProgramEdit", ProgramFieldWidth("Program"), programGrp);
  statusCombo_ = new QComboBox(programGrp);
  statusCombo_->setObjectName(QStringLiteral("StatusCombo"));
  // Not editable, so the status can only be one of the entries taken from statusList.
  statusCombo_->setEditable(false);
  descriptionEdit_ = NamedEdit("DescriptionEdit", ProgramFieldWidth("Description"), programGrp);

  auto *releaseRow = new QHBoxLayout;
  releaseRow->addWidget(releaseEdit_, 1);
  releaseRow->addWidget(moveBtn_);
  auto *programForm = new QFormLayout(programGrp);
  programForm->addRow(QStringLiteral("Product"), productEdit_);
  programForm->addRow(QStringLiteral("Release"), releaseRow);
  programForm->addRow(QStringLiteral("Program"), programEdit_);
  programForm->addRow(QStringLiteral("Status"), statusCombo_);
  programForm->addRow(QStringLiteral("Description"), descriptionEdit_);

  auto *fileGrp = new QGroupBox(QStringLiteral("File Information"), this);
  fileGrp->setObjectName(QStringLiteral("FileInfoGrp"));
  dateEdit_ = NamedEdit("DateEdit", 0, fileGrp);
  dateBtn_ = new QToolButton(fileGrp);
  dateBtn_->setObjectName(QStringLiteral("DateBtn"));
  dateBtn_->setText(QStringLiteral("..."));
  timeEdit_ = NamedEdit("TimeEdit", TimeLength, fileGrp);
  sizeEdit_ = NamedEdit("SizeEdit", SizeLength, fileGrp);
  sizeEdit_->setAlignment(Qt::AlignLeft);
  // The pattern also matches an empty box, so the size may be cleared, but any non-digit key is
  // refused.
  sizeEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sizeEdit_));
  findBtn_ = NamedButton(QStringLiteral("Find..."), "FindBtn", fileGrp);

  auto *dateRow = new QHBoxLayout;
  dateRow->addWidget(dateEdit_, 1);
  dateRow->addWidget(dateBtn_);
  auto *fileForm = new QFormLayout;
  fileForm->addRow(QStringLiteral("Date"), dateRow);
  fileForm->addRow(QStringLiteral("Time"), timeEdit_);
  fileForm->addRow(QStringLiteral("Size"), sizeEdit_);
  // The group's own layout: the three file rows stretch on the left and Find... sits at the top
  // right.
  auto *fileRow = new QHBoxLayout(fileGrp);
  fileRow->addLayout(fileForm, 1);
  fileRow->addWidget(findBtn_, 0, Qt::AlignTop);

  okBtn_ = NamedButton(QStringLiteral("OK"), "OKBtn", this);
  okBtn_->setDefault(true);
  cancelBtn_ = NamedButton(QStringLiteral("Cancel"), "CancelBtn", this);
  QPushButton *helpBtn = HelpButton(this);
  QHBoxLayout *buttons = ButtonRow({okBtn_, cancelBtn_, helpBtn});

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(programGrp);
  frame->addWidget(fileGrp);
  frame->addLayout(buttons);

  // A double click on the Program, Time or Size box finds the file, like "Find...".
  for (QLineEdit *edit : {programEdit_, timeEdit_, sizeEdit_})
    edit->installEventFilter(this);
  // textEdited fires only for user edits and not for setText, so ShowEntry never triggers
  // ProgramEditChange.
  connect(programEdit_, &QLineEdit::textEdited, this, &TProgramInfoForm::ProgramEditChange);
  connect(dateBtn_, &QToolButton::clicked, this, &TProgramInfoForm::DateBtnClick);
  connect(findBtn_, &QPushButton::clicked, this, &TProgramInfoForm::GetProgFileInfo);
  connect(okBtn_, &QPushButton::clicked, this, &TProgramInfoForm::OKBtnClick);
  // reject reaches done with a result other than Accepted, which cancels the edit.
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

void TProgramInfoForm::ShowEntry(const ProgramEntry &entry) {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.ShowEntry");
  productEdit_->setText(entry.product);
  releaseEdit_->setText(entry.release);
  programEdit_->setText(entry.program);
  // A status that is not in the list gives index -1, which leaves the combo with no selection.
  statusCombo_->setCurrentIndex(statusCombo_->findText(entry.status, Qt::MatchExactly | Qt::MatchCaseSensitive));
  descriptionEdit_->setText(entry.description);
  dateEdit_->setText(entry.exeDate);
  timeEdit_->setText(entry.exeTime);
  sizeEdit_->setText(entry.exeSize);
}

// Reads every box back, including the read-only Product and Release boxes, to build the entry that
// takeFile and save receive.
ProgramEntry TProgramInfoForm::Entry() const {
  ProgramEntry entry;
  entry.product = productEdit_->text();
  entry.release = releaseEdit_->text();
  entry.program = programEdit_->text();
  // With no selection this is an empty string.
  entry.status = statusCombo_->currentText();
  entry.description = descriptionEdit_->text();
  entry.exeDate = dateEdit_->text();
  entry.exeTime = timeEdit_->text();
  entry.exeSize = sizeEdit_->text();
  return entry;
}

void TProgramInfoForm::EnableControls(const ProgramControls &c) {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.EnableControls");
  okBtn_->setEnabled(c.ok);
  programEdit_->setReadOnly(!c.program);
  statusCombo_->setEnabled(c.status);
  descriptionEdit_->setReadOnly(!c.description);
  for (QLineEdit *edit : {dateEdit_, timeEdit_, sizeEdit_})
    edit->setReadOnly(!c.fileInformation);
  dateBtn_->setEnabled(c.fileInformation);
  findBtn_->setEnabled(c.fileInformation);
  // Kept so that eventFilter ignores double clicks when the file information may not be changed.
  fileInformation_ = c.fileInformation;
}

ProgramKey TProgramInfoForm::savedKey() const {
  return edit_->savedKey();
}

// Escape, the window's close button and Cancel all arrive here without Accepted, so the edit is
// cancelled before the dialog closes.
void TProgramInfoForm::done(int result) {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.FormClose");
  if (result != QDialog::Accepted)
    edit_->cancel();
  QDialog::done(result);
}

bool TProgramInfoForm::eventFilter(QObject *watched, QEvent *event) {
  // The filter is installed only on the Program, Time and Size boxes, so any double click it sees
  // comes from one of them; returning true stops the box's own double-click handling.
  if (event->type() == QEvent::MouseButtonDblClick && fileInformation_) {
    GetProgFileInfo();
    return true;
  }
  // The Time box is reformatted both on entering and on leaving, and the event still goes on to
  // the box.
  if (watched == timeEdit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    TimeEditFocus();
  return QDialog::eventFilter(watched, event);
}

void TProgramInfoForm::ProgramEditChange(const QString &typed) {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.ProgramEditChange");
  // The box is rewritten with what programName returns for the typed text.
  RewriteEditText(*programEdit_, edit_->programName(typed));
}

void TProgramInfoForm::TimeEditFocus() {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.TimeEditFocus");
  // A read-only box is never rewritten.
  if (timeEdit_->isReadOnly())
    return;
  try {
    timeEdit_->setText(ToShortTime(timeEdit_->text()));
    // selectAll runs only after a successful conversion.
    timeEdit_->selectAll();
  } catch (const OperationAborted &) {
    // Not a time: left as typed.
  }
}

void TProgramInfoForm::DateBtnClick() {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.DateBtnClick");
  PickCalendarDate(*dateEdit_);
}

void TProgramInfoForm::GetProgFileInfo() {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.GetProgFileInfo");
  // GetFileInfo yields nothing when no file is chosen; otherwise takeFile merges the file with the
  // current boxes and its result is shown.
  if (const std::optional<FileDetails> file = GetFileInfo())
    ShowEntry(edit_->takeFile(Entry(), *file));
}

void TProgramInfoForm::OKBtnClick() {
  TRACE_ROUTINE("progdef", "TProgramInfoForm.OKBtnClick");
  try {
    // A false result keeps the dialog open, and nothing is shown here.
    if (!edit_->save(Entry()))
      return;
  } catch (const ConversionError &error) {
    // Conversion and engine errors are reported, and the dialog stays open so the entry can be
    // corrected.
    Ui().warn(error.text());
    return;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return;
  }
  accept();
}
