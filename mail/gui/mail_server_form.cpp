/*
 * Edits the mail settings in a dialog that reads them once at construction and writes them back
 * only through OK, after CheckMailSettings finds no problem. settings() is the one path from the
 * fields to a MailSettings value, and the test mail, Send Again and OK all use it, so they act on
 * what the window shows rather than on what is stored. The outbox list is rebuilt from Outbox()
 * after each change the window makes to it, and each such change, like a successful OK, wakes the
 * background sender.
 */
#include "mail/gui/mail_server_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings_catalogue.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "mail/gui/outbox_sender.h"
#include "mail/outbox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A port field limited to bounds::PortMin..PortMax, so settings() can only return a port inside
// that range.
QSpinBox *portBox(const char *name) {
  auto *box = new QSpinBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(bounds::PortMin, bounds::PortMax);
  return box;
}

QComboBox *choice(const char *name, const QStringList &items) {
  auto *box = new QComboBox;
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  return box;
}

// Each entry's position is the value it stands for. The SMTP index is cast to and from
// MailSecurity, and the inbox index is stored as it is, so reordering this list changes what saved
// settings mean.
const QStringList Securities{"None", "STARTTLS", "TLS"};

}  // namespace

TMailServerForm::TMailServerForm(QWidget *parent) : QDialog(parent) {
  TRACE_ROUTINE("mailserver", "TMailServerForm.FormCreate");
  setObjectName(QStringLiteral("MailServerForm"));
  setWindowTitle(QStringLiteral("Mail Server"));
  setMinimumWidth(460);
  smtpHost_ = NamedEdit("SMTPHost", 200);
  smtpPort_ = portBox("SMTPPort");
  smtpSecurity_ = choice("SMTPSecurity", Securities);
  smtpUser_ = NamedEdit("SMTPUser", 200);
  smtpPassword_ = NamedEdit("SMTPPassword");
  smtpPassword_->setEchoMode(QLineEdit::Password);
  fromAddress_ = NamedEdit("FromAddress", 200);
  fromName_ = NamedEdit("FromName", 80);
  timeout_ = new QSpinBox;
  timeout_->setObjectName(QStringLiteral("MailTimeout"));
  // A stored timeout outside 5 to 600 seconds is clamped by the spin box when shown, and so is
  // saved clamped.
  timeout_->setRange(5, 600);
  caFile_ = NamedEdit("CAFile");
  caFile_->setPlaceholderText(QStringLiteral("the system's certificates"));
  supportAddress_ = NamedEdit("SupportAddress", 200);
  inboxProtocol_ = choice("InboxProtocol", {"None", "IMAP", "POP3"});
  inboxHost_ = NamedEdit("InboxHost", 200);
  inboxPort_ = portBox("InboxPort");
  inboxSecurity_ = choice("InboxSecurity", Securities);
  inboxUser_ = NamedEdit("InboxUser", 200);
  inboxPassword_ = NamedEdit("InboxPassword");
  inboxPassword_->setEchoMode(QLineEdit::Password);
  inboxFolder_ = NamedEdit("InboxFolder", 200);

  auto *outgoing = new QGroupBox(QStringLiteral("Outgoing Mail"));
  auto *outgoingLayout = new QFormLayout(outgoing);
  outgoingLayout->addRow(QStringLiteral("SMTP Host"), smtpHost_);
  outgoingLayout->addRow(QStringLiteral("Port"), smtpPort_);
  outgoingLayout->addRow(QStringLiteral("Security"), smtpSecurity_);
  outgoingLayout->addRow(QStringLiteral("User"), smtpUser_);
  outgoingLayout->addRow(QStringLiteral("Password"), smtpPassword_);
  outgoingLayout->addRow(QStringLiteral("From Address"), fromAddress_);
  outgoingLayout->addRow(QStringLiteral("From Name"), fromName_);
  outgoingLayout->addRow(QStringLiteral("Timeout (seconds)"), timeout_);
  outgoingLayout->addRow(QStringLiteral("CA File"), caFile_);
  outgoingLayout->addRow(QStringLiteral("Support Address"), supportAddress_);
  auto *inbox = new QGroupBox(QStringLiteral("Inbox for Remote Submissions"));
  auto *inboxLayout = new QFormLayout(inbox);
  inboxLayout->addRow(QStringLiteral("Protocol"), inboxProtocol_);
  inboxLayout->addRow(QStringLiteral("Host"), inboxHost_);
  inboxLayout->addRow(QStringLiteral("Port"), inboxPort_);
  inboxLayout->addRow(QStringLiteral("Security"), inboxSecurity_);
  inboxLayout->addRow(QStringLiteral("User"), inboxUser_);
  inboxLayout->addRow(QStringLiteral("Password"), inboxPassword_);
  inboxLayout->addRow(QStringLiteral("Folder"), inboxFolder_);

  QPushButton *test = NamedButton(QStringLiteral("Send &Test Mail"), "SendTestBtn");
  connect(test, &QPushButton::clicked, this, &TMailServerForm::SendTestBtnClick);
  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn"));
  // Every link from accepted to this dialog is dropped, so OK runs OKBtnClick alone, and that
  // closes the window only after the settings were checked and written.
  disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
  connect(buttons, &QDialogButtonBox::accepted, this, &TMailServerForm::OKBtnClick);
  // With ActionRole the test button sits among the dialog buttons, but pressing it neither accepts
  // nor rejects the dialog.
  buttons->addButton(test, QDialogButtonBox::ActionRole);
  auto *waiting = new QGroupBox(QStringLiteral("Notices Waiting to Be Mailed"));
  outbox_ = new QListWidget;
  outbox_->setObjectName(QStringLiteral("OutboxList"));
  QPushButton *sendAgain = NamedButton(QStringLiteral("Send &Again"), "SendAgainBtn");
  QPushButton *discard = NamedButton(QStringLiteral("&Discard"), "DiscardBtn");
  connect(sendAgain, &QPushButton::clicked, this, &TMailServerForm::SendAgainBtnClick);
  connect(discard, &QPushButton::clicked, this, &TMailServerForm::DiscardBtnClick);
  auto *waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(outbox_);
  waitingLayout->addLayout(ButtonRow({sendAgain, discard}));
  FillOutbox();

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(outgoing);
  layout->addWidget(inbox);
  layout->addWidget(waiting);
  layout->addWidget(buttons);

  // A password the secret store cannot give shows empty and is written only when typed anew.
  QString secretProblem;
  try {
    // On failure loaded_ keeps its default value, which the fields below then show.
    loaded_ = ReadMailSettings(&secretProblem);
  } catch (const SettingsError &error) {
    // Settings that could not be read are never written over with the defaults shown.
    Ui().error(error.text());
    // The OK button is found by the object name handed to DialogButtons above; the test mail and
    // outbox buttons stay usable.
    findChild<QPushButton *>(QStringLiteral("OKBtn"))->setEnabled(false);
  }
  // A secret that could not be fetched is only a warning: unlike a read failure, it leaves OK
  // enabled.
  if (!secretProblem.isEmpty())
    Ui().warn(secretProblem);
  const MailSettings &s = loaded_;
  smtpHost_->setText(s.smtp.host);
  smtpPort_->setValue(s.smtp.port);
  smtpSecurity_->setCurrentIndex(int(s.smtp.security));
  smtpUser_->setText(s.smtp.user);
  smtpPassword_->setText(s.smtp.password);
  fromAddress_->setText(s.smtp.fromAddress);
  fromName_->setText(s.smtp.fromName);
  timeout_->setValue(s.smtp.timeoutSeconds);
  caFile_->setText(s.smtp.caFile);
  supportAddress_->setText(s.supportAddress);
  inboxProtocol_->setCurrentIndex(s.inboxProtocol);
  inboxHost_->setText(s.inboxHost);
  inboxPort_->setValue(s.inboxPort);
  inboxSecurity_->setCurrentIndex(s.inboxSecurity);
  inboxUser_->setText(s.inboxUser);
  inboxPassword_->setText(s.inboxPassword);
  inboxFolder_->setText(s.inboxFolder);
}

// Reads every field afresh. Passwords and the from name are taken exactly as typed, while the
// other texts lose leading and trailing blanks, so " host1 " becomes "host1".
MailSettings TMailServerForm::settings() const {
  MailSettings s;
  s.smtp.host = smtpHost_->text().trimmed();
  s.smtp.port = smtpPort_->value();
  s.smtp.security = MailSecurity(smtpSecurity_->currentIndex());
  s.smtp.user = smtpUser_->text().trimmed();
  s.smtp.password = smtpPassword_->text();
  s.smtp.fromAddress = fromAddress_->text().trimmed();
  s.smtp.fromName = fromName_->text();
  s.smtp.timeoutSeconds = timeout_->value();
  s.smtp.caFile = caFile_->text().trimmed();
  s.supportAddress = supportAddress_->text().trimmed();
  s.inboxProtocol = inboxProtocol_->currentIndex();
  s.inboxHost = inboxHost_->text().trimmed();
  s.inboxPort = inboxPort_->value();
  s.inboxSecurity = inboxSecurity_->currentIndex();
  s.inboxUser = inboxUser_->text().trimmed();
  s.inboxPassword = inboxPassword_->text();
  s.inboxFolder = inboxFolder_->text().trimmed();
  return s;
}

// Mails through the SMTP part of the current fields, so a server can be tried before OK. The
// address asked for defaults to the from address, and cancelling the question sends nothing.
void TMailServerForm::SendTestBtnClick() {
  TRACE_ROUTINE("mailserver", "TMailServerForm.SendTestBtnClick");
  const MailSettings s = settings();
  const std::optional<QString> address =
      Ui().askText(QStringLiteral("Send Test Mail"), QStringLiteral("Send a test mail to:"), s.smtp.fromAddress);
  if (!address)
    return;
  MailResult result;
  {
    ScopedBusyCursor busy;
    result = SendMailMessage(s.smtp, TestMail(*address));
  }
  if (result.sent)
    Ui().inform(MailResultText(result));
  else
    Ui().warn(MailResultText(result));
}

// Rebuilds the list on each call, one row per notice in Outbox() order. A notice that failed three
// times shows its local queue time, two spaces, its subject, then "  (3 failed tries: <answer>)".
// With no failed try the bracket is left out.
void TMailServerForm::FillOutbox() {
  outbox_->clear();
  for (const OutboxNotice &notice : Outbox().notices()) {
    QString text = notice.queued.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral("  ") +
                   notice.mail.subject;
    // simplified() folds a multi-line server answer into single spaces, so each notice stays one
    // row.
    if (notice.attempts > 0)
      text += QStringLiteral("  (%1: %2)")
                  .arg(notice.attempts == 1 ? QStringLiteral("1 failed try")
                                            : QStringLiteral("%1 failed tries").arg(notice.attempts),
                       notice.lastAnswer.simplified());
    auto *item = new QListWidgetItem(text, outbox_);
    // DiscardBtnClick hands this id to Outbox().discard.
    item->setData(Qt::UserRole, notice.id);
  }
}

// Passes true for all, as the sender's start-up round does, and uses the window's SMTP fields even
// before OK saves them. A warning appears only when the server answered, for example "2 sent; 1
// still waiting. The server said: …", quoting its last answer.
void TMailServerForm::SendAgainBtnClick() {
  TRACE_ROUTINE("mailserver", "TMailServerForm.SendAgainBtnClick");
  OutboxSendResult result;
  {
    ScopedBusyCursor busy;
    result = Outbox().send(settings().smtp, true);
  }
  FillOutbox();
  WakeOutboxSender();
  if (!result.answers.isEmpty())
    Ui().warn(QStringLiteral("%1 sent; %2 still waiting. The server said: %3")
                  .arg(result.sent)
                  .arg(result.waiting)
                  .arg(result.answers.last()));
}

// Nothing happens without a selected row, and any answer but Yes leaves the notice in place.
void TMailServerForm::DiscardBtnClick() {
  TRACE_ROUTINE("mailserver", "TMailServerForm.DiscardBtnClick");
  const QListWidgetItem *item = outbox_->currentItem();
  if (!item)
    return;
  if (Ui().ask(QStringLiteral("Discard this notice? It will never be sent.\n\n") + item->text(), AskYes | AskNo) !=
      AskYes)
    return;
  Outbox().discard(item->data(Qt::UserRole).toString());
  FillOutbox();
  WakeOutboxSender();
}

// A problem from CheckMailSettings beeps and keeps the window open with the fields as typed, and a
// write failure likewise keeps it open. loaded_, the settings as read, goes along with the new
// values to WriteMailSettings.
void TMailServerForm::OKBtnClick() {
  TRACE_ROUTINE("mailserver", "TMailServerForm.OKBtnClick");
  const MailSettings s = settings();
  if (const QString problem = CheckMailSettings(s); !problem.isEmpty()) {
    Ui().beep(BeepKind::Default);
    Ui().warn(problem);
    return;
  }
  try {
    WriteMailSettings(s, loaded_);
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return;
  }
  WakeOutboxSender();  // the waiting notices try the server as it is now
  accept();
}
