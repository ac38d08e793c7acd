#pragma once
// The compose window a mail is edited in before it leaves (To, Bcc with the address book
// of resources and customers, subject, text, attachments), and the address dialog the
// notification window uses too. Send keeps the window open with the server's answer when
// the mail did not go out.

#include "mail/outgoing_mail.h"
#include "mail/smtp_transport.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace db {
class Database;
}

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The address dialog: the recipient list to start from, a caption, a label for the list.
class TAddressForm : public QDialog {
  Q_OBJECT
public:
  TAddressForm(const std::shared_ptr<db::Database> &database, const QStringList &recipients, const QString &caption,
               const QString &label, QWidget *parent = nullptr);
  // The list as the user left it.
  QStringList recipients() const;
  void AddBtnClick();  // the address book's selected entries join the list

private:
  QListWidget *book_;
  QLineEdit *recipients_;
};

class TComposeForm : public QDialog {
  Q_OBJECT
public:
  TComposeForm(const std::shared_ptr<db::Database> &database, const OutgoingMail &mail, QWidget *parent = nullptr);
  OutgoingMail mail() const;

  void SendBtnClick();
  void AddAttachmentBtnClick();
  void RemoveAttachmentBtnClick();
  void OpenAttachmentBtnClick();

private:
  void pickAddresses(QLineEdit *field, const QString &caption, const QString &label);

  std::shared_ptr<db::Database> database_;
  QLineEdit *to_, *bcc_, *subject_;
  QPlainTextEdit *body_;
  QListWidget *attachments_;
};

// The station's mail server; none, the user told "Faultbook could not find a valid MAPI
// Mail system.", when no server is set.
std::optional<MailServer> AvailableMailServer();

// The one-recipient mail: the compose window with the recipient, subject, text and
// attachment given (a blank recipient or attachment left out), when a server is set.
void SendMail(const std::shared_ptr<db::Database> &database, const QString &recipient, const QString &subject,
              const QString &body, const QString &attachment, QWidget *parent);
