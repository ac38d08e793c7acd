#pragma once
// "Mail Server": the outgoing mail server every mail of the program leaves through, the
// support address, and the inbox remote submission reads; "Send Test Mail" tries the
// settings as they stand in the window. Below them the change notices waiting in the
// outbox, each with the server's last answer, to send again or discard.

#include "mail/mail_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

class TMailServerForm : public QDialog {
  Q_OBJECT
public:
  explicit TMailServerForm(QWidget *parent = nullptr);

  MailSettings settings() const;
  void SendTestBtnClick();
  void OKBtnClick();
  // Every waiting notice sent now, through the server as the window shows it.
  void SendAgainBtnClick();
  // The selected notice removed unsent, once the user agrees.
  void DiscardBtnClick();

private:
  void FillOutbox();

  MailSettings loaded_;
  QListWidget *outbox_;
  QLineEdit *smtpHost_, *smtpUser_, *smtpPassword_, *fromAddress_, *fromName_, *caFile_, *supportAddress_;
  QSpinBox *smtpPort_, *timeout_, *inboxPort_;
  QComboBox *smtpSecurity_, *inboxProtocol_, *inboxSecurity_;
  QLineEdit *inboxHost_, *inboxUser_, *inboxPassword_, *inboxFolder_;
};
