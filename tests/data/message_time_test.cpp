// A message's key is its recipient, date and time sent: the time keeps its milliseconds,
// so two messages to one user within one second are two rows, in the order sent.

#include "data/data_model.h"
#include "data/engine.h"
#include "tests/support/temp_data_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace db;

namespace {

void PostMessage(Table &messages, const QTime &sent, const QString &text) {
  messages.insert();
  messages.setValue(QStringLiteral("User ID"), QStringLiteral("ANNA"));
  messages.setValue(QStringLiteral("Date Sent"), QDate(2026, 3, 2));
  messages.setValue(QStringLiteral("Time Sent"), sent);
  messages.setValue(QStringLiteral("Sender"), QStringLiteral("BERT"));
  messages.setValue(QStringLiteral("Message"), text);
  messages.post();
}

// The stored texts of "Time Sent", in key order.
QStringList StoredTimes(const QString &directory) {
  sqlite3 *connection = nullptr;
  sqlite3_open_v2(QDir(directory).filePath(QStringLiteral("faultbk.sqlite")).toUtf8().constData(), &connection,
                  SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *statement = nullptr;
  sqlite3_prepare_v2(connection, "SELECT \"Time Sent\" FROM Messages ORDER BY \"User ID\", \"Date Sent\", \"Time Sent\"",
                     -1, &statement, nullptr);
  QStringList times;
  while (sqlite3_step(statement) == SQLITE_ROW)
    times << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(connection);
  return times;
}

TEST(MessageTimeTest, TwoMessagesWithinOneSecondAreBothKeptInTheOrderSent) {
  TempDataDirectory directory;
  Table messages(directory.database(), QStringLiteral("messages.db"));
  messages.open();
  PostMessage(messages, QTime(9, 15, 30, 870), QStringLiteral("second"));
  PostMessage(messages, QTime(9, 15, 30, 120), QStringLiteral("first"));
  PostMessage(messages, QTime(9, 15, 30), QStringLiteral("whole second"));
  PostMessage(messages, QTime(9, 15, 31, 5), QStringLiteral("next second"));

  // Whole seconds keep the form older stations wrote and read.
  EXPECT_EQ(StoredTimes(directory.path()),
            (QStringList{"09:15:30", "09:15:30.120", "09:15:30.870", "09:15:31.005"}));
  messages.findNearest({QStringLiteral("ANNA"), QVariant(), QVariant()});
  QStringList order;
  for (; !messages.eof() && messages.asString(QStringLiteral("User ID")) == QLatin1String("ANNA"); messages.next())
    order << messages.asString(QStringLiteral("Message"));
  EXPECT_EQ(order, (QStringList{"whole second", "first", "second", "next second"}));
  EXPECT_TRUE(messages.findKey({QStringLiteral("ANNA"), QDate(2026, 3, 2), QTime(9, 15, 30, 120)}));
  EXPECT_EQ(messages.asTime(QStringLiteral("Time Sent")), QTime(9, 15, 30, 120));
  EXPECT_EQ(messages.asString(QStringLiteral("Message")), QStringLiteral("first"));

  // The same moment twice is still one key.
  EXPECT_THROW(PostMessage(messages, QTime(9, 15, 30, 120), QStringLiteral("again")), EngineError);
}

// A data directory made when the table kept whole seconds gets the milliseconds when
// opened, its waiting messages kept.
TEST(MessageTimeTest, AnOlderTableGetsTheMillisecondsWithItsRowsKept) {
  QTemporaryDir folder;
  {
    const auto database = Database::create(folder.path());
    Table messages(database, QStringLiteral("messages.db"));
    messages.open();
    PostMessage(messages, QTime(9, 15, 30), QStringLiteral("waiting"));
  }
  // The table as the data model declared it before.
  sqlite3 *connection = nullptr;
  ASSERT_EQ(sqlite3_open(QDir(folder.path()).filePath(QStringLiteral("faultbk.sqlite")).toUtf8().constData(),
                         &connection),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(connection,
                         "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'TIME(3)', 'TIME') "
                         "WHERE type = 'table' AND name = 'Messages'; PRAGMA writable_schema=RESET;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(connection);

  const auto reopened = Database::open(folder.path());
  EXPECT_EQ(reopened->tableDef(QStringLiteral("Messages")).fields[2].precision, 3);
  Table messages(reopened, QStringLiteral("messages.db"));
  messages.open();
  PostMessage(messages, QTime(9, 15, 30, 870), QStringLiteral("new"));
  EXPECT_EQ(StoredTimes(folder.path()), (QStringList{"09:15:30", "09:15:30.870"}));
}

}  // namespace
