// Lock sets: a command takes records, programs and releases before it writes, and
// another station's edits, inserts, statements and lock sets stand against them (and
// theirs against it), while this process's own tables work on as the command's own.

#include "data/engine.h"
#include "tests/support/temp_data_directory.h"
#include "tests/support/test_station.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace db;

namespace {

const QString Locked = QStringLiteral("error 10241 Record locked by another user.");

class LockSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Two programs of one release, and the same program name in a second release.
    for (const auto &[release, program, number] :
         {std::tuple{"1.0", "Editor", 1}, std::tuple{"1.0", "Viewer", 2}, std::tuple{"2.0", "Editor", 3}})
      addDefect(release, program, number);
  }

  void addDefect(const char *release, const char *program, int number) {
    InsertRecord(database, QStringLiteral("Defect"),
                 {{"Product", QStringLiteral("Acme")}, {"Release", QString::fromLatin1(release)},
                  {"Program", QString::fromLatin1(program)}, {"Defect", number}});
  }

  int defectCount() {
    Query count(database, QStringLiteral("Select Defect from Defect"));
    count.open();
    return count.recordCount();
  }

  // What this station can do while the other holds what it holds: "ok" or the error.
  QString tryHere(const std::function<void()> &action) {
    try {
      action();
      return QStringLiteral("ok");
    } catch (const EngineError &error) {
      return QStringLiteral("error %1 %2").arg(error.code()).arg(error.text());
    }
  }

  QString editDefect(const char *release, const char *program, int number) {
    return tryHere([&] {
      Table defects(database, QStringLiteral("Defect"));
      defects.open();
      if (!defects.findKey({QStringLiteral("Acme"), QString::fromLatin1(release), QString::fromLatin1(program), number}))
        throw EngineError(ErrNoCurrentRecord, QStringLiteral("not found"));
      defects.edit();
      defects.cancel();
    });
  }

  QString insertDefect(const char *release, const char *program, int number) {
    return tryHere([&] { addDefect(release, program, number); });
  }

  TempDataDirectory directory;
  std::shared_ptr<Database> database = directory.database();
};

TEST_F(LockSetTest, WhatAnotherStationsSetHoldsStandsAgainstEditsInsertsStatementsAndSets) {
  struct Case {
    QStringList held;  // the other station's lock command
    QString editRelease1Editor, editRelease1Viewer, editRelease2Editor, insertRelease1Editor, deleteEditorRows,
        copyRelease2Into1, copyEditorIntoViewer, takeRelease1, takeViewer;
  };
  const QString ok = QStringLiteral("ok");
  const QList<Case> cases{
      {{"lock", "release", "Acme", "1.0"}, Locked, Locked, ok, Locked, Locked, Locked, Locked, Locked, Locked},
      {{"lock", "program", "Acme", "1.0", "Editor"}, Locked, ok, ok, Locked, Locked, Locked, ok, Locked, ok},
      {{"lock", "record", "Defect", "Acme", "1.0", "Editor", "1"}, Locked, ok, ok, ok, Locked, ok, ok, Locked, ok},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.held.join(QLatin1Char(' ')).toStdString());
    TestStation other(directory.path());
    ASSERT_EQ(other.run(c.held), ok);

    EXPECT_EQ(editDefect("1.0", "Editor", 1), c.editRelease1Editor);
    EXPECT_EQ(editDefect("1.0", "Viewer", 2), c.editRelease1Viewer);
    EXPECT_EQ(editDefect("2.0", "Editor", 3), c.editRelease2Editor);
    const QString inserted = insertDefect("1.0", "Editor", 4);
    EXPECT_EQ(inserted, c.insertRelease1Editor);
    if (inserted == ok)
      database->execute(QStringLiteral("DELETE FROM Defect WHERE Defect = 4"));
    // Every program named Editor: the rows of release 2.0 must not go alone either.
    EXPECT_EQ(tryHere([&] { database->execute(QStringLiteral("DELETE FROM Defect WHERE Program = 'Editor'")); }),
              c.deleteEditorRows);
    EXPECT_EQ(defectCount(), 3);
    // Copies by statement go where their keys say: release 2.0's Editor defect into
    // 1.0's Editor program, 1.0's Editor defect into its Viewer program.
    const auto copied = [&](const QVariantList &from, const QVariantList &to) {
      return tryHere([&] {
        Database::Transaction transaction(*database);
        database->copyRows(QStringLiteral("Defect"), from, to);
      });
    };
    EXPECT_EQ(copied({"Acme", "2.0"}, {"Acme", "1.0"}), c.copyRelease2Into1);
    EXPECT_EQ(copied({"Acme", "1.0", "Editor"}, {"Acme", "1.0", "Viewer"}), c.copyEditorIntoViewer);
    EXPECT_EQ(defectCount(), 3);
    EXPECT_EQ(tryHere([&] { LockSet(*database).addRelease(QStringLiteral("Acme"), QStringLiteral("1.0")); }),
              c.takeRelease1);
    EXPECT_EQ(tryHere([&] {
                LockSet(*database).addProgram(QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Viewer"));
              }),
              c.takeViewer);
  }
}

TEST_F(LockSetTest, AnEditElsewhereKeepsItsReleaseAndProgramFromBeingTakenWholeUntilItEnds) {
  TestStation other(directory.path());
  ASSERT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), QStringLiteral("ok"));

  LockSet set(*database);
  EXPECT_EQ(tryHere([&] { set.addRelease(QStringLiteral("Acme"), QStringLiteral("1.0")); }), Locked);
  EXPECT_EQ(tryHere([&] { set.addProgram(QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Editor")); }),
            Locked);
  EXPECT_EQ(tryHere([&] { set.addRecord(QStringLiteral("defect.db"), {"Acme", "1.0", "Editor", 1}); }), Locked);
  // What the edit does not touch can be taken; what could not be taken was not.
  EXPECT_EQ(tryHere([&] { set.addProgram(QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Viewer")); }),
            QStringLiteral("ok"));
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Viewer", "2"}), Locked);
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "2.0", "Editor", "3"}), QStringLiteral("ok"));

  ASSERT_EQ(other.run({"cancel", "Defect"}), QStringLiteral("ok"));
  EXPECT_EQ(tryHere([&] { set.addRelease(QStringLiteral("Acme"), QStringLiteral("1.0")); }), QStringLiteral("ok"));
  set.clear();
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Viewer", "2"}), QStringLiteral("ok"));
}

TEST_F(LockSetTest, TheCommandsOwnTablesAndStatementsWorkInWhatItsSetHolds) {
  LockSet set(*database);
  set.addRelease(QStringLiteral("Acme"), QStringLiteral("1.0"));
  set.addRecord(QStringLiteral("Defect"), {"Acme", "1.0", "Editor", 1});
  TestStation other(directory.path());
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), Locked);

  EXPECT_EQ(editDefect("1.0", "Editor", 1), QStringLiteral("ok"));
  EXPECT_EQ(insertDefect("1.0", "Viewer", 5), QStringLiteral("ok"));
  EXPECT_EQ(database->execute(QStringLiteral("DELETE FROM Defect WHERE Release = '1.0'")), 3);
  // Two tables of one process still stand against each other on one record.
  Table first(database, QStringLiteral("Defect"));
  Table second(database, QStringLiteral("Defect"));
  for (Table *table : {&first, &second}) {
    table->open();
    ASSERT_TRUE(table->findKey({QStringLiteral("Acme"), QStringLiteral("2.0"), QStringLiteral("Editor"), 3}));
  }
  first.edit();
  EXPECT_EQ(tryHere([&] { second.edit(); }), Locked);
  first.cancel();
}

TEST_F(LockSetTest, ASetGoesWithItsProcess) {
  TestStation other(directory.path());
  ASSERT_EQ(other.run({"lock", "release", "Acme", "1.0"}), QStringLiteral("ok"));
  EXPECT_EQ(editDefect("1.0", "Editor", 1), Locked);
  other.kill();
  EXPECT_EQ(editDefect("1.0", "Editor", 1), QStringLiteral("ok"));
  LockSet set(*database);
  EXPECT_NO_THROW(set.addRelease(QStringLiteral("Acme"), QStringLiteral("1.0")));
}

TEST_F(LockSetTest, RowsAStatementChangedStayLockedUntilItsTransactionEnds) {
  TestStation other(directory.path());
  {
    Database::Transaction transaction(*database);
    EXPECT_EQ(database->execute(QStringLiteral("UPDATE Defect SET Summary = 'Changed' WHERE Defect = 1")), 1);
    // An edit begun now would post over the change once it is committed.
    EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), Locked);
    EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Viewer", "2"}), QStringLiteral("ok"));
    transaction.commit();
  }
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), QStringLiteral("ok"));
}

TEST_F(LockSetTest, ARecordDeletedInATransactionStaysLockedUntilTheTransactionEnds) {
  TestStation other(directory.path());
  Table defects(database, QStringLiteral("Defect"));
  defects.open();
  ASSERT_TRUE(defects.findKey({QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Editor"), 1}));
  {
    Database::Transaction transaction(*database);
    defects.deleteRecord();
    // Not deleted for the other station yet, and not to be taken up meanwhile.
    EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), Locked);
    transaction.commit();
  }
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Editor", "1"}), QStringLiteral("not found"));
  // Undone, the record is there and free again.
  ASSERT_TRUE(defects.findKey({QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Viewer"), 2}));
  {
    Database::Transaction transaction(*database);
    defects.deleteRecord();
  }
  EXPECT_EQ(other.run({"edit", "Defect", "Acme", "1.0", "Viewer", "2"}), QStringLiteral("ok"));
}

// Taking a lock after the writes began could fail with half of them done: a fault of
// the program, which ends the run before anything is written.
TEST_F(LockSetTest, ALockTakenInsideATransactionEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Database::Transaction transaction(*database);
        LockSet locks(*database);
        locks.addProgram(QStringLiteral("Acme"), QStringLiteral("1.0"), QStringLiteral("Editor"));
      },
      "Invariant failed: database_.impl\\(\\).transactionDepth\\(\\) == 0");
}

}  // namespace
