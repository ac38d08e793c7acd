// Messages between users: delivered once, earliest first, to the exact user ID; the
// list of running users asks about the user locks without taking any.

#include "mail/user_messages.h"

#include "data/engine.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

class UserMessagesTest : public ::testing::Test {
protected:
  UserMessagesTest() { messages.open(); }

  // Every message waiting for the user, taken one after another as a tick takes them.
  QStringList Deliver(const QString &user) {
    QStringList texts;
    while (PendingMessages(messages, user))
      texts << GetNextMessage(messages, user)->message;
    return texts;
  }
  int Rows() { return QueryColumn(data.database(), "SELECT COUNT(*) FROM Messages").value(0).toInt(); }

  TempDataDirectory data;
  db::Table messages{data.database(), "messages.db"};
  const QDateTime nine{QDate(2026, 12, 13), QTime(9, 0)};
};

TEST_F(UserMessagesTest, WaitingMessagesComeEarliestFirstEachDeletedBeforeItIsHandedOut) {
  SendNewMessage(messages, "ann", {"bob"}, {"second"}, nine.addSecs(1));
  SendNewMessage(messages, "cy", {"bob"}, {"first", "two lines"}, nine);
  SendNewMessage(messages, "ann", {"bob"}, {"third"}, nine.addSecs(2));
  ASSERT_EQ(Rows(), 3);
  const std::optional<TUserMessage> first = GetNextMessage(messages, "bob");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->message, "first\ntwo lines");
  EXPECT_EQ(first->sender, "cy");
  EXPECT_EQ(first->dateSent, nine.date());
  EXPECT_EQ(first->timeSent, nine.time());
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Deliver("bob"), (QStringList{"second", "third"}));
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(GetNextMessage(messages, "bob"));
}

TEST_F(UserMessagesTest, OnlyTheExactTrimmedUserIdReceives) {
  const struct {
    const char *recipient;
    bool toBob;
  } cases[] = {{"bob", true}, {"bob ", true}, {"  bob", true}, {"Bob", false}, {"bobby", false}, {"bo", false}};
  int second = 0;
  QStringList expected;
  for (const auto &c : cases) {
    SendNewMessage(messages, "ann", {c.recipient}, {QString::fromLatin1(c.recipient)}, nine.addSecs(second++));
    if (c.toBob)
      expected << QString::fromLatin1(c.recipient);
  }
  // An older station may have stored the recipient with blanks after it.
  InsertRecord(data.database(), "Messages",
               {{"User ID", "bob  "}, {"Date Sent", nine.date()}, {"Time Sent", QTime(23, 0)}, {"Message", "old"}});
  expected << "old";
  EXPECT_EQ(Deliver("bob"), expected);
  EXPECT_EQ(Deliver("Bob"), QStringList{"Bob"});
  EXPECT_EQ(Rows(), 2);  // "bobby" and "bo" still wait for their users
}

TEST_F(UserMessagesTest, OneRowPerRecipientAndASecondMessageInTheSameMillisecondTakesTheNext) {
  SendNewMessage(messages, "ann", {"bob", "cy", " bob"}, {"hello"}, nine);
  SendNewMessage(messages, "dan", {"bob"}, {"same moment"}, nine);
  EXPECT_EQ(QueryColumn(data.database(),
                        "SELECT \"User ID\" || '|' || \"Time Sent\" || '|' || Sender FROM Messages "
                        "ORDER BY \"User ID\", \"Date Sent\", \"Time Sent\""),
            (QStringList{"bob|09:00:00|ann", "bob|09:00:00.001|dan", "cy|09:00:00|ann"}));
  EXPECT_EQ(Deliver("bob"), (QStringList{"hello", "same moment"}));
  // The last millisecond of a day goes on into the next day.
  const QDateTime late(QDate(2026, 12, 13), QTime(23, 59, 59, 999));
  SendNewMessage(messages, "ann", {"cy"}, {"late"}, late);
  SendNewMessage(messages, "dan", {"cy"}, {"later"}, late);
  EXPECT_EQ(Deliver("cy"), (QStringList{"hello", "late", "later"}));
}

// Polling while another station writes neither waits for it nor stands in its way.
TEST_F(UserMessagesTest, AnEmptyPollTakesNoWriteLock) {
  SendNewMessage(messages, "ann", {"cy"}, {"for cy"}, nine);
  TestStation writer(data.path());
  QTemporaryDir flag;
  const QString release = flag.filePath("release");
  ASSERT_EQ(writer.run({"hold", release}), "ok");  // the station holds the write lock
  const quint64 waitsBefore = db::BusyWaitCount();
  EXPECT_FALSE(PendingMessages(messages, "bob"));
  EXPECT_FALSE(GetNextMessage(messages, "bob"));
  EXPECT_TRUE(PendingMessages(messages, "cy"));
  EXPECT_EQ(db::BusyWaitCount(), waitsBefore);
  WriteTestFile(release, "");
  EXPECT_EQ(writer.reply(), "released");
  EXPECT_EQ(Deliver("cy"), QStringList{"for cy"});
}

// While another station commits, no reader may look; a poll answers at once instead of
// waiting, and the message comes on the next one.
TEST_F(UserMessagesTest, APollDuringAnotherStationsCommitAnswersAtOnce) {
  SendNewMessage(messages, "ann", {"bob"}, {"waits"}, nine);
  sqlite3 *committer = nullptr;
  ASSERT_EQ(sqlite3_open(QDir(data.path()).filePath("faultbk.sqlite").toUtf8().constData(), &committer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(committer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const quint64 waitsBefore = db::BusyWaitCount();
  EXPECT_FALSE(PendingMessages(messages, "bob"));
  EXPECT_EQ(db::BusyWaitCount(), waitsBefore);
  sqlite3_exec(committer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(committer);
  EXPECT_EQ(Deliver("bob"), QStringList{"waits"});
}

// A station starting while the list is read must always take its own user lock.
TEST_F(UserMessagesTest, TheActiveUserListNeverStandsInTheWayOfAStationStarting) {
  TestStation running(data.path());
  ASSERT_EQ(running.run({"insert", "UserLock", "UserID=zed"}), "ok");
  ASSERT_EQ(running.run({"edit", "UserLock", "zed"}), "ok");
  InsertRecord(data.database(), "UserLock", {{"UserID", "Gone"}});  // a station that ended
  EXPECT_EQ(GetActiveUserList(data.database()), QStringList{"zed"});

  std::atomic<bool> done = false;
  std::atomic<int> lists = 0;
  std::thread reader([&] {
    while (!done) {
      const QStringList users = GetActiveUserList(data.database());
      if (users.contains("zed"))
        ++lists;
    }
  });
  QStringList failures;
  for (int i = 0; i < 50; ++i) {
    TestStation station(data.path());
    const QString user = QStringLiteral("u%1").arg(i % 5);
    station.run({"insert", "UserLock", "UserID=" + user});  // "error..." once the row exists
    if (const QString reply = station.run({"edit", "UserLock", user}); reply != "ok")
      failures << user + ": " + reply;
  }
  done = true;
  reader.join();
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
  EXPECT_GT(lists.load(), 0);
  // This process's own lock counts as any other's.
  db::Table userLock(data.database(), "userlock.db");
  userLock.open();
  ASSERT_TRUE(userLock.findKey({"Gone"}));
  userLock.edit();
  EXPECT_EQ(GetActiveUserList(data.database()), (QStringList{"Gone", "zed"}));
}

}  // namespace
