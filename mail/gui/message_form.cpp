/*
 * One dialog both shows a received message and takes one to send; ShowReceived and ComposeTo
 * switch it, so a reply reuses the window that showed the message. run() keeps a file-wide count
 * of open windows, and ShowWaitingMessages does nothing while that count is above zero.
 */
#include "mail/gui/message_form.h"

#include "app/gui/dialog_buttons.h"
#include "app/gui/named_controls.h"
#include "app/settings.h"
#include "app/startup.h"
#include "base/call_trace.h"
#include "base/ui_services.h"
#include "data/dates.h"
#include "data/engine.h"
#include "mail/user_messages.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Raised and lowered only by run(), it is above zero while any message window is inside exec.
int openMessageWindows = 0;

}  // namespace

TMessageForm::TMessageForm(std::shared_ptr<db::Database> database, QWidget *parent)
    : QDialog(parent), database_(std::move(database)) {
  TRACE_ROUTINE("TMessageForm", "FormCreate");
  setObjectName(QStringLiteral("MessageForm"));
  setWindowTitle(QStringLiteral("Send Message"));
  label_ = new QLabel;
  label_->setObjectName(QStringLiteral("MessageLbl"));
  label_->setAlignment(Qt::AlignCenter);
  text_ = new QPlainTextEdit;
  text_->setObjectName(QStringLiteral("MessageMemo"));
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setPixelSize(15);
  text_->setFont(courier);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  firstBtn_ = NamedButton(QStringLiteral("&Send"), "SendBtn");
  firstBtn_->setDefault(true);
  QPushButton *cancel = NamedButton(QStringLiteral("&Cancel"), "CancelBtn");
  connect(firstBtn_, &QPushButton::clicked, this, &TMessageForm::FirstBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(text_, 1);
  layout->addLayout(ButtonRow({firstBtn_, cancel}));
  resize(460, 300);
}

void TMessageForm::ShowReceived(const TUserMessage &message) {
  mode_ = Received;
  setWindowTitle(QStringLiteral("Message from ") + message.sender);
  label_->setText(QStringLiteral("Sent on ") + message.dateSent.toString(ShortDateFormat()) + QStringLiteral(" at ") +
                  LongTimeText(message.timeSent) + QLatin1Char('.'));
  text_->setPlainText(message.message);
  text_->setReadOnly(true);
  firstBtn_->setText(QStringLiteral("&Reply"));
}

void TMessageForm::ComposeTo(const QStringList &recipients) {
  mode_ = Compose;
  recipients_ = recipients;
  setWindowTitle(QStringLiteral("Send Message"));
  label_->setText(QStringLiteral("Type your message below and click Send."));
  text_->clear();
  text_->setReadOnly(false);
  firstBtn_->setText(QStringLiteral("&Send"));
}

int TMessageForm::run() {
  TRACE_ROUTINE("TMessageForm", "ShowModal");
  // The counter drops when run leaves, even if exec throws.
  struct Open {
    Open() { ++openMessageWindows; }
    ~Open() { --openMessageWindows; }
  } open;
  if (mode_ != Compose)
    Ui().beep(BeepKind::Asterisk);
  text_->setFocus();
  const int result = exec();
  // mode() reads Resting once the window is closed, whichever button closed it.
  mode_ = Resting;
  return result;
}

void TMessageForm::FirstBtnClick() {
  TRACE_ROUTINE("TMessageForm", "SendBtnClick");
  // Only Compose writes to messages.db, sending the text as its lines split on newlines. In
  // Received the same button only accepts, and ShowWaitingMessages takes that as a request to
  // reply.
  if (mode_ == Compose) {
    db::Table messages(database_, QStringLiteral("messages.db"));
    messages.open();
    SendNewMessage(messages, CurrentUserId(), recipients_, text_->toPlainText().split(QLatin1Char('\n')));
  }
  accept();
}

bool MessageWindowOpen() {
  return openMessageWindows > 0;
}

void ShowWaitingMessages(db::Table &messages, const QString &userId, QWidget *parent) {
  TRACE_ROUTINE("bugmain", "TMainForm.MsgTimerTimer");
  // Timer ticks can arrive while a message window runs its own event loop; this check keeps a tick
  // from opening another window on top.
  if (MessageWindowOpen())
    return;
  // The setting is read again before each message, so turning polling off stops the run once the
  // current window closes.
  while (Prefs().messagePolling && PendingMessages(messages, userId)) {
    const std::optional<TUserMessage> message = GetNextMessage(messages, userId);
    if (!message)
      return;
    TMessageForm form(messages.database(), parent);
    form.ShowReceived(*message);
    // Cancel on a received message moves on to the next one without a reply.
    if (form.run() == QDialog::Accepted) {
      form.ComposeTo({message->sender});
      form.run();
    }
  }
}
