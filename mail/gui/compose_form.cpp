/*
 * Two dialogs live here. TAddressForm lists the address book and merges chosen entries into a
 * recipient field. TComposeForm shows an OutgoingMail for editing and sends it through the
 * station's mail server. Address fields are always shown joined with "; " and read back through
 * SplitAddressField, so pickAddresses can pass a field's list to TAddressForm and write the result
 * back only on OK. SendMail checks with AvailableMailServer that a server is set before it opens
 * the compose window.
 */
#include "mail/gui/compose_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings_error.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "defects/attachments.h"
#include "mail/defect_mailing.h"
#include "mail/smtp_transport.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAddressForm::TAddressForm(const std::shared_ptr<db::Database> &database, const QStringList &recipients,
                           const QString &caption, const QString &label, QWidget *parent)
    : QDialog(parent) {
  TRACE_ROUTINE("mail", "TAddressForm.FormCreate");
  setObjectName(QStringLiteral("AddressForm"));
  setWindowTitle(caption);
  book_ = new QListWidget;
  book_->setObjectName(QStringLiteral("AddressBook"));
  book_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Each row shows the name, its kind and the address. The bare address is stored under
  // Qt::UserRole so AddBtnClick never has to parse the shown text.
  for (const AddressBookEntry &entry : AddressBookEntries(database)) {
    auto *item = new QListWidgetItem(QStringLiteral("%1 (%2) <%3>")
                                         .arg(entry.name, entry.customer ? QStringLiteral("customer")
                                                                         : QStringLiteral("resource"),
                                              entry.address),
                                     book_);
    item->setData(Qt::UserRole, entry.address);
  }
  // A double-click on an entry does the same as the Add button.
  connect(book_, &QListWidget::itemDoubleClicked, this, &TAddressForm::AddBtnClick);
  QPushButton *add = NamedButton(QStringLiteral("&Add"), "AddBtn");
  connect(add, &QPushButton::clicked, this, &TAddressForm::AddBtnClick);
  recipients_ = NamedEdit("Recipients");
  recipients_->setText(recipients.join(QStringLiteral("; ")));
  auto *line = new QHBoxLayout;
  line->addWidget(new QLabel(label));
  line->addWidget(recipients_, 1);
  line->addWidget(add);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(book_, 1);
  layout->addLayout(line);
  layout->addWidget(DialogButtons(*this, QStringLiteral("&OK"), QStringLiteral("OKBtn")));
  resize(480, 360);
}

QStringList TAddressForm::recipients() const {
  return SplitAddressField(recipients_->text());
}

void TAddressForm::AddBtnClick() {
  QStringList list = recipients();
  for (const QListWidgetItem *item : book_->selectedItems()) {
    const QString address = item->data(Qt::UserRole).toString();
    if (!list.contains(address, Qt::CaseInsensitive))
      list << address;
  }
  recipients_->setText(list.join(QStringLiteral("; ")));
}

TComposeForm::TComposeForm(const std::shared_ptr<db::Database> &database, const OutgoingMail &mail, QWidget *parent)
    : QDialog(parent), database_(database) {
  TRACE_ROUTINE("mail", "TComposeForm.FormCreate");
  setObjectName(QStringLiteral("ComposeForm"));
  setWindowTitle(QStringLiteral("Send Mail"));
  to_ = NamedEdit("To");
  bcc_ = NamedEdit("Bcc");
  subject_ = NamedEdit("Subject", MailSubjectLength);
  body_ = new QPlainTextEdit;
  body_->setObjectName(QStringLiteral("Body"));
  attachments_ = new QListWidget;
  attachments_->setObjectName(QStringLiteral("Attachments"));
  // The dialog opens on the mail it was given, with the lists joined the same way the fields are
  // later split by mail().
  to_->setText(mail.to.join(QStringLiteral("; ")));
  bcc_->setText(mail.bcc.join(QStringLiteral("; ")));
  subject_->setText(mail.subject);
  body_->setPlainText(mail.body);
  attachments_->addItems(mail.attachments);
  connect(attachments_, &QListWidget::itemDoubleClicked, this, &TComposeForm::OpenAttachmentBtnClick);

  // Gives a To or Bcc field a "..." button that opens the address dialog. The caption is used as
  // the dialog's title and, with a colon, as its label, so "To" gives a dialog titled "To" with
  // the label "To:".
  const auto withBook = [this](QLineEdit *field, const char *name, const QString &caption) {
    QPushButton *button = NamedButton(QStringLiteral("..."), name);
    button->setToolTip(caption);
    // The field and caption are captured by copy, because the lambda outlives this call.
    connect(button, &QPushButton::clicked, this, [=, this] { pickAddresses(field, caption, caption + ':'); });
    auto *line = new QHBoxLayout;
    line->addWidget(field, 1);
    line->addWidget(button);
    return line;
  };
  // A row whose field is a layout gets no buddy of its own: the label is given one, so
  // that its "&" marks the key and is not shown.
  const auto label = [](const QString &caption, QWidget *buddy) {
    auto *text = new QLabel(caption);
    text->setBuddy(buddy);
    return text;
  };
  auto *fields = new QFormLayout;
  fields->addRow(label(QStringLiteral("&To:"), to_), withBook(to_, "ToBookBtn", QStringLiteral("To")));
  fields->addRow(label(QStringLiteral("&Bcc:"), bcc_), withBook(bcc_, "BccBookBtn", QStringLiteral("Bcc")));
  fields->addRow(QStringLiteral("&Subject:"), subject_);

  QPushButton *add = NamedButton(QStringLiteral("A&ttach..."), "AddAttachmentBtn");
  QPushButton *remove = NamedButton(QStringLiteral("&Remove"), "RemoveAttachmentBtn");
  QPushButton *open = NamedButton(QStringLiteral("&Open"), "OpenAttachmentBtn");
  connect(add, &QPushButton::clicked, this, &TComposeForm::AddAttachmentBtnClick);
  connect(remove, &QPushButton::clicked, this, &TComposeForm::RemoveAttachmentBtnClick);
  connect(open, &QPushButton::clicked, this, &TComposeForm::OpenAttachmentBtnClick);
  auto *attachmentButtons = new QVBoxLayout;
  for (QPushButton *button : {add, remove, open})
    attachmentButtons->addWidget(button);
  attachmentButtons->addStretch();
  auto *attachmentRow = new QHBoxLayout;
  attachmentRow->addWidget(attachments_, 1);
  attachmentRow->addLayout(attachmentButtons);

  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("S&end"), QStringLiteral("SendBtn"));
  // Every connection from the button box's accepted signal to this dialog is removed, so Send runs
  // SendBtnClick. SendBtnClick calls accept() itself only after the mail has gone out; without
  // this the window would close before sending.
  disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
  connect(buttons, &QDialogButtonBox::accepted, this, &TComposeForm::SendBtnClick);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(body_, 1);
  layout->addWidget(new QLabel(QStringLiteral("Attachments:")));
  layout->addLayout(attachmentRow);
  layout->addWidget(buttons);
  resize(620, 520);
}

// Builds the mail from what the window holds now. Attachments are the list's texts, in list order.
OutgoingMail TComposeForm::mail() const {
  OutgoingMail mail;
  mail.to = SplitAddressField(to_->text());
  mail.bcc = SplitAddressField(bcc_->text());
  mail.subject = subject_->text();
  mail.body = body_->toPlainText();
  for (int row = 0; row < attachments_->count(); ++row)
    mail.attachments << attachments_->item(row)->text();
  return mail;
}

void TComposeForm::pickAddresses(QLineEdit *field, const QString &caption, const QString &label) {
  // The address dialog starts from this field's own list; Cancel leaves the field untouched.
  TAddressForm form(database_, SplitAddressField(field->text()), caption, label, this);
  if (form.exec() == QDialog::Accepted)
    field->setText(form.recipients().join(QStringLiteral("; ")));
}

// The window stays open with its contents when there is no recipient, when the server settings
// throw, or when the mail was not sent. A mail that did go out, but with refused or invalid
// addresses, still closes the window, after the warning.
void TComposeForm::SendBtnClick() {
  TRACE_ROUTINE("mail", "TComposeForm.SendBtnClick");
  const OutgoingMail outgoing = mail();
  if (outgoing.to.isEmpty() && outgoing.bcc.isEmpty()) {
    Ui().warn(QStringLiteral("Give at least one recipient in To or Bcc."));
    return;
  }
  MailResult result;
  try {
    // The busy cursor lasts only for the scope of the try block, so it is gone before any message
    // is shown.
    ScopedBusyCursor busy;
    result = SendMailMessage(StationMailServer(), outgoing);
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return;
  }
  if (!result.sent) {
    Ui().warn(MailResultText(result));  // the window stays, the mail as it was
    return;
  }
  if (!result.refused.isEmpty() || !result.invalid.isEmpty())
    Ui().warn(MailResultText(result));
  accept();
}

void TComposeForm::AddAttachmentBtnClick() {
  for (const QString &file : Ui().pickOpenFiles(QStringLiteral("Attach File"), QString(),
                                                QtFileFilter(QStringLiteral("All Files (*.*)|*.*"))))
    attachments_->addItem(file);
}

void TComposeForm::RemoveAttachmentBtnClick() {
  // With no current row, currentRow() is -1 and takeItem returns null, which delete ignores.
  delete attachments_->takeItem(attachments_->currentRow());
}

void TComposeForm::OpenAttachmentBtnClick() {
  // Only the current item is opened, even when others are shown.
  if (const QListWidgetItem *item = attachments_->currentItem())
    ShellOpenFile(item->text());
}

// A server comes back only when available() says so. A settings error is shown as an error,
// without the MAPI message. A server that is not available brings the beep and the MAPI message.
std::optional<MailServer> AvailableMailServer() {
  try {
    MailServer server = StationMailServer();
    if (server.available())
      return server;
  } catch (const SettingsError &error) {
    Ui().error(error.text());
    return std::nullopt;
  }
  Ui().beep(BeepKind::Asterisk);
  Ui().inform(QStringLiteral("Faultbook could not find a valid MAPI Mail system."));
  return std::nullopt;
}

void SendMail(const std::shared_ptr<db::Database> &database, const QString &recipient, const QString &subject,
              const QString &body, const QString &attachment, QWidget *parent) {
  TRACE_ROUTINE("mail", "SendMail");
  // Nothing opens when there is no usable server; the user has already been told why.
  if (!AvailableMailServer())
    return;
  OutgoingMail mail;
  mail.subject = subject;
  mail.body = body;
  // Blank or whitespace-only values are left out instead of becoming an empty recipient or
  // attachment.
  if (!recipient.trimmed().isEmpty())
    mail.to = {recipient.trimmed()};
  if (!attachment.trimmed().isEmpty())
    mail.attachments = {attachment.trimmed()};
  TComposeForm compose(database, mail, parent);
  // The compose window is modal; its own Send button does the sending.
  compose.exec();
}
