/*
 * Edits one defect through the DefectEdit held in edit_; the constructor builds the key header,
 * the six pages and the footer, and Activate opens a DefectEdit and fills the controls from it.
 * Each record-field control listed by DefectControlFields is found by its object name and passes
 * its text to edit_ as it changes (ControlChanged). ShowControl writes edit_ text back into a
 * control with filling_ set, so the change is not passed back again. Save hands the header key to
 * edit_, moves the defect when asked, queues the mail notice and tells the list. Previous and Next
 * save first and then step through list_, and done discards any unsaved edit.
 */
#include "defects/gui/defect_info_form.h"

#include "base/call_trace.h"
#include "base/clock.h"
#include "base/ui_services.h"
#include "app/gui/calendar_form.h"
#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "app/startup.h"
#include "mail/gui/outbox_sender.h"
#include "mail/notification.h"
#include "data/conversion_errors.h"
#include "data/data_access.h"
#include "data/data_model.h"
#include "data/dates.h"
#include "data/engine.h"
#include "defects/defect_edit.h"
#include "defects/attachments.h"
#include "defects/defect_fields.h"
#include "defects/gui/attach_form.h"
#include "defects/gui/defect_hist_form.h"
#include "reports/gui/report_print_dialog.h"
#include "reports/report_catalogue.h"
#include "reports/report_run.h"
#include "structure/defect_cascade.h"
#include "structure/file_info.h"
#include "structure/customers.h"
#include "structure/gui/copy_rel_form.h"
#include "structure/gui/cust_edit_form.h"
#include "structure/gui/cust_sel_form.h"
#include "structure/gui/group_add_form.h"

#include <QFocusEvent>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// Lengths given to NamedEdit for the time, size and hours boxes and the defect number.
constexpr int TimeLength = 10;
constexpr int SizeLength = 10;
constexpr int HoursLength = 8;
// Nine, the same as the {0,9} of the defect box's validator.
constexpr int DefectNumberLength = 9;

// The page each control of defect_fields.h lives on: the order of the tabs.
enum Page { Information, Origin, Environment, Workaround, Correction, Verification };

// The three file-information controls of a page share a prefix: "", "O", "P", "T".
const QStringList FileSuffixes{QStringLiteral("EXEDate"), QStringLiteral("EXETime"), QStringLiteral("EXESize")};

// The Correction and Verification pages show one field in two controls.
QString TwinControl(const QString &control) {
  // Maps a Correction control to its Verification twin and back, e.g. "PEXESize" to "TEXESize";
  // any other name gives an empty string.
  if (control.startsWith(QLatin1String("PEXE")))
    return QLatin1Char('T') + control.mid(1);
  if (control.startsWith(QLatin1String("TEXE")))
    return QLatin1Char('P') + control.mid(1);
  return {};
}

// The text form edit_ stores for each control type: spin boxes as decimal text and check boxes as
// "True" or "False". A widget of any other type gives an empty string.
QString WidgetText(const QWidget *widget) {
  if (auto *edit = qobject_cast<const QLineEdit *>(widget))
    return edit->text();
  if (auto *combo = qobject_cast<const QComboBox *>(widget))
    return combo->currentText();
  if (auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
    return memo->toPlainText();
  if (auto *spin = qobject_cast<const QSpinBox *>(widget))
    return QString::number(spin->value());
  if (auto *check = qobject_cast<const QCheckBox *>(widget))
    return check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
  return {};
}

// The inverse of WidgetText. A blank spin text becomes the minimum (Priority shows 1), and only
// the exact text "True" checks a box.
void SetWidgetText(QWidget *widget, const QString &text) {
  if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
    edit->setText(text);
  } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
    // A stored value the list no longer holds is still shown as it is.
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The value is appended as a new last item, so the combo's list can grow by one each time a
    // stored value is missing from it.
    if (index < 0) {
      combo->addItem(text);
      index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
  } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
    // Setting identical text would still reset the cursor and emit textChanged, so it is skipped.
    if (memo->toPlainText() != text)
      memo->setPlainText(text);
  } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
    spin->setValue(text.trimmed().isEmpty() ? spin->minimum() : text.toInt());
  } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
    check->setChecked(text == QLatin1String("True"));
  }
}

QComboBox *NamedList(const char *name, QWidget *parent) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(false);
  return combo;
}

QPlainTextEdit *NamedMemo(const char *name, QWidget *parent) {
  auto *memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  // Tab moves to the next control instead of typing a tab character.
  memo->setTabChangesFocus(true);
  return memo;
}

// The width of the table field behind a control listed in defect_fields.h; 0 when the control is
// not listed.
int FieldWidth(const char *control) {
  const DefectControlField *row = FindDefectControl(QLatin1String(control));
  return row ? db::TextFieldWidth(QLatin1String(row->table), QLatin1String(row->field)) : 0;
}

// The customer windows follow the editor's user; their "(Expired)" the program's clock.
CustomerInputs CustomerWindowInputs(const DefectEditInputs &inputs) {
  // The date function calls CurrentDate on each use rather than capturing one date.
  return {inputs.hasRight, [] { return CurrentDate(); }};
}

}  // namespace

TDefectInfoForm::TDefectInfoForm(std::shared_ptr<db::Database> database, const DefectKey &key,
                                 std::optional<DefectKey> reservation, TCopyRelForm &chooser, DefectListLink list,
                                 DefectEditInputs inputs, QWidget *parent)
    : QDialog(parent), database_(std::move(database)), chooser_(chooser), list_(std::move(list)),
      inputs_(std::move(inputs)) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.FormCreate");
  FormCreate();
  // The preferred page is clamped to the six tabs: 9 gives the Verification page and -1 the
  // Information page.
  pages_->setCurrentIndex(qBound(0, Prefs().defaultDefectPage, pages_->count() - 1));
  Activate(key, reservation);
}

TDefectInfoForm::~TDefectInfoForm() = default;

void TDefectInfoForm::FormCreate() {
  setObjectName(QStringLiteral("DefectInfoForm"));
  setWindowTitle(QStringLiteral("Defect Information"));

  auto *header = new QGroupBox(this);
  header->setObjectName(QStringLiteral("KeyGrp"));
  productEdit_ = NamedEdit("Product", 0, header);
  releaseEdit_ = NamedEdit("ReleaseName", 0, header);
  productEdit_->setReadOnly(true);
  releaseEdit_->setReadOnly(true);
  progName_ = NamedList("ProgName", header);
  defectEdit_ = NamedEdit("Defect", DefectNumberLength, header);
  // Digits only, at most nine; an empty box is allowed here, and the save converts the text.
  defectEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), defectEdit_));
  moveBtn_ = NamedButton(QStringLiteral("&Move..."), "MoveBtn", header);
  auto *keyRow = new QHBoxLayout(header);
  // Each key control gets its caption label; the program combo takes twice the stretch of the
  // others.
  for (auto [caption, widget] : {std::pair<const char *, QWidget *>{"Product", productEdit_},
                                 {"Release", releaseEdit_}, {"Program", progName_}, {"Defect", defectEdit_}}) {
    keyRow->addWidget(new QLabel(QLatin1String(caption), header));
    keyRow->addWidget(widget, widget == progName_ ? 2 : 1);
  }
  keyRow->addWidget(moveBtn_);
  // Watched for double clicks, which open Move when it is enabled.
  for (QLineEdit *edit : {productEdit_, releaseEdit_})
    edit->installEventFilter(this);

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("Pages"));
  pages_->addTab(CreateInformationPage(), QStringLiteral("Information"));
  pages_->addTab(CreateOriginPage(), QStringLiteral("Origin"));
  pages_->addTab(CreateEnvironmentPage(), QStringLiteral("Environment"));
  pages_->addTab(CreateWorkaroundPage(), QStringLiteral("Workaround"));
  pages_->addTab(CreateCorrectionPage(), QStringLiteral("Correction"));
  pages_->addTab(CreateVerificationPage(), QStringLiteral("Verification"));

  // Footer: the groups, the attachments and the buttons.
  auto *groupBox = new QGroupBox(QStringLiteral("Groups"), this);
  groupList_ = new QListWidget(groupBox);
  groupList_->setObjectName(QStringLiteral("GroupList"));
  groupList_->setMaximumHeight(70);
  addGroupBtn_ = NamedButton(QStringLiteral("Add to Group"), "AddGroupBtn", groupBox);
  removeGroupBtn_ = NamedButton(QStringLiteral("Remove from Group"), "RemoveGroupBtn", groupBox);
  auto *groupButtons = new QVBoxLayout;
  groupButtons->addWidget(addGroupBtn_);
  groupButtons->addWidget(removeGroupBtn_);
  groupButtons->addStretch(1);
  auto *groupRow = new QHBoxLayout(groupBox);
  groupRow->addWidget(groupList_, 1);
  groupRow->addLayout(groupButtons);

  attachBtn_ = NamedButton(QStringLiteral("&Attach..."), "AttachBtn", this);
  attachImg_ = new QLabel(this);
  attachImg_->setObjectName(QStringLiteral("AttachImg"));
  attachImg_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
  attachImg_->setToolTip(QStringLiteral("This defect has attachments"));
  okBtn_ = NamedButton(QStringLiteral("&OK"), "OKBtn", this);
  okBtn_->setDefault(true);
  cancelBtn_ = NamedButton(QStringLiteral("&Cancel"), "CancelBtn", this);
  QPushButton *helpBtn = HelpButton(this);
  QPushButton *printBtn = NamedButton(QStringLiteral("&Print Page"), "PrintBtn", this);
  historyBtn_ = NamedButton(QStringLiteral("H&istory..."), "HistoryBtn", this);
  prevBtn_ = NamedButton(QStringLiteral("Previous Defect"), "PrevBtn", this);
  nextBtn_ = NamedButton(QStringLiteral("Next Defect"), "NextBtn", this);
  connect(printBtn, &QPushButton::clicked, this, &TDefectInfoForm::PrintBtnClick);
  // Files dropped anywhere on the window are attached (see dropEvent).
  setAcceptDrops(true);

  auto *navigation = new QHBoxLayout;
  navigation->addWidget(attachBtn_);
  navigation->addWidget(attachImg_);
  navigation->addStretch(1);
  navigation->addWidget(prevBtn_);
  navigation->addWidget(nextBtn_);
  navigation->addWidget(historyBtn_);
  navigation->addWidget(printBtn);
  QHBoxLayout *buttons = ButtonRow({okBtn_, cancelBtn_, helpBtn});

  auto *frame = new QVBoxLayout(this);
  frame->addWidget(header);
  frame->addWidget(pages_, 1);
  frame->addWidget(groupBox);
  frame->addLayout(navigation);
  frame->addLayout(buttons);

  // Every control of a record field passes its changes on as they are made.
  for (const DefectControlField &row : DefectControlFields()) {
    QWidget *control = findChild<QWidget *>(QLatin1String(row.control));
    Q_ASSERT(control);
    // The signal for each type fires on every edit, so edit_ always holds the current text.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
      connect(edit, &QLineEdit::textChanged, this, [this, control] { ControlChanged(control); });
    else if (auto *combo = qobject_cast<QComboBox *>(control))
      connect(combo, &QComboBox::currentTextChanged, this, [this, control] { ControlChanged(control); });
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
      connect(memo, &QPlainTextEdit::textChanged, this, [this, control] { ControlChanged(control); });
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
      connect(spin, &QSpinBox::valueChanged, this, [this, control] { ControlChanged(control); });
    else if (auto *check = qobject_cast<QCheckBox *>(control))
      connect(check, &QCheckBox::toggled, this, [this, control] { ControlChanged(control); });
  }
  // Each of these names must exist, since the lookup is used without a check. Summary and ONotes
  // are watched for leaving the box, the time and size boxes for double clicks and focus.
  for (const char *name : {"Summary", "ONotes", "EXETime", "EXESize", "OEXETime", "OEXESize", "PEXETime",
                           "PEXESize", "TEXETime", "TEXESize"})
    findChild<QWidget *>(QLatin1String(name))->installEventFilter(this);

  connect(moveBtn_, &QPushButton::clicked, this, &TDefectInfoForm::MoveBtnClick);
  connect(addGroupBtn_, &QPushButton::clicked, this, &TDefectInfoForm::AddGroupClick);
  connect(removeGroupBtn_, &QPushButton::clicked, this, &TDefectInfoForm::RemoveGroupClick);
  connect(historyBtn_, &QPushButton::clicked, this, &TDefectInfoForm::HistoryBtnClick);
  connect(attachBtn_, &QPushButton::clicked, this, &TDefectInfoForm::AttachBtnClick);
  connect(okBtn_, &QPushButton::clicked, this, &TDefectInfoForm::OKBtnClick);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(prevBtn_, &QPushButton::clicked, this, [this] { StepClick(-1); });
  connect(nextBtn_, &QPushButton::clicked, this, [this] { StepClick(1); });
}

// row receives a widget holding the edit and its "..." calendar button. The button's name is the
// edit's name plus "Btn", and EnableControls strips those three letters again to find the control
// it follows.
QLineEdit *TDefectInfoForm::DateBox(const char *name, QWidget *page, QWidget *&row) {
  QLineEdit *edit = NamedEdit(name, 0, page);
  auto *button = new QToolButton(page);
  button->setObjectName(QLatin1String(name) + QStringLiteral("Btn"));
  button->setText(QStringLiteral("..."));
  connect(button, &QToolButton::clicked, this, [edit] { PickCalendarDate(*edit); });
  dateButtons_ << button;
  row = new QWidget(page);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  layout->addWidget(button);
  return edit;
}

// The file's date, time and size with "Find..." and the date button, as a group.
QPushButton *TDefectInfoForm::FindButton(const char *prefix, QWidget *page) {
  auto *group = new QGroupBox(QStringLiteral("File Information"), page);
  const QString p = QLatin1String(prefix);
  QWidget *dateRow = nullptr;
  DateBox(qPrintable(p + FileSuffixes[0]), group, dateRow);
  QLineEdit *time = NamedEdit(qPrintable(p + FileSuffixes[1]), TimeLength, group);
  QLineEdit *size = NamedEdit(qPrintable(p + FileSuffixes[2]), SizeLength, group);
  // The size box accepts digits only, any number of them.
  size->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), size));
  QPushButton *find = NamedButton(QStringLiteral("Find..."), qPrintable(p + QStringLiteral("FindBtn")), group);
  connect(find, &QPushButton::clicked, this, [this, p] { FindFileClick(p); });
  findButtons_ << find;
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Date"), dateRow);
  form->addRow(QStringLiteral("Time"), time);
  form->addRow(QStringLiteral("Size"), size);
  auto *layout = new QHBoxLayout(group);
  layout->addLayout(form, 1);
  layout->addWidget(find, 0, Qt::AlignTop);
  page->layout()->addWidget(group);
  return find;
}

QWidget *TDefectInfoForm::CreateInformationPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Summary"), NamedEdit("Summary", FieldWidth("Summary"), page));
  form->addRow(QStringLiteral("Status"), NamedList("Status", page));
  form->addRow(QStringLiteral("Nature"), NamedList("Nature", page));
  form->addRow(QStringLiteral("Severity"), NamedList("Severity", page));
  form->addRow(QStringLiteral("Error Number"), NamedEdit("ErrorNum", FieldWidth("ErrorNum"), page));
  auto *priority = new QSpinBox(page);
  priority->setObjectName(QStringLiteral("Priority"));
  // The range 1 to 999 also bounds what SetWidgetText can show; a blank stored value shows as 1.
  priority->setRange(1, 999);
  form->addRow(QStringLiteral("Priority"), priority);
  form->addRow(QStringLiteral("Assigned To"), NamedList("AssignedTo", page));
  QWidget *assignedRow = nullptr;
  DateBox("AssignedDate", page, assignedRow);
  form->addRow(QStringLiteral("Assigned Date"), assignedRow);
  notifyChk_ = new QCheckBox(QStringLiteral("Notify on Status Change"), page);
  notifyChk_->setObjectName(QStringLiteral("NotifyChk"));
  form->addRow(QString(), notifyChk_);
  FindButton("", page);
  layout->addStretch(1);
  return page;
}

QWidget *TDefectInfoForm::CreateOriginPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *customers = new QGroupBox(QStringLiteral("Customers"), page);
  custList_ = new QListWidget(customers);
  custList_->setObjectName(QStringLiteral("CustList"));
  custList_->setMaximumHeight(70);
  addCustomerBtn_ = NamedButton(QStringLiteral("Add..."), "AddCustomerBtn", customers);
  removeCustomerBtn_ = NamedButton(QStringLiteral("Remove"), "RemoveCustomerBtn", customers);
  QPushButton *infoBtn = NamedButton(QStringLiteral("Info..."), "CustomerInfoBtn", customers);
  connect(addCustomerBtn_, &QPushButton::clicked, this, &TDefectInfoForm::AddCustomerClick);
  connect(removeCustomerBtn_, &QPushButton::clicked, this, &TDefectInfoForm::RemoveCustomerClick);
  connect(infoBtn, &QPushButton::clicked, this, &TDefectInfoForm::CustomerInfoClick);
  auto *customerButtons = new QVBoxLayout;
  for (QPushButton *button : {addCustomerBtn_, removeCustomerBtn_, infoBtn})
    customerButtons->addWidget(button);
  auto *customerRow = new QHBoxLayout(customers);
  customerRow->addWidget(custList_, 1);
  customerRow->addLayout(customerButtons);
  layout->addWidget(customers);

  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Release Reported"), NamedList("DetectRel", page));
  QWidget *reportedRow = nullptr;
  DateBox("ReptDate", page, reportedRow);
  form->addRow(QStringLiteral("Date Reported"), reportedRow);
  form->addRow(QStringLiteral("Technician"), NamedList("OTechnician", page));
  FindButton("O", page);
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(NamedMemo("ONotes", page), 1);
  return page;
}

QWidget *TDefectInfoForm::CreateEnvironmentPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Hardware Type"), NamedEdit("Hardware", FieldWidth("Hardware"), page));
  form->addRow(QStringLiteral("Operating System"), NamedEdit("OperSys", FieldWidth("OperSys"), page));
  auto *network = new QCheckBox(QStringLiteral("Network Attached"), page);
  network->setObjectName(QStringLiteral("NetAttached"));
  form->addRow(QString(), network);
  form->addRow(QStringLiteral("Network Type"), NamedEdit("NetType", FieldWidth("NetType"), page));
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(NamedMemo("ENotes", page), 1);
  return page;
}

QWidget *TDefectInfoForm::CreateWorkaroundPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Technician"), NamedList("WTechnician", page));
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(NamedMemo("WNotes", page), 1);
  return page;
}

QWidget *TDefectInfoForm::CreateCorrectionPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Programmer"), NamedList("Programmer", page));
  QWidget *estimatedRow = nullptr;
  DateBox("CompleteDate", page, estimatedRow);
  form->addRow(QStringLiteral("Estimated Fix Date"), estimatedRow);
  QWidget *actualRow = nullptr;
  DateBox("ActCompleteDate", page, actualRow);
  form->addRow(QStringLiteral("Actual Fix Date"), actualRow);
  form->addRow(QStringLiteral("Estimated Hours"), NamedEdit("EstProgHrs", HoursLength, page));
  form->addRow(QStringLiteral("Actual Hours"), NamedEdit("ActProgHrs", HoursLength, page));
  FindButton("P", page);
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(NamedMemo("PNotes", page), 1);
  return page;
}

QWidget *TDefectInfoForm::CreateVerificationPage() {
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  form->addRow(QStringLiteral("Tester"), NamedList("Tester", page));
  QWidget *testedRow = nullptr;
  DateBox("TestDate", page, testedRow);
  form->addRow(QStringLiteral("Date Tested"), testedRow);
  form->addRow(QStringLiteral("Estimated Hours"), NamedEdit("EstTestHrs", HoursLength, page));
  form->addRow(QStringLiteral("Actual Hours"), NamedEdit("ActTestHrs", HoursLength, page));
  FindButton("T", page);
  layout->addWidget(new QLabel(QStringLiteral("Notes"), page));
  layout->addWidget(NamedMemo("TNotes", page), 1);
  return page;
}

// The window on a defect: each opening, and again after Previous, Next or a failed move.
bool TDefectInfoForm::Activate(const DefectKey &key, std::optional<DefectKey> reservation) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.FormActivate");
  std::unique_ptr<DefectEdit> next;
  try {
    // The old edit is discarded before the new one is built. If building throws, edit_ still holds
    // the discarded edit and false is returned; callers then try another key or reject.
    if (edit_)
      edit_->discard();  // lets go of the defect shown before
    // With a reservation the edit opens the new defect whose number was reserved, otherwise the
    // stored defect at key.
    next = reservation ? std::make_unique<DefectEdit>(database_, key, *reservation, inputs_)
                       : std::make_unique<DefectEdit>(database_, key, inputs_);
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return false;
  }
  edit_ = std::move(next);
  FillControls();
  EnableControls();
  // A read-only edit shows why it is locked and puts the focus on Cancel; otherwise Summary gets
  // the focus, but only when the Information page is showing.
  if (edit_->readOnly()) {
    Ui().warn(edit_->lockMessage());
    cancelBtn_->setFocus();
  } else if (pages_->currentIndex() == Information) {
    findChild<QWidget *>(QStringLiteral("Summary"))->setFocus();
  }
  return true;
}

void TDefectInfoForm::FillControls() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.FillControls");
  // Set for the whole fill, so the signals raised by filling the controls are not written back
  // through ControlChanged.
  filling_ = true;
  const DefectKey &key = edit_->openingKey();
  productEdit_->setText(key.product);
  releaseEdit_->setText(key.release);
  progName_->clear();
  // The program list is refilled, then the key's program is chosen; SetWidgetText adds it when the
  // list lacks it.
  progName_->addItems(edit_->programs());
  SetWidgetText(progName_, key.program);
  defectEdit_->setText(QString::number(key.defect));

  const ReleaseLists &lists = edit_->releaseLists();
  // A leading empty entry lets each person field be left blank.
  const QStringList resources = QStringList{QString()} + edit_->resources();
  const std::pair<const char *, QStringList> items[] = {
      {"Status", lists.defectStatus}, {"Nature", lists.nature},        {"Severity", lists.severity},
      {"DetectRel", edit_->releases()}, {"AssignedTo", resources},     {"OTechnician", resources},
      {"WTechnician", resources},     {"Programmer", resources},     {"Tester", resources},
  };
  // The combos get their lists before the field loop, so SetWidgetText finds stored values among
  // the items and adds only the ones the list lacks.
  for (const auto &[name, entries] : items) {
    auto *combo = findChild<QComboBox *>(QLatin1String(name));
    combo->clear();
    combo->addItems(entries);
  }
  for (const DefectControlField &row : DefectControlFields())
    SetWidgetText(findChild<QWidget *>(QLatin1String(row.control)), edit_->controlText(QLatin1String(row.control)));
  // The four time boxes are reformatted after filling. filling_ is still set, so edit_ keeps the
  // text as stored.
  for (const char *prefix : {"", "O", "P", "T"}) {
    auto *time = findChild<QLineEdit *>(QLatin1String(prefix) + FileSuffixes[1]);
    try {
      time->setText(ToShortTime(time->text()));
    } catch (const OperationAborted &) {
      // Not a time: shown as stored.
    }
  }
  // Each defect starts with the global switch; the user may save one without a notice.
  notifyChk_->setChecked(Prefs().gpNotifyChk);
  notifyChk_->setEnabled(Prefs().gpNotifyChk);
  FillKeyedLists();
  filling_ = false;
}

void TDefectInfoForm::FillKeyedLists() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.FillKeyedLists");
  custList_->clear();
  custList_->addItems(edit_->customers());
  groupList_->clear();
  groupList_->addItems(edit_->groups());
  // Rows start on the first entry, so Remove and Info have a selection whenever the list is not
  // empty.
  for (QListWidget *list : {custList_, groupList_})
    if (list->count() > 0)
      list->setCurrentRow(0);
  attachImg_->setVisible(edit_->hasAttachments());
}

void TDefectInfoForm::EnableControls() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.EnableControls");
  const bool readOnly = edit_->readOnly();
  // A read-only edit disables whole pages; otherwise each control follows controlEnabled.
  for (int page = 0; page < pages_->count(); ++page)
    pages_->widget(page)->setEnabled(!readOnly);
  for (const DefectControlField &row : DefectControlFields())
    findChild<QWidget *>(QLatin1String(row.control))->setEnabled(edit_->controlEnabled(QLatin1String(row.control)));
  for (QWidget *button : dateButtons_) {
    // "CompleteDateBtn" gives "CompleteDate": the button follows its date box.
    const QString control = button->objectName().chopped(3);
    button->setEnabled(edit_->controlEnabled(control));
  }
  for (QPushButton *find : findButtons_)
    find->setEnabled(edit_->controlEnabled(find->objectName().chopped(7) + FileSuffixes[0]));
  progName_->setEnabled(edit_->controlEnabled(QStringLiteral("ProgName")));
  // Made read-only rather than disabled, so the number can still be selected and copied.
  defectEdit_->setReadOnly(!edit_->controlEnabled(QStringLiteral("Defect")));
  moveBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("MoveBtn")));
  okBtn_->setEnabled(edit_->saveAllowed());
  addCustomerBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("CustList")));
  removeCustomerBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("CustList")));
  addGroupBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("GroupList")));
  removeGroupBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("GroupList")));
  attachBtn_->setEnabled(edit_->controlEnabled(QStringLiteral("AttachBtn")));
  // The buttons in greyed_ stay off whatever the rules above set.
  for (QPushButton *button : greyed_)
    button->setEnabled(false);
  prevBtn_->setEnabled(!readOnly);
  nextBtn_->setEnabled(!readOnly);
}

bool TDefectInfoForm::eventFilter(QObject *watched, QEvent *event) {
  const QString name = watched->objectName();
  // A double click on Product or Release is consumed, whether or not Move is enabled.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == productEdit_ || watched == releaseEdit_) {
      if (moveBtn_->isEnabled())
        MoveBtnClick();
      return true;
    }
    // A double click on a time or size box finds the file, like "Find...".
    if (name.endsWith(QLatin1String("EXETime")) || name.endsWith(QLatin1String("EXESize"))) {
      // "TEXESize" gives "T", the prefix of that page's Find button.
      const QString prefix = name.chopped(7);
      if (findChild<QPushButton *>(prefix + QStringLiteral("FindBtn"))->isEnabled())
        FindFileClick(prefix);
      return true;
    }
  }
  // Gaining and losing the focus both reformat a time box and select its text.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    if (name.endsWith(QLatin1String("EXETime")))
      TimeEditFocus(qobject_cast<QLineEdit *>(watched));
    // Leaving the box for another box fills the other text; the window merely losing the
    // focus to another program or a menu does not.
    const bool leftForAnotherBox =
        event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
    // Nothing runs while filling or before an edit exists.
    if (leftForAnotherBox && edit_ && !filling_) {
      if (name == QLatin1String("Summary")) {
        // ONotes is reshown from edit_ so that any change SummaryExit makes to it appears; the
        // ONotes branch does the same for Summary.
        edit_->SummaryExit();
        ShowControl(QStringLiteral("ONotes"));
      } else if (name == QLatin1String("ONotes")) {
        edit_->OriginNotesExit();
        ShowControl(QStringLiteral("Summary"));
      }
    }
  }
  // The events go on to the base class, so the boxes still get their own focus handling.
  return QDialog::eventFilter(watched, event);
}

void TDefectInfoForm::ControlChanged(QWidget *control) {
  // Changes while filling, with no edit or on a read-only edit are not stored.
  if (filling_ || !edit_ || edit_->readOnly())
    return;
  const QString name = control->objectName();
  edit_->setControlText(name, WidgetText(control));
  // Typing in "PEXETime" stores it and reshows "TEXETime" from edit_, keeping both pages alike.
  if (const QString twin = TwinControl(name); !twin.isEmpty())
    ShowControl(twin);
}

// Shows the edit's text in the control, without passing it back.
void TDefectInfoForm::ShowControl(const QString &control) {
  QWidget *widget = findChild<QWidget *>(control);
  const QString text = edit_->controlText(control);
  // Equal text is left alone to avoid the widget's change signal.
  if (WidgetText(widget) == text)
    return;
  // The previous flag is restored afterwards rather than cleared, so a call made during
  // FillControls leaves filling_ set.
  const bool filling = std::exchange(filling_, true);
  SetWidgetText(widget, text);
  filling_ = filling;
}

void TDefectInfoForm::TimeEditFocus(QLineEdit *edit) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.TimeEditFocus");
  if (!edit || !edit->isEnabled())
    return;
  try {
    // When the focus changes outside a fill, the new text reaches edit_ through the box's
    // textChanged connection.
    edit->setText(ToShortTime(edit->text()));
    edit->selectAll();
  } catch (const OperationAborted &) {
    // Not a time: left as typed, for the save to name.
  }
}

void TDefectInfoForm::FindFileClick(const QString &prefix) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.GetFileInfo");
  // Nothing changes when GetFileInfo yields no file.
  const std::optional<FileDetails> file = GetFileInfo();
  if (!file)
    return;
  const QString texts[] = {file->date, file->time, file->size};
  for (int i = 0; i < 3; ++i) {
    // Each value is stored in edit_ first and then shown; ShowControl sets filling_, so
    // ControlChanged does not store it a second time.
    edit_->setControlText(prefix + FileSuffixes[i], texts[i]);
    ShowControl(prefix + FileSuffixes[i]);
    if (const QString twin = TwinControl(prefix + FileSuffixes[i]); !twin.isEmpty())
      ShowControl(twin);
  }
}

void TDefectInfoForm::MoveBtnClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.MoveBtnClick");
  // Nothing changes when the choice is cancelled. Only the header changes here; the defect moves
  // when Save is given the header key.
  if (!chooser_.ChooseRelease(QStringLiteral("Move Defect"), QStringLiteral("Move Defect To...")))
    return;
  productEdit_->setText(chooser_.chosenProduct());
  releaseEdit_->setText(chooser_.chosenRelease());
  QStringList programs;
  UpdateProgramList(database_, chooser_.chosenProduct(), chooser_.chosenRelease(), programs);
  programs.sort(Qt::CaseInsensitive);
  const QString program = progName_->currentText();
  progName_->clear();
  progName_->addItems(programs);
  // The same program is kept when the new release has it; otherwise indexOf gives -1 and the first
  // program is chosen.
  progName_->setCurrentIndex(std::max(0, static_cast<int>(programs.indexOf(program))));
}

void TDefectInfoForm::AddCustomerClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.AddCustomerClick");
  // Customers are keyed by the defect as opened, and the lists are read again only when the window
  // is accepted.
  TCustSelForm select(database_, edit_->openingKey(), CustomerWindowInputs(inputs_), this);
  if (select.exec() == QDialog::Accepted)
    FillKeyedLists();
}

void TDefectInfoForm::CustomerInfoClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.CustomerInfoClick");
  if (!custList_->currentItem()) {
    Ui().warn(QStringLiteral("A customer has not been selected."));
    return;
  }
  // The customer editor is shown only when it could open the customer.
  TCustEditForm editor(database_, custList_->currentItem()->text(), CustomerWindowInputs(inputs_), this);
  if (editor.opened())
    editor.exec();
}

void TDefectInfoForm::RemoveCustomerClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.RemoveCustomerClick");
  if (!custList_->currentItem()) {
    Ui().warn(QStringLiteral("A customer has not been selected."));
    return;
  }
  try {
    edit_->removeCustomer(custList_->currentItem()->text());
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  // The lists are read again even after an error, so they show what is actually stored.
  FillKeyedLists();
}

void TDefectInfoForm::AddGroupClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.AddGroupClick");
  const DefectKey &key = edit_->openingKey();
  // The addition carries the opening key and tells the group window whether the defect is new.
  TGroupAddForm add(database_, key.product, key.release, GroupAddition{key, {}, edit_->newDefect()}, this);
  if (add.exec() == QDialog::Accepted)
    FillKeyedLists();
}

void TDefectInfoForm::RemoveGroupClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.RemoveGroupClick");
  if (!groupList_->currentItem()) {
    Ui().warn(QStringLiteral("A group has not been selected."));
    return;
  }
  try {
    edit_->removeGroup(groupList_->currentItem()->text());
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
  FillKeyedLists();
}

void TDefectInfoForm::HistoryBtnClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.HistoryBtnClick");
  // The opened defect's changes, whatever key the header holds until the save.
  try {
    // The history window reads the history in its constructor, so an engine error is thrown here,
    // inside the try.
    TDefectHistForm history(database_, edit_->openingKey(), this);
    history.exec();
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
  }
}

void TDefectInfoForm::PrintBtnClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.PrintBtnClick");
  // The opened defect as stored, with the page shown: a key typed in the header names
  // nothing until the save moves the defect there.
  const DefectKey &opened = edit_->openingKey();
  ReportRun run;
  run.database = database_;
  run.product = opened.product;
  run.release = opened.release;
  run.program = opened.program;
  run.defects = {{opened.program, opened.defect}};
  run.selections = SetReportDefaultSelections(database_, run.product, run.release);
  // One flag per tab: only the current page is printed, the tab index standing for the page
  // because the tabs are added in Page order.
  run.selections.pages.fill(false);
  run.selections.pages[pages_->currentIndex()] = true;
  PrintReport(this, *FindBuiltInReport(14), run);
}

void TDefectInfoForm::AttachBtnClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.AttachBtnClick");
  if (!attachBtn_->isEnabled())
    return;
  // The attachments window takes add and remove permission from the button, and the attachment
  // icon is refreshed after it closes.
  TAttachForm attachments(database_, edit_->openingKey(), attachBtn_->isEnabled(), this);
  attachments.exec();
  attachImg_->setVisible(edit_->hasAttachments());
}

void TDefectInfoForm::dragEnterEvent(QDragEnterEvent *event) {
  // A drag is taken only with an open edit, with attaching allowed and when it carries local
  // files.
  if (edit_ && attachBtn_->isEnabled() && !DroppedFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TDefectInfoForm::dropEvent(QDropEvent *event) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.DropFiles");
  const QStringList files = DroppedFiles(event->mimeData());
  if (!edit_ || !attachBtn_->isEnabled() || files.isEmpty())
    return;
  event->acceptProposedAction();
  // Dropped files are attached at once, without the attachments window, under the opening key.
  AttachFilesToDefect(database_, edit_->openingKey(), files, AttachmentStoreOfRun());
  attachImg_->setVisible(edit_->hasAttachments());
}

// Returns the saved key when the window may close or move on, and nothing when it stays on this
// defect or the save failed.
std::optional<DefectKey> TDefectInfoForm::Save() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.Save");
  DefectSaveResult result;
  try {
    // The header's texts go in as typed; conversion errors, such as a bad date, are shown as
    // warnings and the window stays open.
    result = edit_->save({productEdit_->text(), releaseEdit_->text(), progName_->currentText(), defectEdit_->text()});
  } catch (const ConversionError &error) {
    Ui().warn(error.text());
    return std::nullopt;
  } catch (const db::EngineError &error) {
    db::ShowEngineError(error);
    return std::nullopt;
  }
  // The header key was refused, so the header shows the opening key again.
  if (result.keyTaken) {
    // The key the defect was opened with goes back into the header.
    const DefectKey &key = edit_->openingKey();
    productEdit_->setText(key.product);
    releaseEdit_->setText(key.release);
    SetWidgetText(progName_, key.program);
    defectEdit_->setText(QString::number(key.defect));
  }
  if (!result.saved)
    return std::nullopt;
  DefectKey saved = edit_->openingKey();
  // moved starts true when no move is wanted. With a move, MoveDefect decides: if it fails, saved
  // stays at the opening key and no notice is queued.
  bool moved = !result.moveTo;
  if (result.moveTo) {
    try {
      moved = MoveDefect(database_, saved, *result.moveTo);
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
  if (moved && result.moveTo)
    saved = *result.moveTo;
  if (moved)
    QueueSaveNotice(saved, result.transactionId);
  // The list is told even when the move failed, since the save itself succeeded.
  if (list_.showSaved)
    list_.showSaved(saved);
  if (!moved) {
    // Saved where it was opened; the window stays on it there.
    if (!Activate(saved, std::nullopt))
      reject();
    return std::nullopt;
  }
  return saved;
}

// The notice of the save is left to the outbox, which composes it from what was stored
// and sends it in the background: the save never waits for it.
void TDefectInfoForm::QueueSaveNotice(const DefectKey &saved, const QString &transactionId) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.QueueSaveNotice");
  const NotifySwitches switches = NotifySwitchesOfRun();
  // A notice is queued only when mail is switched on for the run and the check box is checked.
  if (!switches.mailEnabled || !notifyChk_->isChecked())
    return;
  // The job is built from edit_ and the key the defect has after any move, together with the
  // save's transaction id.
  const NoticeJob job{DataDirectory(), SavedDefectOf(*edit_, saved, transactionId), switches, CurrentUserId()};
  // The free function queues the job and returns a problem text when it cannot; the save has
  // already happened by then.
  if (const std::optional<QString> problem = ::QueueSaveNotice(job))
    Ui().warn(QStringLiteral("The defect was saved, but its change notice could not be stored for mailing: ") +
              *problem);
}

void TDefectInfoForm::OKBtnClick() {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.OKBtnClick");
  // The window closes only after Save returns a key.
  if (!okBtn_->isEnabled() || !Save())
    return;
  accept();
}

void TDefectInfoForm::StepClick(int step) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.StepClick");
  // current starts as the opening key and becomes the saved key, moved or not, when a save happens
  // first.
  DefectKey current = edit_->openingKey();
  if (edit_->saveAllowed()) {
    const std::optional<DefectKey> saved = Save();
    // A failed save keeps the window on this defect and does not step.
    if (!saved)
      return;
    current = *saved;
  }
  const std::optional<DefectKey> next = list_.step ? list_.step(step) : std::nullopt;
  // With no list link, or no next key from it, the window closes as accepted.
  if (!next) {
    accept();
    return;
  }
  // A step that lands on the same defect beeps and opens it again.
  if (*next == current)
    Ui().beep(BeepKind::Default);
  // A defect that cannot be opened (gone meanwhile): back to the one just left.
  if (!Activate(*next, std::nullopt) && !Activate(current, std::nullopt))
    reject();
}

void TDefectInfoForm::done(int result) {
  TRACE_ROUTINE("bugdef", "TDefectInfoForm.FormClose");
  // Every way of closing discards an edit that has not been saved; an engine error is shown, and
  // the window closes anyway.
  if (edit_ && !edit_->saved()) {
    try {
      edit_->discard();
    } catch (const db::EngineError &error) {
      db::ShowEngineError(error);
    }
  }
  QDialog::done(result);
}
