// Several processes on one data directory: record locks that hold between processes
// and go with their process, lock counts over every process, and two stations adding
// the same key at the same moment.

#include "data/engine.h"
#include "tests/support/planted_files.h"
#include "tests/support/scripted_ui_services.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

// ShowEngineError picks the message kind from the error code: ErrRecordLocked is shown as a
// warning and ErrKeyViolation as an error. ScriptedUiServices records what was shown while
// UiServicesInstaller keeps it in place.
TEST(ShowEngineErrorTest, ALockedRecordIsAWarningAndAnyOtherFailureAnError) {
  ScriptedUiServices ui;
  UiServicesInstaller installed(ui);
  ShowEngineError(EngineError(ErrRecordLocked, EngineErrorText(ErrRecordLocked)));
  ShowEngineError(EngineError(ErrKeyViolation, EngineErrorText(ErrKeyViolation)));
  EXPECT_TRUE(ui.shown(MessageKind::Warning, EngineErrorText(ErrRecordLocked)));
  EXPECT_TRUE(ui.shown(MessageKind::Error, EngineErrorText(ErrKeyViolation)));
}

// Each test gets a fresh data directory whose userlock.db holds anna, bert and carl.
class StationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Table users(database, QStringLiteral("userlock.db"));
    users.open();
    for (const char *user : {"anna", "bert", "carl"}) {
      users.insert();
      users.setValue(QStringLiteral("UserID"), QString::fromLatin1(user));
      users.post();
    }
  }

  // database is taken from directory, so directory must be declared first. Members are built in
  // declaration order, and swapping the two would use directory before it is constructed.
  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
};

TEST_F(StationsTest, ARecordHeldByAnotherProcessIsRefusedUntilThatProcessDies) {
  TestStation other(directory.path());
  // After replying, the other station keeps its lock on anna for as long as its process lives.
  ASSERT_EQ(other.run({"edit", "userlock.db", "anna"}), QStringLiteral("ok"));

  // The table is named UserLock here and userlock.db elsewhere. Both reach the same rows, as
  // finding anna shows.
  Table users(database, QStringLiteral("UserLock"));
  users.open();
  ASSERT_TRUE(users.findKey({QStringLiteral("anna")}));
  try {
    users.edit();
    FAIL() << "edited a record another process holds";
  } catch (const EngineError &error) {
    EXPECT_EQ(error.code(), ErrRecordLocked);
    EXPECT_EQ(error.text(), QStringLiteral("Record locked by another user."));
  }
  // A refused edit leaves the table in Browse, not half in Edit.
  EXPECT_EQ(users.state(), EditState::Browse);

  // Killing the process frees its lock with no cancel, so the same edit now succeeds.
  other.kill();
  EXPECT_NO_THROW(users.edit());
  EXPECT_EQ(users.state(), EditState::Edit);
  users.cancel();
}

// Lock files lie in the shared data directory: one that another user replaced by a link
// is not followed, so nothing of the user's is opened or made, and the edit is refused.
TEST_F(StationsTest, ALockFileReplacedByALinkIsNotFollowed) {
  // The targets lie in the user's own folder, outside the shared data directory.
  QTemporaryDir own;
  const QString notes = own.filePath("notes.txt");
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own notes");
  }
  const QString lockFile = directory.path() + QStringLiteral("/userlock.lck");
  // There are two targets: an existing file, which must not be opened, and a missing one, which
  // must not be created.
  for (const QString &target : {notes, own.filePath(QStringLiteral("made.txt"))}) {
    SCOPED_TRACE(target.toStdString());
    // Removing the lock file first lets each pass plant its link where the last pass left one.
    QFile::remove(lockFile);
    PlantLink(lockFile, target);
    // A connection of its own, which has not opened the lock file before.
    Table users(Database::open(directory.path()), QStringLiteral("userlock.db"));
    users.open();
    ASSERT_TRUE(users.findKey({QStringLiteral("anna")}));
    try {
      users.edit();
      ADD_FAILURE() << "locked through the link";
    } catch (const EngineError &error) {
      EXPECT_EQ(error.text(), QStringLiteral("The lock file \"%1\" is a symbolic link, which is never followed. Remove "
                                             "it; it is made again when needed.")
                                  .arg(lockFile));
    }
    EXPECT_EQ(users.state(), EditState::Browse);
    // The refused edit created no file through the link.
    EXPECT_FALSE(QFile::exists(own.filePath(QStringLiteral("made.txt"))));
  }
}

TEST_F(StationsTest, ALockIsReleasedByPostAndCancelForTheOtherProcess) {
  TestStation other(directory.path());
  Table users(database, QStringLiteral("userlock.db"));
  users.open();
  ASSERT_TRUE(users.findKey({QStringLiteral("bert")}));
  users.edit();
  // While this process holds bert, the other station's edit is refused with an error reply.
  EXPECT_TRUE(other.run({"edit", "userlock.db", "bert"}).startsWith(QStringLiteral("error 10241")));
  users.cancel();
  // cancel released bert, so the other station can now edit it, and its post frees the record
  // again for this process.
  EXPECT_EQ(other.run({"edit", "userlock.db", "bert"}), QStringLiteral("ok"));
  EXPECT_EQ(other.run({"post", "userlock.db"}), QStringLiteral("ok"));
  EXPECT_NO_THROW(users.edit());
  users.cancel();
}

TEST_F(StationsTest, LockCountCoversEveryProcessAndDropsWithADeadOne) {
  Table users(database, QStringLiteral("userlock.db"));
  users.open();
  ASSERT_TRUE(users.findKey({QStringLiteral("anna")}));
  users.edit();
  // So far only this process's lock on anna exists, so the count is 1.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("userlock.db")), 1);

  TestStation bert(directory.path());
  TestStation carl(directory.path());
  ASSERT_EQ(bert.run({"edit", "userlock.db", "bert"}), QStringLiteral("ok"));
  ASSERT_EQ(carl.run({"edit", "userlock.db", "carl"}), QStringLiteral("ok"));
  // The count of 3 is anna here plus bert and carl in the two stations. bert's process counts the
  // same 3.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("UserLock")), 3);
  EXPECT_EQ(bert.run({"count", "userlock.db"}), QStringLiteral("3"));
  // Locks on one table are not counted on another.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("Defect")), 0);

  carl.kill();
  // Killing carl drops its lock from the count, 3 to 2. The cancel on anna then leaves only
  // bert's, 1.
  EXPECT_EQ(database->recordLockCount(QStringLiteral("UserLock")), 2);
  users.cancel();
  EXPECT_EQ(bert.run({"count", "userlock.db"}), QStringLiteral("1"));
}

TEST_F(StationsTest, TwoProcessesAddingTheSameKeyAtOnceGiveOneRecordAndOneKeyViolation) {
  TestStation first(directory.path());
  TestStation second(directory.path());
  const QStringList insert{"insert", "defect.db", "Product=Faultbook", "Release=1.0", "Program=faultbk.exe",
                           "Defect=42"};
  // Both inserts are sent before either reply is read, so the two run at the same time.
  first.send(insert);
  second.send(insert);
  QStringList replies{first.reply(), second.reply()};
  // Sorting makes the check independent of which station won, since an "error" reply sorts before
  // "ok".
  replies.sort();
  ASSERT_EQ(replies.size(), 2);
  EXPECT_TRUE(replies[0].startsWith(QStringLiteral("error 9729"))) << replies[0].toStdString();
  EXPECT_EQ(replies[1], QStringLiteral("ok"));

  Table defect(database, QStringLiteral("defect.db"));
  defect.open();
  // The losing insert left nothing behind, so there is one record.
  EXPECT_EQ(defect.recordCount(), 1);
}

TEST_F(StationsTest, AWriterWaitsForAnotherProcessWritingInsteadOfFailing) {
  TestStation other(directory.path());
  StationRelease release;
  // The other station takes a hold for the release object to end.
  ASSERT_EQ(other.run({"hold", release.path()}), QStringLiteral("ok"));
  Table users(database, QStringLiteral("userlock.db"));
  users.open();
  users.insert();
  users.setValue(QStringLiteral("UserID"), QStringLiteral("erik"));
  release.onceWaiting();
  // The post must wait out the other station's hold and then succeed. waited confirms that it did
  // wait, and the other station then reports being released.
  EXPECT_NO_THROW(users.post());
  EXPECT_TRUE(release.waited()) << "the post did not wait for the other process";
  EXPECT_EQ(other.reply(), QStringLiteral("released"));
  EXPECT_TRUE(users.findKey({QStringLiteral("erik")}));
}

TEST_F(StationsTest, AnOpenQueryDoesNotHoldOffAnotherProcessWriting) {
  Query users(database, QStringLiteral("Select * from UserLock"));
  users.open();
  users.next();  // mid-way through the rows
  TestStation other(directory.path());
  // The insert from another process goes through while this query is still open.
  EXPECT_EQ(other.run({"insert", "userlock.db", "UserID=dora"}), QStringLiteral("ok"));
  EXPECT_EQ(users.recordCount(), 3);  // the query keeps the rows it read
  Table table(database, QStringLiteral("userlock.db"));
  table.open();
  EXPECT_TRUE(table.findKey({QStringLiteral("dora")}));  // a table sees the new record
}

}  // namespace
