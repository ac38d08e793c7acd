#pragma once
// The message window, showing a message received (with Reply) or taking one to send,
// and the polling that shows every message waiting for the user, earliest first. While
// any message window is open, polling waits: a tick never opens a second window.

#include <QDialog>
#include <QStringList>

#include <memory>

struct TUserMessage;

namespace db {
class Database;
class Table;
}  // namespace db

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TMessageForm : public QDialog {
  Q_OBJECT
public:
  enum Mode { Resting = 0, Received = 1, Compose = 2 };

  TMessageForm(std::shared_ptr<db::Database> database, QWidget *parent = nullptr);

  // Mode 1: "Message from" the sender, when it was sent, the text, "&Reply".
  void ShowReceived(const TUserMessage &message);
  // Mode 2: an empty text to send to the users given.
  void ComposeTo(const QStringList &recipients);
  Mode mode() const { return mode_; }

  // Shows the window modally; polling waits meanwhile. Back to mode 0 after.
  int run();

  // "&Send" sends to the recipients, "&Reply" only closes; both close with OK.
  void FirstBtnClick();

private:
  std::shared_ptr<db::Database> database_;
  Mode mode_ = Resting;
  QStringList recipients_;
  QLabel *label_;
  QPlainTextEdit *text_;
  QPushButton *firstBtn_;
};

// While a message window is open.
bool MessageWindowOpen();

// The message timer's tick: with "Message Polling" on and no message window open, every
// message waiting for the user, one window after another; "&Reply" writes back to the
// sender.
void ShowWaitingMessages(db::Table &messages, const QString &userId, QWidget *parent);
