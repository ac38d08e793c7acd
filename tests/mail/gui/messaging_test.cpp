// The message windows: every waiting message shown on one tick, earliest first, its row
// gone before its window opens; a reply to the sender alone; polling waits while a
// message window is open; "Instant Messaging" writes to the users selected.

#include "app/settings.h"
#include "app/startup.h"
#include "data/dates.h"
#include "data/engine.h"
#include "mail/gui/message_form.h"
#include "mail/gui/user_list_form.h"
#include "mail/user_messages.h"
#include "tests/support/gui/modal_driver.h"
#include "tests/support/private_settings_stores.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the next visible message window in `mode`: a window shown again in another
// mode is the next one too.
void WhenMessageWindow(TMessageForm::Mode mode, std::function<void(TMessageForm &)> action) {
  // The timer is parented to qApp and polls every 10 ms; a modal window's own event loop keeps
  // running timers, so the check sees the window while it is open.
  auto *poll = new QTimer(qApp);
  // The action is moved into the lambda, which the connection owns, so it lives as long as the
  // timer does.
  QObject::connect(poll, &QTimer::timeout, poll, [poll, mode, action = std::move(action)] {
    auto *form = qobject_cast<TMessageForm *>(QApplication::activeModalWidget());
    // Checking the mode as well lets a window that is still open in another mode be skipped until
    // it is shown again in the wanted one.
    if (form && form->isVisible() && form->mode() == mode) {
      // deleteLater waits for the event loop, so the lambda and its captured action stay alive
      // while the action runs; stopping first makes the match fire once.
      poll->deleteLater();
      poll->stop();
      action(*form);
    }
  });
  poll->start(10);
}

// A snapshot of one message window as it was shown, with rowsLeft the Messages row count at that
// moment.
struct Seen {
  QString caption, label, text, button;
  int rowsLeft;
};

class MessagingTest : public ::testing::Test {
protected:
  // Each test runs as user "bob" against its own data directory, with preferences loaded and the
  // messages table opened before any message is written.
  MessagingTest() {
    SetDataDirectory(data.path());
    SetCurrentUserId("bob");
    LoadPreferences();
    messages.open();
  }
  // The current user is cleared so that no later test inherits "bob".
  ~MessagingTest() override { SetCurrentUserId({}); }

  // Counts every row in Messages, whoever it is addressed to.
  int Rows() { return QueryColumn(data.database(), "SELECT COUNT(*) FROM Messages").value(0).toInt(); }
  Seen Look(TMessageForm &form) {
    return {form.windowTitle(), form.findChild<QLabel *>("MessageLbl")->text(),
            form.findChild<QPlainTextEdit *>("MessageMemo")->toPlainText(),
            form.findChild<QPushButton *>("SendBtn")->text(), Rows()};
  }

  QTemporaryDir config;
  PrivateSettingsStores stores{config.path()};
  ScriptedUiServices ui;
  UiServicesInstaller installer{ui};
  TempDataDirectory data;
  // Declared after data, so the database exists when the table is built in declaration order.
  db::Table messages{data.database(), "messages.db"};
  // The five seconds let the label check below look for ":05".
  const QDateTime nine{QDate(2026, 12, 13), QTime(9, 0, 5)};
};

TEST_F(MessagingTest, OneTickShowsEveryWaitingMessageEarliestFirstEachGoneBeforeItsWindow) {
  // The fixed short-date format makes the "Sent on" label read month/day/year.
  FixedUserFormats formats("M/d/yyyy");
  // Inserted out of time order: cy's message is a minute after ann's first, so the windows must
  // come sorted by time, not by insertion.
  SendNewMessage(messages, "cy", {"bob"}, {"second"}, nine.addSecs(60));
  SendNewMessage(messages, "ann", {"bob"}, {"first", "line two"}, nine);
  SendNewMessage(messages, "ann", {"bob"}, {"third"}, nine.addSecs(120));
  // Addressed to "Bob", not "bob", so it is never shown here and is the one row left in the end.
  SendNewMessage(messages, "ann", {"Bob"}, {"not bob's"}, nine);
  std::vector<Seen> seen;
  // Records the window, checks that a nested tick does nothing, then re-arms for the next window
  // and closes this one; look refers to itself through the reference capture.
  std::function<void(TMessageForm &)> look = [&](TMessageForm &form) {
    seen.push_back(Look(form));
    // A tick while the window is up opens no second window and takes nothing.
    ShowWaitingMessages(messages, "bob", nullptr);
    if (seen.size() < 3)
      QTimer::singleShot(0, [&] { WhenMessageWindow(TMessageForm::Received, look); });
    form.reject();
  };
  WhenMessageWindow(TMessageForm::Received, look);
  // This single call shows all three windows one after another and returns only once the last is
  // closed.
  ShowWaitingMessages(messages, "bob", nullptr);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].caption, "Message from ann");
  EXPECT_TRUE(seen[0].label.startsWith("Sent on 12/13/2026 at ")) << seen[0].label.toStdString();
  EXPECT_TRUE(seen[0].label.contains(":05")) << seen[0].label.toStdString();
  EXPECT_EQ(seen[0].text, "first\nline two");
  EXPECT_EQ(seen[0].button, "&Reply");
  EXPECT_EQ(seen[1].caption, "Message from cy");
  EXPECT_EQ(seen[2].text, "third");
  // Four rows start out and each row is deleted before its window opens: 3 remain at the first
  // window, 2 at the second, 1 at the third, the last being "Bob"'s row.
  EXPECT_EQ((std::vector<int>{seen[0].rowsLeft, seen[1].rowsLeft, seen[2].rowsLeft}), (std::vector<int>{3, 2, 1}));
  // One beep for each message shown.
  EXPECT_EQ(ui.beeps().size(), 3u);
  EXPECT_FALSE(MessageWindowOpen());
}

TEST_F(MessagingTest, AReplyGoesToTheSenderAloneAndTheMessageStaysDeletedEitherWay) {
  SendNewMessage(messages, "ann", {"bob", "cy"}, {"lunch?"}, nine);
  WhenMessageWindow(TMessageForm::Received, [&](TMessageForm &form) {
    // The compose watcher is armed before Reply is clicked, because the click opens the compose
    // window modally and does not return until it closes.
    WhenMessageWindow(TMessageForm::Compose, [&](TMessageForm &compose) {
      EXPECT_EQ(compose.windowTitle(), "Send Message");
      EXPECT_EQ(compose.findChild<QLabel *>("MessageLbl")->text(), "Type your message below and click Send.");
      EXPECT_EQ(compose.findChild<QPlainTextEdit *>("MessageMemo")->toPlainText(), "");
      compose.findChild<QPlainTextEdit *>("MessageMemo")->setPlainText("yes\nat one");
      compose.findChild<QPushButton *>("SendBtn")->click();
    });
    form.findChild<QPushButton *>("SendBtn")->click();  // "&Reply"
  });
  ShowWaitingMessages(messages, "bob", nullptr);
  // The reply is waiting for ann, sent by bob with the typed text.
  const std::optional<TUserMessage> reply = GetNextMessage(messages, "ann");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->sender, "bob");
  EXPECT_EQ(reply->message, "yes\nat one");
  // The message to bob and cy is kept as one row per recipient; only bob's row is deleted, so cy's
  // copy remains.
  EXPECT_EQ(QueryColumn(data.database(), "SELECT \"User ID\" FROM Messages"), QStringList{"cy"});

  // A reply cancelled sends nothing; the message is gone all the same.
  SendNewMessage(messages, "cy", {"bob"}, {"again"}, nine);
  WhenMessageWindow(TMessageForm::Received, [&](TMessageForm &form) {
    // The compose window is cancelled, so no reply row is written.
    WhenMessageWindow(TMessageForm::Compose, [](TMessageForm &compose) { compose.reject(); });
    form.findChild<QPushButton *>("SendBtn")->click();
  });
  ShowWaitingMessages(messages, "bob", nullptr);
  // bob's "again" row is gone although nothing was sent; the one row left is still cy's copy of
  // the first message.
  EXPECT_EQ(QueryColumn(data.database(), "SELECT \"User ID\" FROM Messages"), QStringList{"cy"});
}

TEST_F(MessagingTest, WithPollingOffNothingIsShownOrDeleted) {
  // Preferences are loaded again because the constructor read them before polling was turned off.
  WriteSetting(reg::MessagePolling, false);
  LoadPreferences();
  SendNewMessage(messages, "ann", {"bob"}, {"waits"}, nine);
  ShowWaitingMessages(messages, "bob", nullptr);
  // The message stays in the table and no beep is made.
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(ui.beeps().empty());
}

TEST_F(MessagingTest, InstantMessagingListsTheRunningUsersAndWritesToThoseSelected) {
  std::vector<std::unique_ptr<TestStation>> stations;
  // Each station inserts and keeps open a UserLock row of its own, so the user counts as running.
  for (const char *user : {"zed", "Amy", "cy"}) {
    stations.push_back(std::make_unique<TestStation>(data.path()));
    ASSERT_EQ(stations.back()->run({"insert", "UserLock", QStringLiteral("UserID=") + user}), "ok");
    ASSERT_EQ(stations.back()->run({"edit", "UserLock", user}), "ok");
  }
  // Inserted with no station holding it, so "gone" is not listed.
  InsertRecord(data.database(), "UserLock", {{"UserID", "gone"}});
  TUserListForm form(data.database());
  form.show();
  auto *list = form.findChild<QListWidget *>("UserList");
  ASSERT_EQ(list->count(), 3);
  // The three running users are listed sorted by name, whatever order their stations started in.
  EXPECT_EQ((QStringList{list->item(0)->text(), list->item(1)->text(), list->item(2)->text()}),
            (QStringList{"Amy", "cy", "zed"}));
  EXPECT_TRUE(list->item(0)->isSelected());

  list->clearSelection();
  // With nothing selected the button shows one message and writes no row.
  form.MessageBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "You must select at least one user to receive the message.");
  EXPECT_EQ(Rows(), 0);

  // zed and Amy are selected; cy is not, so no row is written for cy.
  list->item(2)->setSelected(true);
  list->item(0)->setSelected(true);
  // Armed before the click, since MessageBtnClick opens the compose window modally.
  WhenMessageWindow(TMessageForm::Compose, [](TMessageForm &compose) {
    compose.findChild<QPlainTextEdit *>("MessageMemo")->setPlainText("build is green");
    compose.findChild<QPushButton *>("SendBtn")->click();
  });
  form.MessageBtnClick();
  EXPECT_TRUE(form.isVisible());  // open for further messages
  EXPECT_EQ(QueryColumn(data.database(), "SELECT \"User ID\" FROM Messages ORDER BY \"User ID\""),
            (QStringList{"Amy", "zed"}));
  // DISTINCT over sender, date, time and text gives one row only if both copies agree in all four.
  const QStringList alike = QueryColumn(data.database(), "SELECT DISTINCT Sender || '|' || \"Date Sent\" || '|' || "
                                                         "\"Time Sent\" || '|' || Message FROM Messages");
  ASSERT_EQ(alike.size(), 1);
  EXPECT_TRUE(alike[0].startsWith("bob|")) << alike[0].toStdString();
  // The stored text ends with a CRLF line break after what was typed.
  EXPECT_TRUE(alike[0].endsWith("|build is green\r\n")) << alike[0].toStdString();
}

}  // namespace
