/*
 * Builds the Preferences dialog of five tab pages and loads every control from the stored
 * preferences. It keeps the controls' enabled states in step with their check boxes, and on OK it
 * checks the texts, saves, and tells when a restart is needed. Each page builder adds a rule to
 * enablingRules_, and applyEnabling runs them all after loading and on each check box toggle.
 * loaded_ holds what was loaded; collect starts from it, so fields no control shows are saved
 * unchanged. watchChanges and the loading_ flag decide which restart notice OK gives.
 */
#include "tools/gui/prefs_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/template_edit_form.h"
#include "app/preferences_checks.h"
#include "app/secret_store.h"
#include "app/settings_catalogue.h"
#include "app/settings_error.h"
#include "mail/gui/mail_server_form.h"
#include "base/call_trace.h"
#include "base/ui_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name, by which tests and lookups find the control, and hands back the same
// pointer so creation and naming fit in one expression.
template <typename Widget> Widget *named(Widget *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QCheckBox *check(const char *caption, const char *name) {
  return named(new QCheckBox(QString::fromUtf8(caption)), name);
}

// The combo box's stored value is its index, so the order of the items given is what a stored
// number means.
QComboBox *list(const char *name, const QStringList &items) {
  auto *box = named(new QComboBox, name);
  box->addItems(items);
  return box;
}

// The step is 1 unless given. The receive interval steps by 5.
QSpinBox *spin(const char *name, int minimum, int maximum, int step = 1) {
  auto *box = named(new QSpinBox, name);
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  return box;
}

// A maxLength of 0 or less leaves the box's own limit in place.
QLineEdit *edit(const char *name, int maxLength = 0) {
  auto *box = named(new QLineEdit, name);
  if (maxLength > 0)
    box->setMaxLength(maxLength);
  return box;
}

// Digits only: any other key beeps and is dropped.
QLineEdit *numericEdit(const char *name, int maxLength) {
  QLineEdit *box = edit(name, maxLength);
  // The validator is parented to the box and goes with it. Its pattern accepts an empty text, so
  // blanks are left to the OK checks.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
  // inputRejected fires for each keystroke the validator refuses.
  QObject::connect(box, &QLineEdit::inputRejected, box, [] { Ui().beep(BeepKind::Default); });
  return box;
}

// A stored text shown whole: a box never cuts what it is given (a value an older
// version stored, a password set from a script), or OK would store it cut.
void showText(QLineEdit *box, const QString &text) {
  // For example, a 45-character stored user ID in a box limited to 40 raises the limit to 45
  // before the text is set.
  if (box->maxLength() < text.size())
    box->setMaxLength(int(text.size()));
  box->setText(text);
}

// A spin box's text as the checks see it: blank when the user emptied it.
QString spinText(const QSpinBox *box) {
  // The text is read rather than value(), so the checks see what the box shows, including a blank.
  return box->cleanText();
}

int spinValue(const QSpinBox *box) {
  // The number is taken from the text within the box's own range, through SpinBoxValue.
  return SpinBoxValue(box->cleanText(), box->minimum(), box->maximum());
}

// The combo boxes store the index of their choice, so each list's order is part of the stored
// meaning. An item inserted in the middle would change what stored numbers stand for.
const QStringList Zooms{"Fit Entire Page", "Fit To Width", "50%", "75%", "100%", "125%", "150%"};
const QStringList DefectPages{"Information", "Origin", "Environment", "Workaround", "Correction", "Verification"};
const QStringList ProgramSchemes{"None  (Same Color)", "Color by Status"};
const QStringList DefectSchemes{"None  (Same Color)", "Color by Status", "Color by Nature", "Color by Severity"};
const QStringList Increments{"Increment Across all Products and Releases", "Increment Within Current Product",
                             "Increment Within Current Release", "Increment Within Current Program"};
const QStringList Cases{"Allow Upper and Lower Case", "Convert to Upper Case", "Convert to Lower Case"};
const QStringList PostScopes{"Current product - current release", "Current product - all releases",
                             "All products - all releases"};

}  // namespace

// securityRight_ decides whether the shared options and the notification template options can be
// changed.
TPrefsForm::TPrefsForm(bool securityRight, QWidget *parent) : QDialog(parent), securityRight_(securityRight) {
  TRACE_ROUTINE("prefs", "TPrefsForm.FormCreate");
  setObjectName(QStringLiteral("PrefsForm"));
  setWindowTitle(QStringLiteral("Preferences"));
  auto *intro = named(new QLabel(QStringLiteral("Set the Faultbook preferences for this computer.")), "IntroLbl");
  pages_ = named(new QTabWidget, "PrefsPages");
  pages_->addTab(generalPage(), QStringLiteral("General"));
  pages_->addTab(messagingPage(), QStringLiteral("Messaging"));
  pages_->addTab(directoriesPage(), QStringLiteral("Directories"));
  pages_->addTab(systemPage(), QStringLiteral("System"));
  pages_->addTab(remotePage(), QStringLiteral("Remote"));
  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn"));
  // Any connection from accepted to this dialog is dropped. OK then runs only OKBtnClick, which
  // closes the dialog itself once its checks and the save succeed.
  disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPrefsForm::OKBtnClick);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(pages_);
  layout->addWidget(buttons);

  // The stores are loaded before watchChanges connects anything, so filling the controls counts as
  // no change.
  GetPreferences();
  // watchChanges looks up the children that exist when it runs, so it must follow the building of
  // every page.
  watchChanges();
  // Activation: the first page, and no change noted yet.
  pages_->setCurrentIndex(0);
  // Both flags start clear, so only changes the user makes afterwards lead to a restart notice.
  emailChanged_ = generalChanged_ = false;
}

QWidget *TPrefsForm::generalPage() {
  auto *page = new QWidget;
  multiSelectStyle_ = list("MultiSelectStyle", {"Use Checkboxes", "Use CTRL + Mouse Click"});
  defectTab_ = list("DefectTab", DefectPages);
  zoomList_ = list("ZoomList", Zooms);
  progColor_ = list("ProgColor", ProgramSchemes);
  defColor_ = list("DefColor", DefectSchemes);
  overdueBoldChk_ = check("Overdue fixes in &Bold", "OverdueBoldChk");
  startupDefectChk_ = check("Go directly to &defect list on startup.", "StartupDefectChk");
  showByReleaseChk_ = check("Show all defects by &release.", "ShowByReleaseChk");
  displayRefreshChk_ = check("Enable automatic display refresh.", "DisplayRefreshChk");
  displayRefreshDelay_ = spin("DisplayRefreshDelay", bounds::RefreshDisplayDelayMin, bounds::RefreshDisplayDelayMax);
  noAskUpdateProgramChk_ = check("Update EXE Info without asking.", "NoAskUpdateProgramChk");
  askUpdateProgramChk_ = check("Prompt for EXE Info update.", "AskUpdateProgramChk");
  useHTMLHelpChk_ = check("Use HTML Help", "UseHTMLHelpChk");

  auto *selecting = new QFormLayout;
  selecting->addRow(QStringLiteral("Method for Selecting Multiple Defects"), multiSelectStyle_);
  auto *view = named(new QGroupBox(QStringLiteral("Default View Preferences")), "ViewGroup");
  auto *viewLayout = new QFormLayout(view);
  viewLayout->addRow(QStringLiteral("Intitial Defect Tab"), defectTab_);
  viewLayout->addRow(QStringLiteral("Print Preview Zoom"), zoomList_);
  viewLayout->addRow(QStringLiteral("Program View Color"), progColor_);
  viewLayout->addRow(QStringLiteral("Defect View Color"), defColor_);
  viewLayout->addRow(overdueBoldChk_);
  auto *options = named(new QGroupBox(QStringLiteral("Options")), "OptionsGroup");
  auto *optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(startupDefectChk_);
  optionsLayout->addWidget(showByReleaseChk_);
  auto *refresh = new QHBoxLayout;
  refresh->addWidget(displayRefreshChk_);
  refresh->addWidget(new QLabel(QStringLiteral("Refresh every")));
  refresh->addWidget(displayRefreshDelay_);
  refresh->addWidget(new QLabel(QStringLiteral("seconds.")));
  refresh->addStretch();
  optionsLayout->addLayout(refresh);
  optionsLayout->addWidget(noAskUpdateProgramChk_);
  optionsLayout->addWidget(askUpdateProgramChk_);
  optionsLayout->addWidget(useHTMLHelpChk_);
  auto *layout = new QVBoxLayout(page);
  layout->addLayout(selecting);
  layout->addWidget(view);
  layout->addWidget(options);
  layout->addStretch();

  // The refresh delay is usable only with automatic refresh. The startup box is locked while
  // showing by release, which the toggle below also checks, so showing by release always means
  // starting on the defect list.
  enablingRules_.push_back([this] {
    displayRefreshDelay_->setEnabled(displayRefreshChk_->isChecked());
    startupDefectChk_->setEnabled(!showByReleaseChk_->isChecked());
  });
  connect(showByReleaseChk_, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      startupDefectChk_->setChecked(true);
  });
  // Checking one update option clears the other, so at most one is checked. Both may be left
  // unchecked.
  connect(askUpdateProgramChk_, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      noAskUpdateProgramChk_->setChecked(false);
  });
  connect(noAskUpdateProgramChk_, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      askUpdateProgramChk_->setChecked(false);
  });
  return page;
}

QWidget *TPrefsForm::messagingPage() {
  auto *page = new QWidget;
  mapiChk_ = check("Enable E-Mail Notification Services", "MAPIChk");
  emailGroup_ = named(new QGroupBox(QStringLiteral(" E-Mail Notification Options")), "EMailGroup");
  notifyChk_ = check("Enable global notifications", "NotifyChk");
  revertChk_ = check("Revert to release recipients", "RevertChk");
  auto *emailLayout = new QVBoxLayout(emailGroup_);
  emailLayout->addWidget(notifyChk_);
  emailLayout->addWidget(revertChk_);

  auto *messages = named(new QGroupBox(QStringLiteral(" Instant Messages ")), "MessagesGroup");
  msgPollChk_ = check("Enable message polling", "MsgPollChk");
  pollDelay_ = spin("PollDelay", bounds::MessagePollingDelayMin, bounds::MessagePollingDelayMax);
  pollDelayLbl_ = named(new QLabel(QStringLiteral("Polling Interval (in seconds)")), "PollDelayLbl");
  auto *messagesLayout = new QVBoxLayout(messages);
  messagesLayout->addWidget(msgPollChk_);
  auto *poll = new QHBoxLayout;
  poll->addWidget(pollDelayLbl_);
  poll->addWidget(pollDelay_);
  poll->addStretch();
  messagesLayout->addLayout(poll);

  notifyGroup_ = named(new QGroupBox(QStringLiteral("Notification Events")), "NotifyGroup");
  notifyNewChk_ = check("Notify on new defect", "NotifyNewChk");
  notifyStatusChk_ = check("Notify on defect status change", "NotifyStatusChk");
  notifySaveChk_ = check("Notify on defect save", "NotifySaveChk");
  auto *eventsLayout = new QVBoxLayout(notifyGroup_);
  for (QCheckBox *box : {notifyNewChk_, notifyStatusChk_, notifySaveChk_})
    eventsLayout->addWidget(box);

  notifyMessageGroup_ = named(new QGroupBox(QStringLiteral("Notification Messages")), "NotifyMessageGroup");
  notifyListChangesChk_ = check("List field changes in notification.", "NotifyListChangesChk");
  useNotifyTemplateChk_ = check("Use notification template:", "UseNotifyTemplateChk");
  notifyTemplate_ = edit("NotifyTemplate");
  notifyTemplateBrwsBtn_ = named(new QPushButton(QStringLiteral("...")), "NotifyTemplateBrwsBtn");
  notifyTemplateBrwsBtn_->setToolTip(QStringLiteral("Select the notification template"));
  notifyEditBtn_ = named(new QPushButton(QStringLiteral("Edit")), "NotifyEditBtn");
  notifyEditBtn_->setToolTip(QStringLiteral("Edit the notification template"));
  auto *messageLayout = new QVBoxLayout(notifyMessageGroup_);
  messageLayout->addWidget(notifyListChangesChk_);
  messageLayout->addWidget(useNotifyTemplateChk_);
  auto *templateRow = new QHBoxLayout;
  templateRow->addWidget(notifyTemplate_, 1);
  templateRow->addWidget(notifyTemplateBrwsBtn_);
  templateRow->addWidget(notifyEditBtn_);
  messageLayout->addLayout(templateRow);
  connect(notifyTemplateBrwsBtn_, &QPushButton::clicked, this, &TPrefsForm::NotifyTemplateBrwsBtnClick);
  connect(notifyEditBtn_, &QPushButton::clicked, this, &TPrefsForm::NotifyEditBtnClick);

  // The server every mail leaves through; stored by its own window's OK.
  QPushButton *mailServer = named(new QPushButton(QStringLiteral("Mail &Server...")), "MailServerBtn");
  // The server window is modal and lives only for this click. What it stores is written by its own
  // OK, apart from this dialog's OK and Cancel.
  connect(mailServer, &QPushButton::clicked, this, [this] {
    TMailServerForm server(this);
    server.exec();
  });
  auto *layout = new QGridLayout(page);
  layout->addWidget(mapiChk_, 0, 0);
  layout->addWidget(mailServer, 0, 1, Qt::AlignRight);
  layout->addWidget(emailGroup_, 1, 0);
  layout->addWidget(messages, 1, 1);
  layout->addWidget(notifyGroup_, 2, 0);
  layout->addWidget(notifyMessageGroup_, 2, 1);
  layout->setRowStretch(3, 1);

  // Every notification control needs mail services on. Reverting also needs global notifications
  // on, and listing field changes needs global notifications and the Security right as well.
  enablingRules_.push_back([this] {
    const bool mail = mapiChk_->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{emailGroup_, notifyChk_, notifyGroup_, notifyNewChk_,
                                                             notifyStatusChk_, notifySaveChk_, notifyMessageGroup_})
      control->setEnabled(mail);
    revertChk_->setEnabled(mail && notifyChk_->isChecked());
    // The template options are shared ones: only with the Security right.
    notifyListChangesChk_->setEnabled(mail && notifyChk_->isChecked() && securityRight_);
    useNotifyTemplateChk_->setEnabled(mail && securityRight_);
    // The polling interval and its label follow message polling.
    pollDelay_->setEnabled(msgPollChk_->isChecked());
    pollDelayLbl_->setEnabled(msgPollChk_->isChecked());
    // The template path and its buttons follow their own rule, which reads the loaded values.
    SetNotifyTemplateEnableMode();
  });
  return page;
}

// The browse button is parented to the page and named after the field with "Btn" added. The field
// is handed back through browse, for the caller to place beside it.
QLineEdit *TPrefsForm::folderField(const char *name, const QString &prompt, const QString &caption, QWidget *page,
                                   QPushButton *&browse) {
  QLineEdit *field = edit(name);
  browse = new QPushButton(QStringLiteral("..."), page);
  browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Btn"));
  browse->setToolTip(caption);
  // The folder browser starts from the field's current text. The field changes only when
  // BrowseFolder returns true, so a cancel leaves it as it was.
  connect(browse, &QPushButton::clicked, this, [field, prompt, caption] {
    QString path = field->text();
    if (BrowseFolder(prompt, caption, path))
      field->setText(path);
  });
  return field;
}

QWidget *TPrefsForm::directoriesPage() {
  auto *page = new QWidget;
  const auto row = [](QFormLayout *form, const char *label, QLineEdit *field, QPushButton *browse) {
    auto *line = new QHBoxLayout;
    line->addWidget(field, 1);
    line->addWidget(browse);
    form->addRow(QString::fromLatin1(label), line);
  };
  // One pointer is reused: each folderField call sets it to the new button just before row places
  // that button.
  QPushButton *browse = nullptr;
  auto *defaults = named(new QGroupBox(QStringLiteral("Default Directories")), "DefaultDirsGroup");
  auto *defaultsLayout = new QFormLayout(defaults);
  findProgDef_ = folderField("FindProgDef",
                             QStringLiteral("Select the default directory to be displayed when you click the Find "
                                            "button to locate a program."),
                             QStringLiteral("Default Program Folder"), page, browse);
  row(defaultsLayout, "Find Program File:", findProgDef_, browse);
  attachDef_ = folderField("AttachDef",
                           QStringLiteral("Select the default directory to be displayed when you click the Attach "
                                          "button to attach a document or file to a defect."),
                           QStringLiteral("Default Attachment Folder"), page, browse);
  row(defaultsLayout, "Attach Document:", attachDef_, browse);
  printFileDef_ = folderField("PrintFileDef",
                              QStringLiteral("Select the default directory to be displayed when printing a report to "
                                             "a file."),
                              QStringLiteral("Default Print File Folder"), page, browse);
  row(defaultsLayout, "Print Report to File:", printFileDef_, browse);

  auto *data = named(new QGroupBox(QStringLiteral("Data Directories")), "DataDirsGroup");
  auto *dataLayout = new QFormLayout(data);
  databasePath_ = folderField("DatabasePath",
                              QStringLiteral("Select the directory where the Faultbook data files are located."),
                              QStringLiteral("Database Location"), page, browse);
  databasePath_->setToolTip(QStringLiteral("Takes effect when Faultbook starts next."));
  row(dataLayout, "Database Location:", databasePath_, browse);
  attachmentPath_ = folderField("AttachmentPath",
                                QStringLiteral("Select the directory where Faultbook will store copies of defect "
                                               "attachments."),
                                QStringLiteral("Attachments Location"), page, browse);
  row(dataLayout, "Attachments Location:", attachmentPath_, browse);
  reportPath_ = folderField("ReportPath",
                            QStringLiteral("Select the default directory to be displayed when loading or saving a "
                                           "custom report in the report designer."),
                            QStringLiteral("Default Custom Reports Folder"), page, browse);
  row(dataLayout, "Custom Reports:", reportPath_, browse);

  auto *layout = new QVBoxLayout(page);
  layout->addWidget(defaults);
  layout->addWidget(data);
  layout->addStretch();
  return page;
}

QWidget *TPrefsForm::systemPage() {
  auto *page = new QWidget;
  auto *entry = named(new QGroupBox(QStringLiteral("Program and Defect Entry")), "EntryGroup");
  defectIncrement_ = list("DefectIncrement", Increments);
  productCase_ = list("ProductCase", Cases);
  releaseCase_ = list("ReleaseCase", Cases);
  programCase_ = list("ProgramCase", Cases);
  // Up to ten digits. Any other key beeps.
  minDefectNumber_ = numericEdit("MinDefectNumber", 10);
  renumberChk_ = check("Generate new defect numbers for copied defects.", "RenumberChk");
  auto *entryLayout = new QFormLayout(entry);
  entryLayout->addRow(QStringLiteral("New Defect Numbers"), defectIncrement_);
  entryLayout->addRow(QStringLiteral("Product Text Case"), productCase_);
  entryLayout->addRow(QStringLiteral("Release Text Case"), releaseCase_);
  entryLayout->addRow(QStringLiteral("Program Text Case"), programCase_);
  entryLayout->addRow(QStringLiteral("Minimum New Defect Number"), minDefectNumber_);
  entryLayout->addRow(renumberChk_);

  auto *miscellaneous = named(new QGroupBox(QStringLiteral("Miscellaneous")), "MiscGroup");
  logChangesChk_ = check("Record changes to defects.", "LogChangesChk");
  requireLoginChk_ = check("Require user login at startup.", "RequireLoginChk");
  shortNamesChk_ = check("Use short attachment names.", "ShortNamesChk");
  copyAttachmentsChk_ = check("Make copies of attachments.", "CopyAttachmentsChk");
  auto *miscLayout = new QVBoxLayout(miscellaneous);
  for (QCheckBox *box : {logChangesChk_, requireLoginChk_, shortNamesChk_, copyAttachmentsChk_})
    miscLayout->addWidget(box);

  auto *layout = new QVBoxLayout(page);
  layout->addWidget(entry);
  layout->addWidget(miscellaneous);
  layout->addStretch();

  // The shared options every station of the data directory works by.
  for (QWidget *restricted : std::initializer_list<QWidget *>{renumberChk_, logChangesChk_, shortNamesChk_,
                                                               copyAttachmentsChk_, defectIncrement_, productCase_,
                                                               releaseCase_, programCase_, requireLoginChk_})
    restricted->setEnabled(securityRight_);
  return page;
}

QWidget *TPrefsForm::remotePage() {
  auto *page = new QWidget;
  auto *submit = named(new QGroupBox(QStringLiteral("Remote Submit / Synchronize")), "SubmitGroup");
  // Each of these limits applies to typing; a longer stored text is still shown whole by showText.
  submitTo_ = edit("SubmitTo", 200);
  retrieveURL_ = edit("RetrieveURL", 200);
  auto *submitLayout = new QFormLayout(submit);
  submitLayout->addRow(QStringLiteral("Submit To"), submitTo_);
  submitLayout->addRow(QStringLiteral("Retrieve URL"), retrieveURL_);

  auto *receive = named(new QGroupBox(QStringLiteral("Host Submission Receive")), "ReceiveGroup");
  receivePollChk_ = check("Enable Remote Submission Polling", "ReceivePollChk");
  // Steps in fives within the receive bounds.
  receiveDelay_ = spin("ReceiveDelay", bounds::ReceivePollingDelayMin, bounds::ReceivePollingDelayMax, 5);
  receiveDelayLbl_ = named(new QLabel(QStringLiteral("Polling Interval (in minutes)")), "ReceiveDelayLbl");
  allowRemoteUpdatesChk_ = check("Allow Remote Updates", "AllowRemoteUpdatesChk");
  auto *receiveLayout = new QVBoxLayout(receive);
  receiveLayout->addWidget(receivePollChk_);
  auto *receiveRow = new QHBoxLayout;
  receiveRow->addWidget(receiveDelayLbl_);
  receiveRow->addWidget(receiveDelay_);
  receiveRow->addStretch();
  receiveLayout->addLayout(receiveRow);
  receiveLayout->addWidget(allowRemoteUpdatesChk_);

  auto *posting = named(new QGroupBox(QStringLiteral("Host Database Posting")), "PostingGroup");
  ftpHost_ = edit("FTPHost", 200);
  ftpUserID_ = edit("FTPUserID", 40);
  ftpPassword_ = edit("FTPPassword");
  ftpPassword_->setEchoMode(QLineEdit::Password);
  ftpPort_ = numericEdit("FTPPort", 5);
  ftpDirectory_ = edit("FTPDirectory", 200);
  ftpFileName_ = edit("FTPFileName", 40);
  ftpProxy_ = edit("FTPProxy", 200);  // kept, never shown: no transfer goes through a proxy
  // The proxy fields stay hidden, yet they are loaded, collected and checked on OK like the
  // others.
  ftpProxyPort_ = numericEdit("FTPProxyPort", 5);
  ftpProxy_->setVisible(false);
  ftpProxyPort_->setVisible(false);
  postChk_ = check("Post database every", "PostChk");
  postDelay_ = spin("PostDelay", bounds::PublishPollingDelayMin, bounds::PublishPollingDelayMax);
  postMinutesLbl_ = named(new QLabel(QStringLiteral("minutes.")), "PostMinutesLbl");
  postScopeLbl_ = named(new QLabel(QStringLiteral("Post")), "PostScopeLbl");
  postScope_ = list("PostScope", PostScopes);
  userScriptChk_ = check("This server hosts the web submit script", "UserScriptChk");
  auto *postingLayout = new QFormLayout(posting);
  postingLayout->addRow(QStringLiteral("FTP Host"), ftpHost_);
  postingLayout->addRow(QStringLiteral("FTP User ID"), ftpUserID_);
  postingLayout->addRow(QStringLiteral("FTP Password"), ftpPassword_);
  postingLayout->addRow(QStringLiteral("FTP Port"), ftpPort_);
  postingLayout->addRow(QStringLiteral("Remote Path"), ftpDirectory_);
  postingLayout->addRow(QStringLiteral("Remote File"), ftpFileName_);
  auto *every = new QHBoxLayout;
  every->addWidget(postChk_);
  every->addWidget(postDelay_);
  every->addWidget(postMinutesLbl_);
  every->addStretch();
  postingLayout->addRow(every);
  postingLayout->addRow(postScopeLbl_, postScope_);
  postingLayout->addRow(userScriptChk_);
  postingLayout->addRow(ftpProxy_);
  postingLayout->addRow(ftpProxyPort_);

  auto *browser = named(new QGroupBox(QStringLiteral("Web Browser Remote Submit")), "BrowserGroup");
  useLKSHostedScriptChk_ = check("Use LKS Hosted Script", "UseLKSHostedScriptChk");
  hostedUserID_ = edit("HostedUserID", 16);
  hostedUserIDLbl_ = named(new QLabel(QStringLiteral("User ID")), "HostedUserIDLbl");
  auto *browserLayout = new QHBoxLayout(browser);
  browserLayout->addWidget(useLKSHostedScriptChk_);
  browserLayout->addWidget(hostedUserIDLbl_);
  browserLayout->addWidget(hostedUserID_);

  auto *layout = new QGridLayout(page);
  layout->addWidget(submit, 0, 0);
  layout->addWidget(receive, 1, 0);
  layout->addWidget(browser, 2, 0);
  layout->addWidget(posting, 0, 1, 3, 1);
  layout->setRowStretch(3, 1);

  // The receive interval follows receive polling. The posting interval, its labels and the scope
  // follow posting. The user ID follows the hosted script option.
  enablingRules_.push_back([this] {
    receiveDelay_->setEnabled(receivePollChk_->isChecked());
    receiveDelayLbl_->setEnabled(receivePollChk_->isChecked());
    for (QWidget *control : std::initializer_list<QWidget *>{postDelay_, postMinutesLbl_, postScopeLbl_, postScope_})
      control->setEnabled(postChk_->isChecked());
    hostedUserID_->setEnabled(useLKSHostedScriptChk_->isChecked());
    hostedUserIDLbl_->setEnabled(useLKSHostedScriptChk_->isChecked());
  });
  return page;
}

// Every control from the stores, the catalogue's defaults where a value is not stored.
void TPrefsForm::GetPreferences() {
  TRACE_ROUTINE("prefs", "TPrefsForm.GetPreferences");
  // While loading_ is set, noteChange ignores every toggle and edit caused by the setters below.
  loading_ = true;
  LoadPreferences();
  // The copy is kept so collect and SavePreferences can compare against it, and so the template
  // rule can read the options as loaded.
  loaded_ = Prefs();
  const Preferences &p = loaded_;
  multiSelectStyle_->setCurrentIndex(p.multiSelectStyle);
  defectTab_->setCurrentIndex(p.defaultDefectPage);
  zoomList_->setCurrentIndex(p.previewZoom);
  progColor_->setCurrentIndex(p.programColor);
  defColor_->setCurrentIndex(p.defectColor);
  overdueBoldChk_->setChecked(p.overdueBold);
  startupDefectChk_->setChecked(p.defectsOnStartup);
  showByReleaseChk_->setChecked(p.showByRelease);
  displayRefreshChk_->setChecked(p.autoRefreshDisplay);
  displayRefreshDelay_->setValue(p.refreshDisplayDelay);
  noAskUpdateProgramChk_->setChecked(p.noAskUpdateProgram);
  askUpdateProgramChk_->setChecked(p.askUpdateProgram);
  useHTMLHelpChk_->setChecked(p.useHTMLHelp);

  mapiChk_->setChecked(p.mapiServices);
  notifyChk_->setChecked(p.gpNotifyChk);
  revertChk_->setChecked(p.gpRevertChk);
  msgPollChk_->setChecked(p.messagePolling);
  pollDelay_->setValue(p.messagePollingDelay);
  notifyNewChk_->setChecked(p.gpNotifyNewDefectChk);
  notifyStatusChk_->setChecked(p.gpNotifyStatusChgChk);
  notifySaveChk_->setChecked(p.gpNotifyDefectSaveChk);
  notifyListChangesChk_->setChecked(p.notifyListChanges);
  useNotifyTemplateChk_->setChecked(p.notifyUseTemplate);
  showText(notifyTemplate_, p.notifyTemplate);

  showText(findProgDef_, p.defaultFindPath);
  showText(attachDef_, p.defaultAttachPath);
  showText(printFileDef_, p.defaultPrintPath);
  // With no stored location the box shows the current data directory, so OK saves that one as an
  // absolute path.
  showText(databasePath_, p.databaseLocation.isEmpty() ? DataDirectory() : p.databaseLocation);
  showText(attachmentPath_, p.attachmentLocation);
  showText(reportPath_, p.customReports);

  defectIncrement_->setCurrentIndex(p.newDefectIncrement);
  productCase_->setCurrentIndex(p.productTextCase);
  releaseCase_->setCurrentIndex(p.releaseTextCase);
  programCase_->setCurrentIndex(p.programTextCase);
  showText(minDefectNumber_, p.minimumNewDefectNumber);
  renumberChk_->setChecked(p.renumberOnCopy);
  logChangesChk_->setChecked(p.logDefectChanges);
  requireLoginChk_->setChecked(p.requireLogin);
  shortNamesChk_->setChecked(p.useShortAttachmentNames);
  copyAttachmentsChk_->setChecked(p.copyAttachments);

  showText(submitTo_, p.submitRecipient);
  showText(retrieveURL_, p.retrieveURL);
  receivePollChk_->setChecked(p.remoteReceivePolling);
  receiveDelay_->setValue(p.remoteReceivePollingDelay);
  allowRemoteUpdatesChk_->setChecked(p.allowRemoteUpdates);
  showText(ftpHost_, p.ftpHost);
  showText(ftpUserID_, p.ftpUserID);
  // The password is kept apart from the other preferences. If reading it fails, a warning is shown
  // and loading carries on.
  try {
    loadedFtpPassword_ = ReadSecret(secret::FTPPassword);
  } catch (const SettingsError &error) {
    // Shown empty and written only when the user types a new one.
    loadedFtpPassword_.clear();
    Ui().warn(error.text());
  }
  showText(ftpPassword_, loadedFtpPassword_);
  // The ports are numbers in the preferences and are shown as text in digit-only boxes.
  showText(ftpPort_, QString::number(p.ftpPort));
  showText(ftpDirectory_, p.ftpDirectory);
  showText(ftpFileName_, p.ftpFileName);
  showText(ftpProxy_, p.ftpProxy);
  showText(ftpProxyPort_, QString::number(p.ftpProxyPort));
  postChk_->setChecked(p.hostPublishPolling);
  postDelay_->setValue(p.hostPublishPollingDelay);
  postScope_->setCurrentIndex(p.postScope);
  userScriptChk_->setChecked(p.useUserScript);
  useLKSHostedScriptChk_->setChecked(p.useLKSScript);
  showText(hostedUserID_, p.webSubmitUserID);
  // The check is made again at the end, so a stored pair that disagrees is shown as the rule
  // requires.
  if (p.showByRelease)
    startupDefectChk_->setChecked(true);
  // The rules run once with the loaded states. During loading no toggle is connected to
  // applyEnabling yet.
  applyEnabling();
  loading_ = false;
}

Preferences TPrefsForm::collect() const {
  // Starts from the values as loaded, so every field no control sets is saved as it was.
  Preferences p = loaded_;
  p.multiSelectStyle = multiSelectStyle_->currentIndex();
  p.defaultDefectPage = defectTab_->currentIndex();
  p.previewZoom = zoomList_->currentIndex();
  p.programColor = progColor_->currentIndex();
  p.defectColor = defColor_->currentIndex();
  p.overdueBold = overdueBoldChk_->isChecked();
  p.defectsOnStartup = startupDefectChk_->isChecked();
  p.showByRelease = showByReleaseChk_->isChecked();
  p.autoRefreshDisplay = displayRefreshChk_->isChecked();
  p.refreshDisplayDelay = spinValue(displayRefreshDelay_);
  p.noAskUpdateProgram = noAskUpdateProgramChk_->isChecked();
  p.askUpdateProgram = askUpdateProgramChk_->isChecked();
  p.useHTMLHelp = useHTMLHelpChk_->isChecked();
  p.mapiServices = mapiChk_->isChecked();
  p.gpNotifyChk = notifyChk_->isChecked();
  p.gpRevertChk = revertChk_->isChecked();
  p.messagePolling = msgPollChk_->isChecked();
  p.messagePollingDelay = spinValue(pollDelay_);
  p.gpNotifyNewDefectChk = notifyNewChk_->isChecked();
  p.gpNotifyStatusChgChk = notifyStatusChk_->isChecked();
  p.gpNotifyDefectSaveChk = notifySaveChk_->isChecked();
  p.notifyListChanges = notifyListChangesChk_->isChecked();
  p.notifyUseTemplate = useNotifyTemplateChk_->isChecked();
  p.notifyTemplate = notifyTemplate_->text();
  p.defaultFindPath = findProgDef_->text();
  p.defaultAttachPath = attachDef_->text();
  p.defaultPrintPath = printFileDef_->text();
  // Stored whole: a relative one would be read against another directory at the next start.
  const QString location = databasePath_->text().trimmed();
  // A relative path is made absolute against the current directory at the time of OK. For example,
  // "data" becomes that directory's "data".
  p.databaseLocation = location.isEmpty() ? location : QFileInfo(location).absoluteFilePath();
  p.attachmentLocation = attachmentPath_->text();
  p.customReports = reportPath_->text();
  p.newDefectIncrement = defectIncrement_->currentIndex();
  p.productTextCase = productCase_->currentIndex();
  p.releaseTextCase = releaseCase_->currentIndex();
  p.programTextCase = programCase_->currentIndex();
  p.minimumNewDefectNumber = minDefectNumber_->text().trimmed();
  p.renumberOnCopy = renumberChk_->isChecked();
  p.logDefectChanges = logChangesChk_->isChecked();
  p.requireLogin = requireLoginChk_->isChecked();
  p.useShortAttachmentNames = shortNamesChk_->isChecked();
  p.copyAttachments = copyAttachmentsChk_->isChecked();
  p.submitRecipient = submitTo_->text();
  p.retrieveURL = retrieveURL_->text();
  p.remoteReceivePolling = receivePollChk_->isChecked();
  p.remoteReceivePollingDelay = spinValue(receiveDelay_);
  p.allowRemoteUpdates = allowRemoteUpdatesChk_->isChecked();
  p.ftpHost = ftpHost_->text();
  p.ftpUserID = ftpUserID_->text();
  // Empty or non-numeric text gives 0. On OK, ValidatePreferences sees the text first.
  p.ftpPort = ftpPort_->text().trimmed().toInt();
  p.ftpDirectory = ftpDirectory_->text();
  p.ftpFileName = ftpFileName_->text();
  p.ftpProxy = ftpProxy_->text();
  p.ftpProxyPort = ftpProxyPort_->text().trimmed().toInt();
  p.hostPublishPolling = postChk_->isChecked();
  p.hostPublishPollingDelay = spinValue(postDelay_);
  p.postScope = postScope_->currentIndex();
  p.useUserScript = userScriptChk_->isChecked();
  p.useLKSScript = useLKSHostedScriptChk_->isChecked();
  p.webSubmitUserID = hostedUserID_->text();
  return p;
}

void TPrefsForm::applyEnabling() {
  for (const auto &rule : enablingRules_)
    rule();
}

// The template path follows the options as last loaded, not the box beside it.
void TPrefsForm::SetNotifyTemplateEnableMode() {
  // Ticking the template option does not enable the path at once. It takes effect after a save and
  // a new load.
  const bool enabled = securityRight_ && loaded_.notifyUseTemplate && loaded_.mapiServices;
  notifyTemplate_->setEnabled(enabled);
  notifyTemplateBrwsBtn_->setEnabled(enabled);
  notifyEditBtn_->setEnabled(enabled);
}

void TPrefsForm::watchChanges() {
  // Check boxes note the change and rerun every rule. Combo boxes, spin boxes and line edits only
  // note the change.
  for (QCheckBox *box : findChildren<QCheckBox *>())
    connect(box, &QCheckBox::toggled, this, [this, box] {
      noteChange(box);
      applyEnabling();
    });
  for (QComboBox *box : findChildren<QComboBox *>())
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { noteChange(box); });
  for (QSpinBox *box : findChildren<QSpinBox *>())
    connect(box, &QSpinBox::textChanged, this, [this, box] { noteChange(box); });
  // Each spin box holds a line edit of its own. Those are left to the spin box's textChanged
  // connection, and textEdited reports typing only.
  for (QLineEdit *box : findChildren<QLineEdit *>())
    if (!qobject_cast<QSpinBox *>(box->parentWidget()))
      connect(box, &QLineEdit::textEdited, this, [this, box] { noteChange(box); });
}

void TPrefsForm::noteChange(QObject *control) {
  if (loading_)
    return;
  // Mail services call for the e-mail notice. Short names, copies of attachments and the template
  // path call for no notice. Any other control calls for the general notice.
  if (control == mapiChk_)
    emailChanged_ = true;
  else if (control != shortNamesChk_ && control != copyAttachmentsChk_ && control != notifyTemplate_)
    generalChanged_ = true;
}

void TPrefsForm::NotifyTemplateBrwsBtnClick() {
  TRACE_ROUTINE("prefs", "TPrefsForm.NotifyTemplateBrwsBtnClick");
  const QString current = notifyTemplate_->text().trimmed();
  // The picker opens in the chosen template's folder, or in the program's own folder when none is
  // set.
  const QString start = current.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(current).absolutePath();
  const QString chosen =
      Ui().pickOpenFile(QStringLiteral("Select Notification Template"), start,
                        QtFileFilter(QStringLiteral("Notification Templates (*.txt)|*.txt|All Files (*.*)|*.*")));
  if (!chosen.isEmpty())
    notifyTemplate_->setText(chosen);
}

void TPrefsForm::NotifyEditBtnClick() {
  TRACE_ROUTINE("prefs", "TPrefsForm.NotifyEditBtnClick");
  const QString path = notifyTemplate_->text().trimmed();
  // With no path the user is asked whether to create a template. Yes opens the editor with an
  // empty path, and No stops here.
  if (path.isEmpty()) {
    Ui().beep(BeepKind::Default);
    if (Ui().ask(QStringLiteral("No template file is currently selected.  Create a new template file?"),
                 AskYes | AskNo) != AskYes)
      return;
  } else if (!QFileInfo(path).isFile()) {
    Ui().beep(BeepKind::Default);
    Ui().warn(QStringLiteral("The template file specified could not be found.  Make sure the specified file exists "
                             "and you have permission to access it."));
    return;
  }
  TTemplateEditForm editor(path, this);
  editor.exec();
}

void TPrefsForm::OKBtnClick() {
  TRACE_ROUTINE("prefs", "TPrefsForm.OKBtnClick");
  // The texts are checked as typed, before collect turns them into numbers. An empty result means
  // no problem, and anything else is the warning shown.
  const QString problem = ValidatePreferences({databasePath_->text(), spinText(pollDelay_), spinText(receiveDelay_),
                                               spinText(displayRefreshDelay_), minDefectNumber_->text(),
                                               ftpPort_->text(), ftpProxyPort_->text(), spinText(postDelay_),
                                               useLKSHostedScriptChk_->isChecked(), hostedUserID_->text()});
  if (!problem.isEmpty()) {
    Ui().beep(BeepKind::Default);
    Ui().warn(problem);
    return;
  }
  try {
    // The password is written only when its text differs from the one loaded. After a failed read
    // it is written only if the user typed a new one. Any SettingsError shows the error and keeps
    // the dialog open.
    SavePreferences(collect(), loaded_, securityRight_);
    if (ftpPassword_->text() != loadedFtpPassword_)
      WriteSecret(secret::FTPPassword, ftpPassword_->text());
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return;
  }
  // The e-mail notice replaces the general one when both kinds of change were made.
  if (emailChanged_) {
    Ui().beep(BeepKind::Default);
    Ui().inform(QStringLiteral("It is strongly recommended that you shutdown and restart Faultbook after changing the "
                               "status of E-Mail Services."));
  } else if (generalChanged_) {
    Ui().beep(BeepKind::Default);
    Ui().inform(QStringLiteral("Some changes in Preferences will not take effect until Faultbook is restarted."));
  }
  // The dialog closes only after the save and any notice.
  accept();
}
